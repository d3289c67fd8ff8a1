#pragma once
// A game session drawn offscreen for the render tests: the real content or
// the render fixture, a 1280 x 720 screen, scenarios to bring it to a
// screen, and what a person would see on the pixels read back.
#include "support/TempDir.h"
#include "app/GameSession.h"
#include "render/WindowFrontEnd.h"
#include "app/Scenario.h"
#include "platform/runtime/Log.h"
#include "render/GlWindow.h"
#include "screen/UiLayout.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <sstream>

namespace bw::test {

// These binaries link the window code: every screen made in them, the
// program's own included, comes from it instead of the window module.
inline const bool kWindowLinked = (setFrontEndFactory(&makeWindowFrontEnd), true);

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

struct Rgb {
    int r, g, b;
};

// A pixel at screen (x, y), pixels from the bottom-left, y up.
inline Rgb pixelAt(const screen::Pixels& p, int x, int y)
{
    const std::size_t i = (static_cast<std::size_t>(p.height - 1 - y) * p.width + x) * 4;
    return {p.rgba[i], p.rgba[i + 1], p.rgba[i + 2]};
}

inline bool near(const Rgb& a, const Rgb& b, int tolerance = 12)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// Pixels of the rectangle (screen pixels, y up) sampled on a grid of about 1 in `step`.
template <typename F>
void eachPixel(const screen::Pixels& p, const UiRect& r, int step, F&& f)
{
    for (int y = std::max(0, static_cast<int>(r.y)); y < std::min<int>(p.height, static_cast<int>(r.y + r.height)); y += step)
        for (int x = std::max(0, static_cast<int>(r.x)); x < std::min<int>(p.width, static_cast<int>(r.x + r.width)); x += step)
            f(pixelAt(p, x, y));
}

inline double fractionNear(const screen::Pixels& p, const UiRect& r, const Rgb& colour, int tolerance = 12)
{
    int all = 0, hits = 0;
    eachPixel(p, r, 2, [&](const Rgb& c) {
        ++all;
        hits += near(c, colour, tolerance) ? 1 : 0;
    });
    return all > 0 ? static_cast<double>(hits) / all : 0;
}

inline int distinctColours(const screen::Pixels& p, const UiRect& r)
{
    std::set<int> seen;
    eachPixel(p, r, 3, [&](const Rgb& c) { seen.insert((c.r / 8) << 10 | (c.g / 8) << 5 | (c.b / 8)); });
    return static_cast<int>(seen.size());
}

// Share of sampled pixels that differ clearly between two images of one size.
inline double changedFraction(const screen::Pixels& a, const screen::Pixels& b)
{
    int all = 0, changed = 0;
    for (std::size_t i = 0; i + 3 < a.rgba.size(); i += 4 * 7) {
        ++all;
        changed += near({a.rgba[i], a.rgba[i + 1], a.rgba[i + 2]}, {b.rgba[i], b.rgba[i + 1], b.rgba[i + 2]}, 6) ? 0 : 1;
    }
    return all > 0 ? static_cast<double>(changed) / all : 0;
}

class DrawnGame : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Mesa would keep a shader cache under the home folder.
        ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    }

    void start(const fs::path& content)
    {
        Log::get().setEcho(false);
        AppOptions options;
        options.headless = true;
        options.saveDir = dir_.path() / "saves";
        options.memoryMB = 4096;
        options.contentDir = content;
        session_ = std::make_unique<GameSession>(options);
        FrontEndOptions screen;
        screen.window = {kWidth, kHeight, false, true};
        screen.drawEveryFrame = false;
        session_->setFrontEnd(openFrontEnd(*session_, screen));
    }
    void TearDown() override
    {
        session_.reset();
        Log::get().setEcho(true);
    }

    static fs::path gameContent() { return fs::path(BUSWAY_SOURCE_DIR) / "content"; }
    static fs::path fixtureContent() { return fs::path(BUSWAY_SOURCE_DIR) / "tests/render/fixtures"; }

    // Runs a scenario on the session; its failure line, or "scenario passed".
    std::string play(const std::string& script)
    {
        std::ostringstream out;
        ScenarioContext context(*session_, out);
        if (Scenario::parse(script, ScenarioRegistry::withBuiltins()).run(context) == 0) return "scenario passed";
        return out.str();
    }

    screen::Pixels capture() { return session_->frontEnd()->capture(); }
    World& world() { return session_->world(); }

    // The screen rectangle the layout gives the object at this path.
    UiRect rectOf(const std::string& path)
    {
        const GameObject* o = world().findByPath(path).tryGet();
        EXPECT_NE(o, nullptr) << path;
        for (const screen::UiItem& item : screen::layoutCanvases(world(), kWidth, kHeight))
            if (item.object == o) return item.rect;
        ADD_FAILURE() << path << " is not laid out";
        return {};
    }

    TempDir dir_;
    std::unique_ptr<GameSession> session_;
};

// The way from a fresh save to the main menu with the profile chosen.
// The privacy screen opens behind an interstitial, which holds the game for its 5 s.
inline const char* kToMainMenu = R"(
until scene PrivacyPolicy 9
until active Privacy.PrivacyPanel 7
press Privacy.LoadGame
until scene MainMenu 7
until active MainMenu.ProfilePanel 0.1
press PlayerData.setprofilepic "image5"
press PlayerData.SetProfile
press PlayerData.SetCountry "image3"
tap PlayerData.savebutnflag
press PlayerData.SetCompany "image2"
tap PlayerData.SavebuttonCompany
wait 6
)";

}  // namespace bw::test
