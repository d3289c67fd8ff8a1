#pragma once
// The application as the game sees it: opening links, quitting, the frame
// rate it asks for, and pausing when it loses the foreground.
#include "platform/runtime/EngineSystem.h"

#include <string>
#include <string_view>
#include <vector>

namespace bw {

class Application : public EngineSystem {
public:
    // Headless, nothing leaves the process: opened links are only recorded.
    Application(World& world, bool headless);

    // Opens an http or https link in the user's browser. Anything else, or a
    // link with spaces or control characters, is refused with one error line.
    // Returns whether the link was accepted.
    bool openURL(const std::string& url);
    const std::vector<std::string>& openedUrls() const { return openedUrls_; }

    void quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // Frames per second asked for; -1 is the platform's default.
    int targetFrameRate() const { return targetFrameRate_; }
    void setTargetFrameRate(int fps);  // above 0 or -1

    // The app lost (true) or regained (false) the foreground. Scripts hear
    // of it (onAppPause) only when the state changes.
    void pause(bool paused);
    bool isPaused() const;

    bool headless() const { return headless_; }

private:
    World& world_;
    const bool headless_;
    std::vector<std::string> openedUrls_;
    bool quitRequested_ = false;
    int targetFrameRate_ = -1;
};


// Why a link may not be opened, or empty when it may (http and https only).
std::string urlRefusal(std::string_view url);

}  // namespace bw
