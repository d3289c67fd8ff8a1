// The sound library is loaded when the first output opens, never before: a
// headless run that plays sounds for a while maps none of it, the loopback
// loads it, and a library that is missing, or lacks a function, makes the
// output fail with one reason naming it while the game plays on silently.
// Each case runs in a fresh process (a re-executed death test), where no
// earlier test has loaded the library.
#include "GameTestSupport.h"
#include "app/GameSession.h"
#include "platform/audio/AlLibrary.h"
#include "platform/audio/Mixer.h"
#include "platform/services/AudioSource.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace bw::test {
namespace {

bool libraryMapped()
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("libopenal") != std::string::npos) return true;
    return false;
}

std::unique_ptr<GameSession> citySession(const fs::path& saves)
{
    Log::get().setEcho(false);
    CrossSceneState::reset();
    AppOptions options;
    options.saveDir = saves;
    options.memoryMB = 4096;
    options.contentDir = contentDir();
    auto session = std::make_unique<GameSession>(options);
    CrossSceneState::LevelNo = 1;
    CrossSceneState::_index = 0;
    session->scenes().loadNow("GamePlay");
    return session;
}

bool loggedLine(const std::string& text)
{
    for (const LogLine& line : Log::get().lines())
        if (line.text.find(text) != std::string::npos) return true;
    return false;
}

// The child's findings go to stderr as one line, which the parent matches.
[[noreturn]] void report(const std::string& line)
{
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    std::_Exit(0);
}

class SoundLibrary : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(SoundLibrary, AHeadlessRunMapsNoneOfItAndTheLoopbackLoadsIt)
{
    EXPECT_EXIT(
        {
            ScratchDir saves;
            const bool before = libraryMapped();
            auto session = citySession(saves.path());
            sound::Mixer* mixer = sound::mixerOf(session->world());
            bool played = false;
            for (int frame = 0; frame < 20 * 60; ++frame) {
                session->step();
                for (const AudioSource* s : session->world().findObjectsOfType<AudioSource>(true))
                    played = played || s->isPlaying();
            }
            const bool headless = libraryMapped() || sound::soundLibraryLoaded();
            std::size_t frames = 0;
            mixer->openLoopback([&](const std::int16_t*, std::size_t count) { frames += count; });
            for (int frame = 0; frame < 60; ++frame) session->step();
            report(fmt::format("mapped at start {}, sources played {}, mapped headless {}, mapped after loopback {}, "
                               "mixed {}",
                               before, played, headless, libraryMapped() && sound::soundLibraryLoaded(),
                               frames == std::size_t(sound::SoundOutput::kLoopbackRate)));
        },
        ::testing::ExitedWithCode(0),
        "mapped at start false, sources played true, mapped headless false, mapped after loopback true, mixed true");
}

TEST_F(SoundLibrary, OneThatCannotBeLoadedFailsTheOutputWithItsNameAndTheGamePlaysOn)
{
    struct Case {
        const char* file;
        const char* why;  // a regular expression
    };
    const Case cases[] = {
        {"libbusway-no-such-sound.so.1",
         "the sound library cannot be loaded: libbusway-no-such-sound\\.so\\.1: cannot open shared object file"},
        {"libm.so.6", "the sound library libm\\.so\\.6 has no function alBufferData"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EXIT(
            {
                ScratchDir saves;
                sound::setSoundLibraryFile(c.file);
                auto session = citySession(saves.path());
                sound::Mixer* mixer = sound::mixerOf(session->world());
                std::string why;
                const bool none = sound::SoundOutput::openLoopback(48000, why) == nullptr;
                const bool device = mixer->openDevice();
                std::string thrown;
                try {
                    mixer->openLoopback([](const std::int16_t*, std::size_t) {});
                } catch (const sound::AudioError& e) {
                    thrown = e.what();
                }
                for (int frame = 0; frame < 120; ++frame) session->step();
                report(fmt::format("output {}; device {}; logged {}; thrown {}; {}", none ? "none" : "opened",
                                   device ? "opened" : "none",
                                   loggedLine("Audio: " + why + "; the game plays on without sound"), thrown == why, why));
            },
            ::testing::ExitedWithCode(0), std::string("output none; device none; logged true; thrown true; ") + c.why);
    }
}

}  // namespace
}  // namespace bw::test
