// Writes and flushes preferences forever, printing each counter value on
// stdout once its flush has returned. The kill test SIGKILLs it at random.
// Usage: store_kill_child SAVE_DIR FIRST_VALUE
#include "platform/store/PreferenceStore.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SAVE_DIR FIRST_VALUE\n", argv[0]);
        return 64;
    }
    auto store = bw::PreferenceStore::open(argv[1]);
    for (int i = std::atoi(argv[2]);; ++i) {
        store->setInt(bw::prefKey("v", i), i);
        store->setString(bw::prefKey("s", i), "text-" + std::to_string(i));
        store->setInt("counter", i);
        store->flush();
        const std::string line = std::to_string(i) + "\n";
        if (::write(STDOUT_FILENO, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return 1;
        // Unflushed writes, so some kills land in the middle of a plain commit.
        store->setString("scratch", std::string(static_cast<std::size_t>(i % 7) * 300, 'z'));
        store->setInt("scratch_n", i);
    }
}
