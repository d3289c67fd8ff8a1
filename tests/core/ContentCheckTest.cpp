// Every scene of the build, loaded with every game class registered, holds
// what its scripts index: each required reference set, each indexed list
// long enough. New scenes are covered as soon as they join the build.
#include "GameTestSupport.h"
#include "app/GameSession.h"
#include "platform/scene/ContentCheck.h"

#include <gtest/gtest.h>

namespace bw::test {
namespace {

TEST(ContentCheck, EveryBuildSceneHoldsWhatItsScriptsIndex)
{
    Log::get().setEcho(false);
    ScratchDir saves;
    AppOptions options;
    options.saveDir = saves.path();
    options.memoryMB = 4096;
    options.contentDir = contentDir();
    GameSession session(options);
    SceneManager& scenes = SceneManager::of(session.world());
    for (const std::string& name : scenes.buildScenes()) {
        scenes.loadNow(name);
        for (const std::string& problem : checkContent(session.world())) ADD_FAILURE() << name << ": " << problem;
    }
}

}  // namespace
}  // namespace bw::test
