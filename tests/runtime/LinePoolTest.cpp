#include "platform/runtime/LinePool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <thread>
#include <vector>

namespace {

struct alignas(64) Record {
    BW_LINE_ALIGNED_NEW(Record);
    std::uint64_t values[20] = {};  // 160 bytes, so 192 with the alignment
};

struct Bigger : Record {
    char more[200] = {};
};

bool onALine(const void* p) { return reinterpret_cast<std::uintptr_t>(p) % 64 == 0; }

// Blocks lie on cache lines, never overlap, come back for reuse once freed,
// and records of another size (a subclass) still get aligned storage.
TEST(LinePool, BlocksAreAlignedDistinctAndReused)
{
    std::vector<Record*> records;
    std::set<std::uintptr_t> starts;
    for (int i = 0; i < 2000; ++i) {  // several slabs
        Record* r = new Record;
        EXPECT_TRUE(onALine(r));
        for (std::uint64_t& v : r->values) v = static_cast<std::uint64_t>(i);
        records.push_back(r);
        starts.insert(reinterpret_cast<std::uintptr_t>(r));
    }
    EXPECT_EQ(starts.size(), records.size());
    for (std::size_t i = 0; i < records.size(); ++i)
        for (std::uint64_t v : records[i]->values) ASSERT_EQ(v, i) << "record " << i << " was overwritten";
    for (Record* r : records) delete r;

    // What was freed is handed out again (outside sanitizer builds, which
    // leave blocks to the aligned operator new).
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    Record* again = new Record;
    EXPECT_TRUE(starts.count(reinterpret_cast<std::uintptr_t>(again)));
    delete again;
#endif

    Record* bigger = new Bigger;
    EXPECT_TRUE(onALine(bigger));
    delete static_cast<Bigger*>(bigger);
}

TEST(LinePool, ThreadsTakeAndGiveBackBlocksSafely)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int round = 0; round < 200; ++round) {
                std::vector<Record*> mine;
                for (int i = 0; i < 50; ++i) mine.push_back(new Record);
                for (Record* r : mine) r->values[0] = reinterpret_cast<std::uintptr_t>(r);
                for (Record* r : mine) ASSERT_EQ(r->values[0], reinterpret_cast<std::uintptr_t>(r));
                for (Record* r : mine) delete r;
            }
        });
    for (std::thread& t : threads) t.join();
}

}  // namespace
