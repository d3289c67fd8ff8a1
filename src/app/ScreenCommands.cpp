// Commands for what a person does in the window, so a recorded play replays
// headless: keys, clicks on the interface, the screen's size, and
// screenshots of what the window shows.
#include "app/CommandLine.h"
#include "app/FrontEnd.h"
#include "app/SceneCommands.h"
#include "app/ScenarioContext.h"
#include "app/ScenarioRegistry.h"
#include "platform/input/Input.h"
#include "screen/PlayerInput.h"

#include <fmt/format.h>

#include <cmath>

namespace bw {

namespace {

// Turns the words of a scenario line into actions that do to the game what a person at its window
// would. The parsers check the words at once and report a bad one through the token cursor; what
// they return is a closure holding plain values, which finds the input, the keyboard driver or the
// session only when it runs. Clicks, the screen size and an offscreen screenshot all go through
// the world's one Input, so a size set by one command is the size that later clicks are measured
// against.
Input& screenInput(ScenarioContext& c)
{
    // ScenarioContext::fail has to leave this function, because the return below dereferences the
    // pointer.
    Input* in = c.world().system<Input>();
    if (in == nullptr) ScenarioContext::fail("this game has no pointer input installed");
    return *in;
}

double number(TokenCursor& words, const char* what)
{
    const Token& t = words.next(what);
    // A quoted token is a text even when it looks like a number, so it is refused like any other
    // word. The finite test keeps infinity and NaN out of the click position.
    const auto v = t.quoted ? std::nullopt : parseNumber(t.text);
    if (!v || !std::isfinite(*v)) words.fail(fmt::format("expected {} as a number, found '{}'", what, t.text));
    return *v;
}

Action parseKey(TokenCursor& words, const ScenarioRegistry&)
{
    const Token& what = words.next("'down' or 'up'");
    if (what.quoted || (what.text != "down" && what.text != "up"))
        words.fail(fmt::format("expected 'down' or 'up', found '{}'", what.text));
    const bool down = what.text == "down";
    const Token& name = words.next("a key");
    const auto key = name.quoted ? std::nullopt : screen::parseGameKey(name.text);
    if (!key)
        words.fail(fmt::format("'{}' is not one of up, down, left, right, space, escape, w, a, s, d", name.text));
    const screen::GameKey k = *key;
    // Only the direction and the key are captured; the driver is looked up in the world that
    // exists when the action runs.
    return [down, k](ScenarioContext& c) {
        auto& driver = screen::KeyboardDriver::of(c.world());
        if (down) driver.keyDown(k); else driver.keyUp(k);
    };
}

Action parseClick(TokenCursor& words, const ScenarioRegistry&)
{
    const double x = number(words, "the click's x in screen pixels");
    const double y = number(words, "the click's y in screen pixels");
    return [x, y](ScenarioContext& c) {
        const Input& in = screenInput(c);
        screen::clickScreen(c.world(), in.screenWidth(), in.screenHeight(), x, y);
    };
}

Action parseScreen(TokenCursor& words, const ScenarioRegistry&)
{
    // Whole pixels within the window's limits: a huge screen would take seconds and gigabytes to draw.
    const auto pixels = [&](const char* what) {
        const Token& t = words.next(what);
        const auto v = t.quoted ? std::nullopt : parseInteger(t.text);
        if (!v) words.fail(fmt::format("expected {} as a whole number, found '{}'", what, t.text));
        return *v;
    };
    // Width comes first, then height. Both stay long long until the pair has passed
    // screenSizeUsable, so the conversion to double happens only for sizes in range.
    const long long w = pixels("the screen's width in pixels");
    const long long h = pixels("the screen's height in pixels");
    if (!screenSizeUsable(w, h)) words.fail(fmt::format("a screen of {}x{} pixels is not from {}", w, h, kScreenSizes));
    return [w, h](ScenarioContext& c) { screenInput(c).setScreenSize(static_cast<double>(w), static_cast<double>(h)); };
}

Action parseScreenshot(TokenCursor& words, const ScenarioRegistry&)
{
    const std::string file = words.next("a PNG file").text;
    return [file](ScenarioContext& c) {
        GameSession& session = c.session();
        // A front end that is already there, from a window or from an earlier screenshot, is
        // reused and this block is skipped.
        if (session.frontEnd() == nullptr) {
            // Headless: a screen drawn offscreen only for screenshots, the size of the input's screen.
            const Input& in = screenInput(c);
            FrontEndOptions screen;
            screen.window = {static_cast<int>(in.screenWidth()), static_cast<int>(in.screenHeight()), false, true};
            screen.drawEveryFrame = false;
            try {
                // If opening throws, the session is left without a front end, so a later
                // screenshot command tries to open one again.
                session.setFrontEnd(openFrontEnd(session, screen));
            } catch (const std::exception& e) {
                ScenarioContext::fail(fmt::format("screenshot: cannot draw offscreen: {}", e.what()));
            }
        }
        try {
            session.frontEnd()->screenshot(file);
        } catch (const std::exception& e) {
            ScenarioContext::fail(fmt::format("screenshot: {}", e.what()));
        }
    };
}

}  // namespace

void addScreenCommands(ScenarioRegistry& r)
{
    r.addCommand("key", parseKey);
    r.addCommand("click", parseClick);
    r.addCommand("screen", parseScreen);
    r.addCommand("screenshot", parseScreenshot);
}

}  // namespace bw
