// The window's key table, the player's bindings and settings in the store,
// gamepads (SDL's virtual joystick) and the menus' focus, on the render
// fixture's board with no GL.
#include "BoardSession.h"
#include "platform/input/Input.h"
#include "platform/runtime/Log.h"
#include "platform/store/PreferenceStore.h"
#include "platform/ui/Button.h"
#include "platform/vehicle/DrivingControls.h"
#include "render/Gamepad.h"
#include "render/WindowKeys.h"
#include "render/WindowSettings.h"
#include "screen/PlayerInput.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace bw::test {
namespace {

using screen::GameKey;

// Follows input from the window's side into the game: a key code becomes a game key through the
// bindings, the keyboard driver applies it to the driving controls, and a gamepad either drives
// those controls or moves the menus' focus. Bindings and settings also make the trip to the
// preference store and back, with spoilt values among them. The tests read the results from the
// controls, the stored click total and the log. The gamepad tests build on the same fixture and
// must pump SDL's events after each change to the pad, which the helpers do.
class WindowInput : public BoardSession {
protected:
    // Each call adds a new object with its own controls, so a test calls it once and keeps the
    // reference.
    DrivingControls& shownControls()
    {
        return world().createObject("Controls").get().addComponent<DrivingControls>();
    }
    int clicks() { return session_->store().getInt("Demo_Clicks"); }
    // Counts the whole log so far; a test takes the difference between two readings.
    int logLines() { return static_cast<int>(Log::get().lines().size()); }
};

// Each key of the table, pressed and let go as the window hands it on.
TEST_F(WindowInput, EveryKeyOfTheTableWorksItsOwnControl)
{
    DrivingControls& c = shownControls();
    const render::KeyBindings keys;
    auto& driver = screen::KeyboardDriver::of(world());
    struct Case {
        SDL_Scancode code;
        const char* what;
        // The lambdas below have different types; std::function lets one array hold them all.
        std::function<bool()> pressed;
    };
    // Each check also wants other controls at rest, so a W that steered as well as accelerated
    // would fail.
    const auto throttle = [&] { return c.throttle == 1 && c.brake == 0 && !c.left && !c.right && !c.handbrake; };
    const auto brake = [&] { return c.brake == 1 && c.throttle == 0 && !c.left && !c.right && !c.handbrake; };
    const auto left = [&] { return c.left && !c.right && c.wheel == -1 && !c.handbrake && c.throttle == 0; };
    const auto right = [&] { return c.right && !c.left && c.wheel == 1 && !c.handbrake && c.throttle == 0; };
    const auto handbrake = [&] { return c.handbrake && c.throttle == 0 && c.brake == 0 && !c.left && !c.right; };
    const Case cases[] = {
        {SDL_SCANCODE_W, "W", throttle},          {SDL_SCANCODE_UP, "Up", throttle},
        {SDL_SCANCODE_S, "S", brake},             {SDL_SCANCODE_DOWN, "Down", brake},
        {SDL_SCANCODE_A, "A", left},              {SDL_SCANCODE_LEFT, "Left", left},
        {SDL_SCANCODE_D, "D", right},             {SDL_SCANCODE_RIGHT, "Right", right},
        {SDL_SCANCODE_SPACE, "Space", handbrake},
    };
    for (const Case& k : cases) {
        const auto game = keys.keyOf(k.code);
        // Stops here for a key missing from the table, because the next line reads the optional.
        ASSERT_TRUE(game) << k.what;
        driver.keyDown(*game);
        EXPECT_TRUE(k.pressed()) << k.what << " pressed";
        driver.keyUp(*game);
        // All must be back at rest before the next row, or a control left on would spoil that
        // row's check.
        EXPECT_TRUE(c.throttle == 0 && c.brake == 0 && c.wheel == 0 && !c.left && !c.right && !c.handbrake)
            << k.what << " let go";
    }
    // Escape presses Back; keys the game does not use reach nothing.
    EXPECT_EQ(keys.keyOf(SDL_SCANCODE_ESCAPE), GameKey::Back);
    // Escape and C are looked up only, as they work none of the driving controls the loop watches.
    EXPECT_EQ(keys.keyOf(SDL_SCANCODE_C), GameKey::Camera);
    for (const SDL_Scancode other : {SDL_SCANCODE_Q, SDL_SCANCODE_Z, SDL_SCANCODE_F1, SDL_SCANCODE_RETURN})
        EXPECT_EQ(keys.keyOf(other), std::nullopt) << SDL_GetScancodeName(other);
}

TEST_F(WindowInput, LosingTheFocusLetsGoOfEveryHeldKey)
{
    DrivingControls& c = shownControls();
    auto& driver = screen::KeyboardDriver::of(world());
    driver.keyDown(GameKey::Accelerate);
    driver.keyDown(GameKey::SteerLeft);
    // Returns the keys that were held, here Accelerate and SteerLeft.
    const auto released = driver.releaseAll();
    EXPECT_EQ(released.size(), 2u);
    EXPECT_EQ(c.throttle, 0);
    EXPECT_FALSE(c.left);
    // A step makes keys that are still held take hold again, so a throttle of 0 after it shows the
    // driver has forgotten them, not just cleared the controls once.
    session_->step();
    EXPECT_EQ(c.throttle, 0);
}

TEST(KeyBindings, ARebindSwapsWithTheActionThatHadTheKeyAndMenuKeysStayFixed)
{
    render::KeyBindings keys;
    // Q belonged to no action, so nothing is swapped and W is left without one.
    EXPECT_TRUE(keys.bind(GameKey::Accelerate, SDL_SCANCODE_Q));
    EXPECT_EQ(keys.keyOf(SDL_SCANCODE_Q), GameKey::Accelerate);
    EXPECT_EQ(keys.keyOf(SDL_SCANCODE_W), std::nullopt);
    EXPECT_EQ(keys.keyOf(SDL_SCANCODE_UP), GameKey::Accelerate);  // the arrow still works
    // D belonged to steering right: that takes Accelerate's Q.
    EXPECT_TRUE(keys.bind(GameKey::Accelerate, SDL_SCANCODE_D));
    EXPECT_EQ(keys.keyOf(SDL_SCANCODE_D), GameKey::Accelerate);
    // Before the bind Accelerate had Q and SteerRight had D; afterwards each has the other's key,
    // so neither action is left without one.
    EXPECT_EQ(keys.bound(GameKey::SteerRight), SDL_SCANCODE_Q);
    // Refused keys include Down, which is Brake's own arrow. A refusal returns false and leaves
    // Brake on S.
    for (const SDL_Scancode kept : {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_DOWN, SDL_SCANCODE_TAB, SDL_SCANCODE_RETURN, SDL_SCANCODE_F11})
        EXPECT_FALSE(keys.bind(GameKey::Brake, kept)) << SDL_GetScancodeName(kept);
    EXPECT_EQ(keys.bound(GameKey::Brake), SDL_SCANCODE_S);
    keys.reset();
    EXPECT_EQ(keys.keyOf(SDL_SCANCODE_W), GameKey::Accelerate);
    EXPECT_EQ(keys.keyOf(SDL_SCANCODE_D), GameKey::SteerRight);
}

TEST_F(WindowInput, SettingsAreKeptAndABadStoredValueFallsBackWithOneLogLine)
{
    PreferenceStore& store = session_->store();
    // The effects volume is not set here, so the 100 read back further down is its default.
    render::WindowSettings chosen;
    chosen.size = std::pair{1600, 900};
    chosen.fullscreen = true;
    chosen.quality = 1;
    chosen.antiAliasing = 4;
    chosen.masterVolume = 40;
    chosen.musicVolume = 0;
    chosen.keys.bind(GameKey::Handbrake, SDL_SCANCODE_LSHIFT);
    chosen.save(store);
    EXPECT_EQ(store.getInt("busway.volume.master"), 40);
    // Keys are stored under SDL's name for them, not as a number.
    EXPECT_EQ(store.getString("busway.keys.handbrake"), "Left Shift");

    render::WindowSettings back = render::WindowSettings::load(store);
    EXPECT_EQ(back.size, (std::pair{1600, 900}));
    EXPECT_TRUE(back.fullscreen);
    EXPECT_EQ(back.quality, 1);
    EXPECT_EQ(back.antiAliasing, 4);
    EXPECT_EQ(back.masterVolume, 40);
    EXPECT_EQ(back.effectsVolume, 100);
    EXPECT_EQ(back.musicVolume, 0);
    EXPECT_EQ(back.keys.keyOf(SDL_SCANCODE_LSHIFT), GameKey::Handbrake);

    struct Bad {
        const char* key;
        PreferenceStore::Value value;
    };
    // Each entry fails in its own way: out of range, the wrong type, a flag that is neither 0 nor
    // 1, an unknown key name, a key kept for the menus, or an unsupported sample count.
    const Bad bad[] = {{"busway.graphics.quality", 9}, {"busway.volume.effects", -5}, {"busway.volume.music", std::string("loud")},
                       {"busway.window.fullscreen", 2}, {"busway.keys.brake", std::string("NoSuchKey")},
                       {"busway.keys.accelerate", std::string("Escape")}, {"busway.graphics.antialiasing", 3}};
    for (const Bad& b : bad) {
        // Stores each value with its own type, so the music volume, written as a number above, now
        // holds text.
        if (const int* i = std::get_if<int>(&b.value)) store.setInt(b.key, *i); else store.setString(b.key, std::get<std::string>(b.value));
    }
    const int before = logLines();
    back = render::WindowSettings::load(store);
    // Seven bad entries, one line each: the good values still in the store add nothing to the log.
    EXPECT_EQ(logLines() - before, 7);
    EXPECT_EQ(back.quality, -1);
    EXPECT_EQ(back.antiAliasing, -1) << "3 samples is no multisampling a GL offers";
    EXPECT_EQ(back.effectsVolume, 100);
    // The music volume was saved as 0 and fullscreen as true; a bad value brings back the default,
    // not the last good setting.
    EXPECT_EQ(back.musicVolume, 100);
    EXPECT_FALSE(back.fullscreen);
    EXPECT_EQ(back.keys.bound(GameKey::Brake), SDL_SCANCODE_S);
    EXPECT_EQ(back.keys.bound(GameKey::Accelerate), SDL_SCANCODE_W);
    std::string logged;
    // Joined into one text so the searches below do not depend on the order of the lines, and a
    // failure can print them all.
    for (const LogLine& l : Log::get().lines()) logged += l.text + "\n";
    EXPECT_NE(logged.find("busway.keys.accelerate: 'Escape' is not a key"), std::string::npos) << logged;
    EXPECT_NE(logged.find("busway.volume.music: 'loud' is not a whole number from 0 to 100; using 100"), std::string::npos)
        << logged;
}

TEST_F(WindowInput, TheMenusFocusMovesBetweenTheShownButtonsAndPressesOne)
{
    auto& focus = screen::MenuFocus::of(world());
    // Gives "none" while nothing has the focus, so names can be compared without a null check.
    const auto name = [&] { return focus.focused() ? focus.focused()->name() : std::string("none"); };
    EXPECT_FALSE(focus.shown(world(), 1280, 720));
    // The first move takes the top-left button; Locked cannot be pressed, so it is never focused.
    ASSERT_TRUE(focus.move(world(), 1280, 720, screen::FocusMove::Next));
    const std::string first = name();
    std::set<std::string> seen{first};
    // Together with the first move this makes eleven stops, enough to meet the three buttons named
    // below.
    for (int i = 0; i < 10; ++i) {
        focus.move(world(), 1280, 720, screen::FocusMove::Next);
        seen.insert(name());
    }
    EXPECT_FALSE(seen.contains("Locked"));
    EXPECT_TRUE(seen.contains("AddButton") && seen.contains("Back") && seen.contains("One"));
    // Arrows move to a neighbour that way and come back the other way.
    while (name() != "One") focus.move(world(), 1280, 720, screen::FocusMove::Next);
    ASSERT_TRUE(focus.move(world(), 1280, 720, screen::FocusMove::Right));
    EXPECT_NE(name(), "One");
    focus.move(world(), 1280, 720, screen::FocusMove::Left);
    EXPECT_EQ(name(), "One");
    // Back presses as a click would (the board's Back adds 5), and a hidden button loses the focus.
    while (name() != "Back") focus.move(world(), 1280, 720, screen::FocusMove::Next);
    EXPECT_TRUE(focus.press(world(), 1280, 720));
    // The total is exactly 5, so moving the focus over the other buttons pressed none of them.
    EXPECT_EQ(clicks(), 5);
    // Hiding the focused button is enough: the focus is no longer shown and a press reports false.
    world().findByPath("Canvas/Menu/Back").get().setActive(false);
    EXPECT_FALSE(focus.shown(world(), 1280, 720));
    EXPECT_FALSE(focus.press(world(), 1280, 720));
}

// A gamepad through SDL's virtual joystick: no device, no display.
class VirtualPad : public WindowInput {
protected:
    void SetUp() override
    {
        // The base comes first because pumping events needs the session's world.
        WindowInput::SetUp();
        // The callbacks only record, so game keys and menu presses from the pad are checked in the
        // lists here and do not reach the board. Sticks and triggers still work on the controls in
        // the world.
        pads_ = std::make_unique<render::Gamepads>([&](GameKey k, bool down) { keys_.emplace_back(k, down); },
                                                   [&] { ++presses_; });
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        // As many axes and buttons as SDL's controller knows, so the helpers below can use
        // controller numbers as joystick numbers.
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "test pad";
        // Gives a device index, or a negative number on failure.
        index_ = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(index_, 0) << SDL_GetError();
        joystick_ = SDL_JoystickOpen(index_);
        ASSERT_NE(joystick_, nullptr) << SDL_GetError();
        // A virtual trigger rests at the bottom of its range.
        SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
        // Left at 0, a trigger would read as half pressed.
        SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
        // Hands the pad's arrival to the handler; until then it counts no pad.
        pump();
        ASSERT_EQ(pads_->connected(), 1);
    }
    // Runs even when SetUp stopped half way, hence the checks on the handle and the index. The pad
    // goes first, then its handler, and last the session the base holds.
    void TearDown() override
    {
        if (joystick_ != nullptr) SDL_JoystickClose(joystick_);
        if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
        pads_.reset();
        WindowInput::TearDown();
    }
    // Has SDL take in the virtual pad's new state, then passes every waiting event to the handler
    // with the world and screen size it works on.
    void pump()
    {
        SDL_JoystickUpdate();
        SDL_Event e;
        while (SDL_PollEvent(&e) != 0) pads_->handle(e, world(), 1280, 720);
    }
    // Takes SDL's raw range, -32768 to 32767, for sticks and triggers alike.
    void axis(SDL_GameControllerAxis a, Sint16 v)
    {
        SDL_JoystickSetVirtualAxis(joystick_, a, v);
        pump();
    }
    void button(SDL_GameControllerButton b, bool down)
    {
        SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0);
        pump();
    }

