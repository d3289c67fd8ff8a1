/*
 * Checks the services of a world: how scripts reach them, which links and settings they accept,
 * and what a refused or clamped value leaves in the log. Except for ServiceAccess, which builds
 * its own worlds, the tests run on ServiceWorld and start with services freshly installed and an
 * empty log. Log lines stay until cleared, so tests that loop over bad values clear the log before
 * each one; only then can they expect exactly one error.
 */
#include "ServicesTestSupport.h"

#include <functional>

using namespace bw;
using namespace bw::test;

namespace {

using Lines = std::vector<std::string>;

// A script with nothing of its own: what it reaches is its world's.
class ServiceProbe : public Script {};

// The static initializer runs on the first call only, so probing several worlds adds the type
// once. The component belongs to the world passed in, and the reference must not be used after
// that world is gone.
ServiceProbe& probeIn(World& world)
{
    static const bool registered = [] {
        TypeRegistry::get().add<ServiceProbe>("ServiceProbe");
        return true;
    }();
    (void)registered;
    return world.createObject("Probe")->addComponent<ServiceProbe>();
}

TEST(ServiceAccess, ScriptsFindTheirOwnWorldsServicesOrSayWhichIsMissing)
{
    Log::get().setEcho(false);
    World bare;
    ServiceProbe& probe = probeIn(bare);
    try {
        probe.device();
        FAIL() << "no services are installed";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("no Device service"), std::string::npos) << e.what();
    }
    EXPECT_THROW(probe.assets(), std::logic_error);

    // The probe was added before the services, so it has to look them up when asked, not when
    // created. The explicit 512 tells this world's device from the other world's later on.
    installServices(bare, {.memoryMB = 512});
    EXPECT_EQ(&probe.device(), bare.system<Device>());
    EXPECT_EQ(&probe.application(), bare.system<Application>());
    EXPECT_EQ(&probe.quality(), bare.system<Quality>());
    EXPECT_EQ(&probe.renderSettings(), bare.system<RenderSettings>());
    EXPECT_EQ(&probe.audio(), bare.system<Audio>());
    EXPECT_EQ(&probe.assets(), bare.system<Assets>());
    EXPECT_THROW(installServices(bare, {}), std::logic_error);

    {
        World other;  // newer, and without services
        // A lookup in the newest world would break the old probe's check for 512, and one that
        // took any installed device would serve the stranger. The last check runs after this
        // world's end, which must not disturb the older one.
        ServiceProbe& stranger = probeIn(other);
        EXPECT_THROW(stranger.device(), std::logic_error);
        EXPECT_EQ(probe.device().memoryMB(), 512);
        installServices(other, {.memoryMB = 640});
        EXPECT_EQ(stranger.device().memoryMB(), 640);
        EXPECT_EQ(probe.device().memoryMB(), 512);
    }
    EXPECT_EQ(probe.device().memoryMB(), 512);
}

TEST_F(ServiceWorld, DeviceMemoryDefaultsToThisMachines)
{
    EXPECT_GT(Device::systemMemoryMB(), 0);
    EXPECT_EQ(device().memoryMB(), Device::systemMemoryMB());
    device().setMemoryMB(700);  // a scenario lowers it while running
    EXPECT_EQ(device().memoryMB(), 700);
}

class Urls : public ServiceWorld {};

