// Offscreen renders checked by what a person would see: colours of the
// buttons where the layout puts them, text pixels on them, a 3D view that
// is not one flat colour and moves with the scene, fog, the sky, ads.
#include "RenderTestSupport.h"

#include "AppTestSupport.h"
#include "app/StateDump.h"
#include "platform/services/Assets.h"
#include "platform/services/Light.h"
#include "platform/services/RenderSettings.h"
#include "platform/store/PreferenceStore.h"
#include "platform/ui/Text.h"
#include "platform/ui/Image.h"

#include <SDL.h>
#include <sqlite3.h>
#include <gmock/gmock.h>

namespace bw::test {
namespace {

const Rgb kPlate{33, 115, 204};  // a button without an image of its own
// The dark backing of a full-screen ad. It is close to black, so the ad test matches it within 4
// levels only.
const Rgb kAdBack{15, 15, 23};

// Share of the rectangle's pixels that are far from both of two colours:
// text or art drawn over a plate.
double markedFraction(const screen::Pixels& p, const UiRect& r, const Rgb& plate)
{
    // A pixel counts as marked when it is not near the one plate colour at tolerance 40. Glyph
    // edges that blend almost into the plate are therefore not counted.
    int all = 0, marked = 0;
    eachPixel(p, r, 1, [&](const Rgb& c) {
        ++all;
        marked += near(c, plate, 40) ? 0 : 1;
    });
    // An empty rectangle gives 0 instead of a division by zero, so it fails a check for text but
    // passes a check that nothing is there.
    return all > 0 ? static_cast<double>(marked) / all : 0;
}

// Takes the margin off all four sides, which keeps borders out of a colour count: a width of 190
// with a margin of 10 becomes 170. Nothing is clamped, so a side must be longer than twice the
// margin.
UiRect inner(const UiRect& r, double margin)
{
    return {r.x + margin, r.y + margin, r.width - 2 * margin, r.height - 2 * margin};
}

// Rectangles here have y growing upwards from the bottom edge, so this is the lower 560 rows of
// the screen.
const UiRect kWorldView{0, 0, kWidth, 560};  // below the board's top row

class BoardDrawn : public DrawnGame {
protected:
    void SetUp() override
    {
        // The small fixture board stands in for the real game content, so the tests below can name
        // exact colours and places.
        start(fixtureContent());
        session_->step();
    }
};

TEST_F(BoardDrawn, ButtonsShowTheirColoursAndLabelsWhereTheLayoutPutsThem)
{
    const screen::Pixels p = capture();
    const UiRect add = rectOf("Canvas/AddButton");
    // The part Cover leaves free: yellow, with the black label in it.
    const UiRect free{add.x, add.y, 190, add.height};
    const Rgb yellow{255, 217, 0};
    // The bound of 0.6 leaves room for the label. The label itself needs only 2% of the area, at a
    // wider tolerance, because thin glyphs have edges blended with the yellow.
    EXPECT_GT(fractionNear(p, free, yellow), 0.6);
    EXPECT_GT(fractionNear(p, inner(free, 10), {0, 0, 0}, 60), 0.02);
    EXPECT_GT(fractionNear(p, rectOf("Canvas/Cover"), {51, 230, 230}), 0.95);
    // A button that cannot be pressed is dimmed.
    const Rgb dim{static_cast<int>(kPlate.r * 0.45), static_cast<int>(kPlate.g * 0.45), static_cast<int>(kPlate.b * 0.45)};
    // The casts drop the fraction, so the plate times 0.45 is expected as 14, 51 and 91. The
    // tolerance of 6 covers the difference from a renderer that rounds.
    EXPECT_GT(fractionNear(p, inner(rectOf("Canvas/Locked"), 10), dim, 6), 0.95);
    EXPECT_GT(fractionNear(p, inner(rectOf("Canvas/Menu/One"), 10), kPlate, 6), 0.95);
}

TEST_F(BoardDrawn, TheWorldViewIsLitAndFollowsTheScene)
{
    const screen::Pixels first = capture();
    EXPECT_GT(distinctColours(first, kWorldView), 8);
    // Sky above the horizon (its own colour overhead, paler towards the horizon), grass below, the red box between.
    EXPECT_TRUE(near(pixelAt(first, 100, kHeight - 1), {25, 51, 153}, 8));
    const Rgb low = pixelAt(first, 100, 450);  // the sky just over the horizon
    // Paler means more red than the 25 found overhead, by more than 10 levels, while blue still
    // leads so that it remains a sky colour.
    EXPECT_GT(low.r, 25 + 10);
    EXPECT_GT(low.b, low.r);
    EXPECT_GT(fractionNear(first, {0, 0, kWidth, 60}, {0, 0, 0}, 255), 0.99);
    int red = 0;
    // Red is judged by ratio, because lighting changes the brightness of each face: (120, 40, 40)
    // counts since 120 is more than 80, and no grey can.
    eachPixel(first, kWorldView, 3, [&](const Rgb& c) { red += c.r > 2 * c.g && c.r > 2 * c.b ? 1 : 0; });
    EXPECT_GT(red, 200);

    world().findByPath("Box").get().setPosition({4, 1, 0});
    const screen::Pixels moved = capture();
    // One percent of 1280 by 720 is about 9200 pixels, so a few flickering edge pixels do not pass
    // for a moved box.
    EXPECT_GT(changedFraction(first, moved), 0.01);

    RenderSettings& settings = *world().system<RenderSettings>();
    settings.setFog(true);
    settings.setFogDensity(0.08);
    settings.setFogColor({0.8, 0.8, 0.8, 1});
    const screen::Pixels foggy = capture();
    // The foggy picture is compared with the one taken after the box moved, so that the move does
    // not count as fog.
    EXPECT_GT(changedFraction(moved, foggy), 0.2);

    // Fog goes off before the sky is changed, so the last check sees the sky material's colour
    // alone: 0.4 and 0.45 of 255 are 102 and 115.
    settings.setFog(false);
    const MaterialRef sky = world().system<Assets>()->material("TestSky");
    sky->setColor({0.4, 0.4, 0.45, 1});
    settings.setSkybox(sky);
    const screen::Pixels grey = capture();
    EXPECT_TRUE(near(pixelAt(grey, 100, kHeight - 1), {102, 102, 115}, 8));
}

TEST_F(BoardDrawn, TexturesShowOnImagesAndMaterials)
{
    const screen::Pixels p = capture();
    const UiRect picture = rectOf("Canvas/Picture");
    const Rgb red{255, 32, 32}, blue{32, 32, 255};
    // The two patches span 30 to 70 and 130 to 170 from the picture's left edge. They stay clear
    // of the seam between the halves, where filtering may mix the colours.
    EXPECT_GT(fractionNear(p, {picture.x + 30, picture.y + 10, 40, 80}, red, 8), 0.95);
    EXPECT_GT(fractionNear(p, {picture.x + 130, picture.y + 10, 40, 80}, blue, 8), 0.95);
    // The painted board in the world: both halves of its texture, lit.
    int reddish = 0, bluish = 0;
    // Lit texels have no fixed value, so hue is tested by ratio, with a floor that leaves out
    // near-black pixels whose ratios mean little: (90, 20, 20) counts as reddish, (50, 0, 0) does
    // not.
    eachPixel(p, kWorldView, 2, [&](const Rgb& c) {
        reddish += c.r > 3 * c.b && c.r > 3 * c.g && c.r > 60 ? 1 : 0;
        bluish += c.b > 2 * c.r && c.b > 2 * c.g && c.b > 120 ? 1 : 0;
    });
    EXPECT_GT(reddish, 300);  // the red box is reddish too
    EXPECT_GT(bluish, 200);
}

// A texture that could not be loaded shows as magenta and black squares, so
// the fault is seen where it is.
TEST_F(BoardDrawn, APlaceholderTextureIsDrawnAsAChecker)
{
    // The texture is built by hand with the placeholder flag set and no file, so the test needs no
    // failed load to get one.
    auto standIn = std::make_shared<Texture>();
    standIn->name = "Broken";
    standIn->width = standIn->height = 64;
    standIn->placeholder = true;
    // Checked first because the next line dereferences the result; a missing picture ends the test
    // here instead of crashing it.
    ASSERT_TRUE(session_->world().findByPath("Canvas/Picture"));
    session_->world().findByPath("Canvas/Picture")->getComponent<Image>()->texture = standIn;
    const screen::Pixels p = capture();
    const UiRect picture = rectOf("Canvas/Picture");
    const UiRect inside{picture.x + 4, picture.y + 4, picture.width - 8, picture.height - 8};
    const double magenta = fractionNear(p, inside, {255, 0, 255}, 40), black = fractionNear(p, inside, {0, 0, 0}, 40);
    EXPECT_GT(magenta, 0.3);
    EXPECT_GT(black, 0.3);
    // Each colour must be there in quantity, and together they must leave almost nothing else. A
    // pixel cannot count for both, since their red channels are 255 apart and the tolerance is 40.
    EXPECT_GT(magenta + black, 0.9);
}

// The first commit the save file refuses is shown to the player, once, at
// the top of the screen; the game goes on and retries.
TEST_F(BoardDrawn, ARefusedSaveIsShownOnScreenOnce)
{
    const UiRect top{kWidth / 2.0 - 200, kHeight - 70, 400, 40};
    const Rgb notice{153, 13, 13};
    // Taken before anything is refused, to show that the strip does not already have the notice's
    // colour.
    EXPECT_LT(fractionNear(capture(), top, notice, 30), 0.05);

    sqlite3* locker = nullptr;
    ASSERT_EQ(sqlite3_open(session_->store().file().c_str(), &locker), SQLITE_OK);
    // A second connection takes the database's write lock at once, without writing anything. While
    // it is held, the session's own commit is refused, which is the failure the test needs.
    ASSERT_EQ(sqlite3_exec(locker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    session_->store().setInt("Total_Cash", 500);
    session_->step();
    capture();  // the notice sizes itself to its text in its first frame and shows from the next
    EXPECT_GT(fractionNear(capture(), top, notice, 30), 0.3) << "the notice is up";
    // The lock is still held through these 540 steps, so the notice has to go by itself and not
    // because a save succeeded.
    for (int i = 0; i < 60 * 9; ++i) session_->step();
    EXPECT_LT(fractionNear(capture(), top, notice, 30), 0.05) << "and gone after some seconds";
    // A second change meets the same lock. It must bring back neither the notice nor its line in
    // the log, which the count below checks.
    session_->store().setInt("Total_Cash", 700);
    session_->step();
    EXPECT_LT(fractionNear(capture(), top, notice, 30), 0.05) << "told once";
    std::size_t told = 0;
    for (const LogLine& l : Log::get().lines()) told += l.text.find("Progress cannot be saved") != std::string::npos;
    EXPECT_EQ(told, 1u);
    EXPECT_EQ(session_->store().getInt("Total_Cash"), 700) << "the game keeps the progress meanwhile";
    // Ends the transaction and so frees the file for the session, which lives on until the fixture
    // is torn down.
    sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(locker);
}

TEST_F(BoardDrawn, ShadowsFollowTheSunsSetting)
{
    const screen::Pixels shadowed = capture();
    world().findByPath("Sun").get().getComponent<Light>()->shadows = LightShadows::None;
    // The share is tiny because a shadow covers little of the screen: 0.0002 of 1280 by 720 is
    // about 184 pixels.
    EXPECT_GT(changedFraction(shadowed, capture()), 0.0002);
}

class GameDrawn : public DrawnGame {
protected:
    void SetUp() override
    {
        start(gameContent());
        // play returns the scenario's closing message, so comparing it with the text of success
        // prints the failing step when there is one. A fatal failure here also keeps the test body
        // from running.
        ASSERT_EQ(play("screen 1280 720"), "scenario passed");
    }
};

TEST_F(GameDrawn, TheSplashShowsItsTitleInARealFont)
{
    ASSERT_EQ(play("wait 0.5"), "scenario passed");
    const screen::Pixels p = capture();
    const UiRect screen{0, 0, kWidth, kHeight};
    // The background is sampled from a corner instead of being written down, so the test holds
    // whatever colour the splash has.
    const Rgb back = pixelAt(p, 5, 5);
    EXPECT_GT(fractionNear(p, screen, back), 0.9);
    // The title's glyphs, in the middle of the screen.
    EXPECT_GT(markedFraction(p, {440, 300, 400, 120}, back), 0.01);
    // The strip above the title must be almost bare, under 256 of its 256000 pixels. This shows
    // that the marks counted before belong to the title and are not noise spread over the screen.
    EXPECT_LT(markedFraction(p, {0, 450, kWidth, 200}, back), 0.001);
}

TEST_F(GameDrawn, AFullScreenAdCoversTheGameWhileUp)
{
    // The privacy screen asks for an interstitial as it opens.
    ASSERT_EQ(play("until scene PrivacyPolicy 9\nuntil not ads shown interstitial 0 5"), "scenario passed");
    const screen::Pixels up = capture();
    // The remaining 15% leaves room for what the ad draws over its backing, such as the close
    // button.
    EXPECT_GT(fractionNear(up, {0, 0, kWidth, kHeight}, kAdBack, 4), 0.85);
    // Its close button closes it, as "ad close" does; the screen behind shows again.
    ASSERT_EQ(play("click 1230 670\nwait 0.1"), "scenario passed");
    EXPECT_LT(fractionNear(capture(), {0, 0, kWidth, kHeight}, kAdBack, 4), 0.5);
}

TEST_F(GameDrawn, TheMainMenuIsPlayedWithClicks)
{
    ASSERT_EQ(play(kToMainMenu), "scenario passed");
    ASSERT_EQ(play("expect active MainMenu.MainMenu_Panel"), "scenario passed");
    const UiRect playButton = rectOf("CANVAS/MainMenu_Panel/Play");
    const screen::Pixels p = capture();
    // The tolerance of 40 is the one markedFraction uses, so a pixel taken as plate here is not
    // taken as label in the next check.
    EXPECT_GT(fractionNear(p, inner(playButton, 4), kPlate, 40), 0.5);
    EXPECT_GT(markedFraction(p, inner(playButton, 4), kPlate), 0.01);

    // The scenario's click takes the layout's own coordinates, y upwards, so the centre needs no
    // conversion.
    const double cx = playButton.x + playButton.width / 2, cy = playButton.y + playButton.height / 2;
    // Beside the button nothing happens; on it the mode selection opens.
    ASSERT_EQ(play(fmt::format("click {} {}\nwait 0.1\nexpect not active MainMenu.ModeSelection_Panel",
                               playButton.x - 30, cy)),
              "scenario passed");
    // The click beside the button came first and left the panel shut, so it is the place of this
    // click that opens it.
    ASSERT_EQ(play(fmt::format("click {} {}\nwait 0.1\nexpect active MainMenu.ModeSelection_Panel", cx, cy)),
              "scenario passed");
}

TEST_F(GameDrawn, ACityLevelMovesWithTheBusAndChangesInTheRain)
{
    ASSERT_EQ(play(kToMainMenu), "scenario passed");
    ASSERT_EQ(play(R"(
press MainMenu.ModeSelectionpanel
press MainMenu.Go_To_Level_Selection
press MainMenu.LevelSelection 0
until scene GamePlay 30
until active GamePlay.StartEngine 40
press GamePlay.Engine_Start
wait 1
)"),
              "scenario passed");
    const screen::Pixels standing = capture();
    EXPECT_GT(distinctColours(standing, {0, 0, kWidth, kHeight}), 12);
    // The second step is meant to fail. The time scale stays at 1, so the bus is driven for the
    // full 4 seconds, and the exact failure text proves that the step ran to its limit and that
    // nothing else went wrong.
    ASSERT_EQ(play("drive until not active GamePlay.StartEngine 3\ndrive until timescale 2 4"),
              "scenario failed at line 2: drive until timescale 2: still 1 after 4 s\n");
    const screen::Pixels driven = capture();
    EXPECT_GT(changedFraction(standing, driven), 0.05);

    ASSERT_EQ(play("press GamePlay.Rain_Function\nwait 0.2"), "scenario passed");
    // Only 0.2 seconds pass after the switch, yet the bound is four times that of the whole drive,
    // so the bus's own movement is unlikely to satisfy it.
    EXPECT_GT(changedFraction(driven, capture()), 0.2);
}

TEST(WindowedRun, WithoutADisplayTheWindowIsDrawnOffscreen)
{
    ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    TempDir dir;
    const fs::path shot = dir.path() / "board.png";
    // The run goes through the program's own command line without --headless, so the window path
    // is used even where there is no display.
    const RunResult r = runBuswayWith({"--frames", "3", "--window", "640x360", "--screenshot", shot.string(), "--content",
                                       BUSWAY_SOURCE_DIR "/tests/render/fixtures"},
                                      testDefaults(dir.path() / "saves"));
    ASSERT_EQ(r.code, 0) << r.err;
    std::ifstream png(shot, std::ios::binary);
    // 24 bytes reach just past the height: 8 of signature, 4 of chunk length, 4 of chunk type,
    // then width and height of 4 each.
    char header[24] = {};
    png.read(header, sizeof header);
    // A file shorter than the header leaves the stream failed, so the fields below are not read
    // from a partly filled buffer.
    ASSERT_TRUE(png.good());
    EXPECT_EQ(std::string(header + 1, 3), "PNG");
    // Width and height, big-endian, at bytes 16 and 20.
    const auto be = [&](int at) {
        // The casts matter where char is signed. 640 is 0x0280, and its last byte 0x80 would widen
        // to a negative int and set all the upper bits of the result.
        return (static_cast<unsigned char>(header[at]) << 24) | (static_cast<unsigned char>(header[at + 1]) << 16) |
               (static_cast<unsigned char>(header[at + 2]) << 8) | static_cast<unsigned char>(header[at + 3]);
    };
    const int w = be(16), h = be(20);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 360);
}

// A screenshot that is not written whole fails the run, naming the file
// and the reason; a folder that is not there is refused before the run.
TEST(WindowedRun, AScreenshotIsWrittenWholeOrTheRunFails)
{
    ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    TempDir dir;
    // Each call names its own save folder, so whether that folder exists afterwards tells if that
    // run ever started.
    const auto shoot = [&](const std::string& file, const std::string& saves) {
        return runBuswayWith({"--frames", "3", "--window", "320x180", "--screenshot", file, "--content",
                              BUSWAY_SOURCE_DIR "/tests/render/fixtures"},
                             testDefaults(dir.path() / saves));
    };
    RunResult r = shoot("/dev/full", "saves1");
    // Code 1 is a run that failed; the refusal before a run, further down, gives 2.
    EXPECT_EQ(r.code, 1);
    EXPECT_THAT(r.err, ::testing::HasSubstr("busway: --screenshot: cannot write the screenshot '/dev/full': is not a "
                                            "regular file\n"));

    const std::string missing = (dir.path() / "no-such-folder" / "shot.png").string();
    // The folder named saves is used by this call alone; the check that it does not exist depends
    // on that.
    r = shoot(missing, "saves");
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "busway: --screenshot: the folder '" + (dir.path() / "no-such-folder").string() + "' for '" +
                         missing + "' does not exist\n");
    EXPECT_FALSE(fs::exists(dir.path() / "saves")) << "refused before the run";

    // The scenario's screenshot command fails its step the same way.
    writeText(dir.path() / "shot.scenario", "wait 0.1\nscreenshot /dev/full\n");
    r = runBuswayWith({"--headless", "--script", (dir.path() / "shot.scenario").string(), "--content",
                       BUSWAY_SOURCE_DIR "/tests/render/fixtures"},
                      testDefaults(dir.path() / "saves2"));
    EXPECT_EQ(r.code, 1);
    EXPECT_THAT(r.out, ::testing::HasSubstr("scenario failed at line 2: screenshot: cannot write the screenshot "
                                            "'/dev/full': is not a regular file"));
}

}  // namespace
}  // namespace bw::test