    std::unique_ptr<render::Gamepads> pads_;
    std::vector<std::pair<GameKey, bool>> keys_;
    int presses_ = 0;
    // -1 here and null below mean there is no pad to take away.
    int index_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

TEST_F(VirtualPad, SticksAndTriggersDriveWithAnalogueValuesAndButtonsActAsKeys)
{
    DrivingControls& c = shownControls();
    axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);  // half way
    // A trigger uses its whole range: (0 + 32768) / 65535 is about 0.5.
    EXPECT_NEAR(c.throttle, 0.5, 0.01);
    axis(SDL_CONTROLLER_AXIS_LEFTX, -32767);
    EXPECT_NEAR(c.wheel, -1, 0.01);
    EXPECT_TRUE(c.left);
    axis(SDL_CONTROLLER_AXIS_LEFTX, 9830);  // 0.3: the wheel turns, the steer buttons stay up
    // 9830 / 32767 is about 0.3: enough to turn the wheel, too little to count as a steer button.
    EXPECT_NEAR(c.wheel, 0.3, 0.01);
    EXPECT_FALSE(c.left || c.right);
    axis(SDL_CONTROLLER_AXIS_LEFTX, 1000);  // inside the dead zone: let go
    EXPECT_EQ(c.wheel, 0);
    axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    EXPECT_EQ(c.throttle, 0);
    axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    EXPECT_NEAR(c.brake, 1, 0.01);