TEST_F(Urls, OnlyHttpAndHttpsLinksAreOpened)
{
    struct Case {
        std::string url;
        bool opened;
    };
    // The scheme is matched without regard to case, and a link also needs "//" and a host. The
    // embedded NUL needs the explicit length: 20 characters of link, the NUL and an x make 22,
    // where a plain literal would end at the NUL.
    const Case cases[] = {
        {"http://example.com", true},
        {"https://example.com/privacy?lang=en#top", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"hTTp://example.com:8080/", true},
        {"ftp://example.com/file", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.com", false},
        {"example.com", false},
        {"//example.com", false},
        {"https://example.com/a b", false},
        {" https://example.com", false},
        {"https://example.com/\n", false},
        {std::string("https://example.com/\0x", 22), false},
        {"https://", false},
        {"https:example.com", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("url: " + c.url);
        Log::get().clear();
        const std::size_t before = application().openedUrls().size();
        EXPECT_EQ(application().openURL(c.url), c.opened);
        if (c.opened) {
            EXPECT_EQ(lines(LogLevel::Info), Lines{"Opening URL: " + c.url});
            EXPECT_TRUE(lines(LogLevel::Error).empty());
            EXPECT_EQ(application().openedUrls().back(), c.url);
        } else {
            ASSERT_EQ(lines(LogLevel::Error).size(), 1u);
            EXPECT_TRUE(lines(LogLevel::Info).empty());
            EXPECT_EQ(application().openedUrls().size(), before);
        }
    }
}

TEST_F(Urls, RefusalNamesTheLinkWithControlCharactersEscaped)
{
    application().openURL("file:///etc/passwd");
    EXPECT_TRUE(Log::get().contains("refusing to open URL 'file:///etc/passwd': scheme 'file' is not allowed"));
    // The byte 0x1b starts terminal control sequences. The log has to spell it out as a backslash,
    // x, 1 and b, so that printing the line cannot act on a terminal.
    application().openURL("https://example.com/\x1b[2J");
    EXPECT_TRUE(Log::get().contains("'https://example.com/\\x1b[2J'"));
    EXPECT_FALSE(Log::get().contains("\x1b"));
}

// Counts the foreground changes it hears of.
class PauseListener : public Script {
public:
    std::vector<bool> heard;
    void onAppPause(bool paused) override { heard.push_back(paused); }
};

TEST_F(ServiceWorld, PauseAndResumeReachScriptsOncePerChange)
{
    auto& listener = w.createObject("Game")->addComponent<PauseListener>();
    // Five calls make three changes: the second and fourth repeat the current state and are not
    // passed on. No frame runs in between, so scripts hear of a change during the call itself.
    application().pause(true);
    application().pause(true);
    EXPECT_TRUE(application().isPaused());
    application().pause(false);
    application().pause(false);
    application().pause(true);
    EXPECT_EQ(listener.heard, (std::vector<bool>{true, false, true}));
}

TEST_F(ServiceWorld, QualityLevelsApplyTheirPresetsAndClampOutOfRange)
{
    Quality& q = quality();
    // One name per level, in level order: the loop indexes this array up to levelCount, so a new
    // level needs a name here too.
    const std::string names[] = {"Very Low", "Low", "Medium", "High"};
    for (int level = 0; level < Quality::levelCount; ++level) {
        q.setQualityLevel(level);
        EXPECT_EQ(q.qualityLevel(), level);
        EXPECT_EQ(q.preset().name, names[level]);
        EXPECT_EQ(q.vSyncCount(), q.preset().vSyncCount) << "a level brings its frame sync";
    }
    EXPECT_FALSE(Quality::presetAt(Quality::VeryLow).shadows);
    EXPECT_GT(Quality::presetAt(Quality::High).shadowDistance, Quality::presetAt(Quality::Medium).shadowDistance);
    EXPECT_TRUE(lines(LogLevel::Error).empty());

    // Values below the range go to the lowest level and values above it to the highest, so 4, the
    // first past the end, gives 3. The level is applied despite the error.
    const struct {
        int asked, used;
    } outOfRange[] = {{-1, 0}, {4, 3}, {99, 3}};
    for (const auto& c : outOfRange) {
        Log::get().clear();
        q.setQualityLevel(c.asked);
        EXPECT_EQ(q.qualityLevel(), c.used);
        ASSERT_EQ(lines(LogLevel::Error).size(), 1u);
        EXPECT_NE(lines(LogLevel::Error)[0].find("level " + std::to_string(c.asked) + " is out of range"),
                  std::string::npos);
    }
}

TEST_F(ServiceWorld, ExpensiveQualityChangesAreAppliedOnlyWhenAsked)
{
    Quality& q = quality();
    const int before = q.expensiveChangeCount();
    // With false the level changes but the expensive part is left out. The later call for Medium
    // adds one to the count, not two: what was skipped is not made up for.
    q.setQualityLevel(Quality::Low, false);
    EXPECT_EQ(q.qualityLevel(), Quality::Low);
    EXPECT_EQ(q.expensiveChangeCount(), before);
    q.setQualityLevel(Quality::Medium);
    EXPECT_EQ(q.expensiveChangeCount(), before + 1);
    q.setVSyncCount(0);
    EXPECT_EQ(q.vSyncCount(), 0);
}

TEST_F(ServiceWorld, BadSettingsAreRefusedWithOneErrorNamingTheValue)
{
    struct Case {
        const char* what;
        std::function<void()> set;
        std::string named;
        std::function<bool()> unchanged;
    };
    // Read beforehand because the default depends on the machine, so no literal could be compared.
    const int memory = device().memoryMB();
    // NaN is refused here, not clamped like other volumes outside the range: it compares false
    // with both bounds, so a check made only of "below" and "above" would let it through.
    const Case cases[] = {
        {"memory", [this] { device().setMemoryMB(0); }, "memory of 0 MB",
         [&] { return device().memoryMB() == memory; }},
        {"sleep timeout", [this] { device().setScreenSleepTimeout(-3); }, "timeout -3",
         [this] { return device().screenSleepTimeout() == Device::SystemSetting; }},
        {"frame rate", [this] { application().setTargetFrameRate(0); }, "frame rate 0",
         [this] { return application().targetFrameRate() == -1; }},
        {"vsync", [this] { quality().setVSyncCount(5); }, "vSync count 5",
         [this] { return quality().vSyncCount() == Quality::presetAt(Quality::High).vSyncCount; }},
        {"fog density", [this] { renderSettings().setFogDensity(-0.5); }, "fog density -0.5",
         [this] { return renderSettings().fogDensity() >= 0; }},
        {"ambient", [this] { renderSettings().setAmbientIntensity(-1); }, "ambient intensity -1",
         [this] { return renderSettings().ambientIntensity() == 1; }},
        {"volume NaN", [this] { audio().setVolume(std::nan("")); }, "volume NaN",
         [this] { return audio().volume() == 1; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Log::get().clear();
        c.set();
        ASSERT_EQ(lines(LogLevel::Error).size(), 1u);
        EXPECT_NE(lines(LogLevel::Error)[0].find(c.named), std::string::npos) << lines(LogLevel::Error)[0];
        EXPECT_TRUE(c.unchanged());
    }
}

TEST_F(ServiceWorld, VolumeOutsideTheRangeIsClampedWithOneError)
{
    audio().setVolume(1.5);
    EXPECT_EQ(audio().volume(), 1);
    audio().setVolume(-2);
    EXPECT_EQ(audio().volume(), 0);
    audio().setVolume(0.25);
    EXPECT_EQ(audio().volume(), 0.25);
    // Only the two clamped calls log; 0.25 is within the range.
    EXPECT_EQ(lines(LogLevel::Error).size(), 2u);
}

}  // namespace
