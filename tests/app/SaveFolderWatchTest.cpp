#include "app/BrowserSaves.h"

#include "platform/runtime/World.h"
#include "platform/store/PreferenceStore.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace bw {
namespace {

// The watch decides when a browser writes the saves back: after each frame
// whose commit reached the file, and after any other file of the folder
// changed, never after a frame that left everything as it was.
TEST(SaveFolderWatch, SeesCommittedFramesAndOtherFilesOnly)
{
    test::TempDir dir;
    auto store = PreferenceStore::open(dir.path());
    World world;
    store->commitAtFrameEndsOf(world);
    SaveFolderWatch watch(dir.path(), *store);

    world.step(1.0 / 60);
    EXPECT_FALSE(watch.changed()) << "a frame that wrote nothing";

    store->setInt("coins", 5);
    EXPECT_FALSE(watch.changed()) << "a write held until its frame's end";
    world.step(1.0 / 60);
    EXPECT_TRUE(watch.changed()) << "the frame that committed it";
    world.step(1.0 / 60);
    EXPECT_FALSE(watch.changed()) << "the frame after";

    std::ofstream(dir / "consent.json") << "{\"consent\":\"granted\"}\n";
    EXPECT_TRUE(watch.changed()) << "a file of the folder's written";
    EXPECT_FALSE(watch.changed());
    std::filesystem::remove(dir / "consent.json");
    EXPECT_TRUE(watch.changed()) << "a file of the folder's removed";
}

}  // namespace
}  // namespace bw