    button(SDL_CONTROLLER_BUTTON_X, true);
    button(SDL_CONTROLLER_BUTTON_X, false);
    button(SDL_CONTROLLER_BUTTON_Y, true);
    button(SDL_CONTROLLER_BUTTON_START, true);
    // Y and Start were not let go, so they leave only a press. The stick and triggers moved
    // earlier add no entries, because they set the controls directly.
    const std::vector<std::pair<GameKey, bool>> expected{
        {GameKey::Handbrake, true}, {GameKey::Handbrake, false}, {GameKey::Camera, true}, {GameKey::Back, true}};
    EXPECT_EQ(keys_, expected);
    // While driving, A and the D-pad do not work the menus.
    button(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_EQ(presses_, 0);

    // Pulled out, it lets go of what it held.
    SDL_JoystickClose(joystick_);
    // Cleared so that TearDown does not close or detach the pad a second time.
    joystick_ = nullptr;
    SDL_JoystickDetachVirtual(index_);
    index_ = -1;
    pump();
    EXPECT_EQ(pads_->connected(), 0);
    // The left trigger was still fully pressed when the pad went, so this 0 comes from the
    // removal.
    EXPECT_EQ(c.brake, 0);
}

TEST_F(VirtualPad, OnTheMenusTheDPadAndStickMoveTheFocusAndAPressesIt)
{
    auto& focus = screen::MenuFocus::of(world());
    button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
    ASSERT_NE(focus.focused(), nullptr);
    const GameObject* first = focus.focused();
    // Let go first, so that the second press is a new one.
    button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
    button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
    EXPECT_NE(focus.focused(), first);
    // The stick moves once per push.
    const GameObject* before = focus.focused();
    axis(SDL_CONTROLLER_AXIS_LEFTY, -32767);
    const GameObject* pushed = focus.focused();
    EXPECT_NE(pushed, before);
    // Still pushed the same way, only a little less far, so it counts as the same push and the
    // focus stays.
    axis(SDL_CONTROLLER_AXIS_LEFTY, -32000);
    EXPECT_EQ(focus.focused(), pushed);
    // This world has no driving controls, so A reaches the menu callback, unlike in the driving
    // test.
    button(SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_EQ(presses_, 1);
    button(SDL_CONTROLLER_BUTTON_B, true);
    EXPECT_EQ(keys_.back(), (std::pair{GameKey::Back, true}));
}

}  // namespace
}  // namespace bw::test