namespace bw::test {
namespace {

void push(const SDL_Event& e)
{
    // SDL_PushEvent takes a pointer to a non-const event, hence the copy. SDL copies the event
    // into its queue, so a local one is enough.
    SDL_Event copy = e;
    // SDL returns 1 for a queued event, 0 for a filtered one and a negative number on error. A
    // failure leaves only this helper; the calling test is marked as failed but goes on.
    ASSERT_EQ(SDL_PushEvent(&copy), 1) << SDL_GetError();
}

// Coordinates are window pixels with y downwards from the top, the opposite of the layout's.
void mouse(Uint32 type, int x, int y)
{
    SDL_Event e{};
    e.type = type;
    // SDL_Event is a union, and motion and button events keep x and y in different members, so the
    // type decides which one is filled.
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    push(e);
}

void key(Uint32 type, SDL_Scancode code)
{
    SDL_Event e{};
    e.type = type;
    // Only the scancode is filled in, not the key symbol, so these tests depend on the window
    // reading keys by their physical position.
    e.key.keysym.scancode = code;
    push(e);
}

void focus(Uint8 what)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    push(e);
}

// The windowed session and its replay share these options and differ only in the save folder. Both
// therefore begin from a fresh save, and progress made in the first cannot leak into the second.
AppOptions boardOptions(const fs::path& saves)
{
    AppOptions options;
    options.headless = true;
    options.saveDir = saves;
    options.memoryMB = 4096;
    options.contentDir = fs::path(BUSWAY_SOURCE_DIR) / "tests/render/fixtures";
    return options;
}

TEST(DeveloperOverlay, F1OpensAndClosesIt)
{
    ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    Log::get().setEcho(false);
    TempDir dir;
    GameSession session(boardOptions(dir.path() / "saves"));
    FrontEndOptions screen;
    screen.window = {kWidth, kHeight, false, true};
    session.setFrontEnd(openFrontEnd(session, screen));
    FrontEnd& window = *session.frontEnd();
    window.play(2);
    const screen::Pixels closed = window.capture();
    key(SDL_KEYDOWN, SDL_SCANCODE_F1);
    // The pushed key waits in SDL's queue until the window runs frames, so each press is followed
    // by a few before the next picture.
    window.play(2);
    const screen::Pixels open = window.capture();
    key(SDL_KEYDOWN, SDL_SCANCODE_F1);
    window.play(2);
    // The overlay's window stands at the top-left corner.
    const UiRect corner{10, kHeight - 300, 300, 290};
    EXPECT_GT(changedFraction(closed, open), 0.05);
    // The colour comes from a point of the closed picture. Once the overlay stands in the corner,
    // less than 30% of the corner may still be near it.
    EXPECT_LT(fractionNear(open, corner, pixelAt(closed, 400, 500), 20), 0.3);
    EXPECT_LT(changedFraction(closed, window.capture()), 0.01);
    // The log is shared by the whole process, so its echo is switched back on for the tests that
    // follow.
    Log::get().setEcho(true);
}

TEST(Recording, APlayInTheWindowReplaysHeadlessToTheSameEnd)
{
    ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    Log::get().setEcho(false);
    TempDir dir;
    const fs::path script = dir.path() / "play.scenario";
    // Declared outside the block because the session it describes ends with the block, while the
    // comparison comes after the replay.
    std::string windowEnd;
    {
        GameSession session(boardOptions(dir.path() / "window"));
        FrontEndOptions screen;
        screen.window = {kWidth, kHeight, false, true};
        screen.record = script;
        session.setFrontEnd(openFrontEnd(session, screen));
        FrontEnd& window = *session.frontEnd();
        window.play(5);
        // A click on Add (window pixels from the top-left), then a drag that presses nothing.
        mouse(SDL_MOUSEBUTTONDOWN, 190, 90);
        // Press and release at one point make a click, so the recording must hold the pointer's
        // two events and a click line as well.
        mouse(SDL_MOUSEBUTTONUP, 190, 90);
        window.play(7);
        key(SDL_KEYDOWN, SDL_SCANCODE_W);
        mouse(SDL_MOUSEBUTTONDOWN, 700, 400);
        // The pointer moves while the button is held, which makes this a drag. Its release must
        // not be recorded as a click.
        mouse(SDL_MOUSEMOTION, 760, 410);
        window.play(3);
        mouse(SDL_MOUSEMOTION, 800, 420);
        mouse(SDL_MOUSEBUTTONUP, 800, 420);
        key(SDL_KEYUP, SDL_SCANCODE_W);
        // Losing the focus is recorded as background and gaining it as foreground, with four
        // frames between that the replay has to reproduce.
        focus(SDL_WINDOWEVENT_FOCUS_LOST);
        window.play(4);
        focus(SDL_WINDOWEVENT_FOCUS_GAINED);
        window.play(2);
        // Exactly one click counted: the press on Add worked and the drag pressed nothing.
        EXPECT_EQ(session.store().getInt("Demo_Clicks"), 1);
        windowEnd = describeState(session);
    }
    const std::string recorded = readText(script);
    // Recorded positions have y upwards in a screen 720 high: window y 90 becomes 630, 410 becomes
    // 310 and 420 becomes 300. The W key is recorded by its role, up. Each needle is wrapped in
    // newlines, so it must match a whole line and not part of another.
    for (const char* line : {"screen 1280 720", "pointer down 190 630", "pointer up 190 630", "click 190 630",
                             "key down up", "pointer move 760 310", "pointer up 800 300", "key up up", "background",
                             "foreground"})
        EXPECT_NE(recorded.find(std::string("\n") + line + "\n"), std::string::npos) << line << " in\n" << recorded;
    EXPECT_EQ(recorded.find("click 800"), std::string::npos) << "a drag is no click";

    // The replay gets no front end, so its input can come only from the recorded script.
    GameSession replay(boardOptions(dir.path() / "replay"));
    std::ostringstream out;
    ScenarioContext context(replay, out);
    ASSERT_EQ(Scenario::parse(recorded, ScenarioRegistry::withBuiltins()).run(context), 0) << out.str();
    // Equal descriptions need equal numbers of frames as well as equal input, so this also checks
    // that the recording keeps the time between events.
    EXPECT_EQ(describeState(replay), windowEnd);
    Log::get().setEcho(true);
}

// Every text the layout shows on a screen is drawn where it lies: with the
// texts' ink taken away, each one's rectangle changes. Covers the screens a
// player meets first, from the privacy screen to a city level.
class EveryTextDrawn : public GameDrawn {
protected:
    // Lays out the canvases, draws them once as they are and once with all the texts transparent,
    // then counts the changed pixels in each text's rectangle. A text hidden behind something else
    // fails too, since removing it changes nothing.
    void expectEveryTextDrawn(const char* where)
    {
        const std::vector<screen::UiItem> items = screen::layoutCanvases(world(), kWidth, kHeight);
        std::vector<std::pair<Text*, UiRect>> texts;
        for (const screen::UiItem& item : items)
            if (Text* t = item.object->getComponent<Text>(); t != nullptr && t->enabled() && !t->shown().empty())
                texts.emplace_back(t, item.rect);
        // With no texts the loops below would check nothing and pass, so an empty screen is a
        // failure.
        ASSERT_FALSE(texts.empty()) << where;
        const screen::Pixels inked = capture();
        std::vector<Color> colours;
        for (auto& [t, rect] : texts) {
            colours.push_back(t->color);
            // Only the colour is changed. The string and the enabled flag stay as they were, so
            // whatever is sized from the text keeps its place in both pictures.
            t->color = {0, 0, 0, 0};
        }
        const screen::Pixels bare = capture();
        // The colours go back in the order they were saved, before any comparison, because the
        // caller plays on in the same scene.
        for (std::size_t i = 0; i < texts.size(); ++i) texts[i].first->color = colours[i];
        for (const auto& [t, rect] : texts) {
            int changed = 0;
            const UiRect r = rect;
            // The rectangle is clipped to the screen, so no pixel outside the picture is read: y
            // -10 with height 30 gives rows 0 to 19. A text wholly off the screen has no pixels
            // and fails the check below.
            for (int y = std::max(0, static_cast<int>(r.y)); y < std::min<int>(kHeight, static_cast<int>(r.y + r.height)); ++y)
                for (int x = std::max(0, static_cast<int>(r.x)); x < std::min<int>(kWidth, static_cast<int>(r.x + r.width)); ++x)
                    changed += near(pixelAt(inked, x, y), pixelAt(bare, x, y), 24) ? 0 : 1;
            EXPECT_GE(changed, 12) << where << ": " << t->gameObject().name() << " \"" << t->shown() << "\" is not drawn";
        }
    }
};

// One session is played through all the screens, each step starting where the one before ended, so
// the order of the steps matters.
TEST_F(EveryTextDrawn, OnEachScreenFromThePrivacyScreenToACityLevel)
{
    ASSERT_EQ(play("until scene PrivacyPolicy 9\nuntil active Privacy.PrivacyPanel 7\nwait 0.1"), "scenario passed");
    expectEveryTextDrawn("privacy screen");
    ASSERT_EQ(play(kToMainMenu), "scenario passed");
    expectEveryTextDrawn("main menu");
    ASSERT_EQ(play("press MainMenu.ModeSelectionpanel\nwait 0.1"), "scenario passed");
    expectEveryTextDrawn("mode selection");
    ASSERT_EQ(play("press MainMenu.Go_To_Garage\nwait 2"), "scenario passed");
    expectEveryTextDrawn("garage");
    ASSERT_EQ(play(R"(
press MainMenu.ModeSelectionpanel
press MainMenu.Go_To_Level_Selection
wait 0.1
)"),
              "scenario passed");
    expectEveryTextDrawn("city level selection");
    ASSERT_EQ(play(R"(
press MainMenu.LevelSelection 0
until scene GamePlay 30
until active GamePlay.StartEngine 40
press GamePlay.Engine_Start
wait 2
)"),
              "scenario passed");
    expectEveryTextDrawn("city level");
}

}  // namespace
}  // namespace bw::test
