// A damaged save: any bytes as prefs.sqlite3, opened, read and written (no
// flush: its fsync would cost more than all the rest). The
// store either uses the file or moves it aside and starts empty; nothing
// else may happen (SaveDirError only for a folder it cannot use).
#include "platform/runtime/Log.h"
#include "platform/store/PreferenceStore.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const fs::path dir = [] {
        bw::Log::get().setEcho(false);
        return fs::temp_directory_path() / ("busway-fuzz-store-" + std::to_string(::getpid()));
    }();
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
        std::ofstream out(dir / "prefs.sqlite3", std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    bw::Log::get().clear();
    try {
        auto store = bw::PreferenceStore::open(dir);
        for (const auto& [key, value] : store->entries()) (void)store->getInt(key), (void)store->getString(key);
        store->setInt("Total_Cash", 500);
        store->setString("pic", "image5");
    } catch (const bw::SaveDirError&) {
    }
    return 0;
}
