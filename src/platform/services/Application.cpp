// Opening links, quitting, the frame-rate request and the pause on losing the
// foreground.
#include "platform/services/Application.h"

#include "platform/services/ServiceLookup.h"

#ifdef __EMSCRIPTEN__
#include "platform/services/BrowserLink.h"
#else
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;
#endif

#include <cctype>

namespace bw {

namespace {

// Takes an unsigned char so that UTF-8 bytes from 0x80 up do not turn negative and count as
// control characters.
bool isControl(unsigned char c)
{
    return c < 0x20 || c == 0x7f;
}

// The link as it may be shown in one log line: control characters escaped.
std::string printable(std::string_view url)
{
    std::string out;
    for (const unsigned char c : url) {
        if (isControl(c))
            out += fmt::format("\\x{:02x}", c);
        else
            out += static_cast<char>(c);
    }
    return out;
}

std::string lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

#ifdef __EMSCRIPTEN__
// The web build starts no programs: the page opens the link.
void openWithDesktop(const std::string& url)
{
    openLinkInBrowser(url);
}
#else
// Hands the link to the desktop's opener as one argument; no shell parses it.
void openWithDesktop(const std::string& url)
{
    std::string program = "xdg-open";
    std::string link = url;
    char* argv[] = {program.data(), link.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    if (rc != 0) {
        log().errorf("Application: could not start xdg-open for '{}': {}", url, std::strerror(rc));
        return;
    }
    // Reap the opener when it ends so it does not linger as a zombie.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}
#endif

}  // namespace

std::string urlRefusal(std::string_view url)
{
    if (url.empty()) return "it is empty";
    for (const unsigned char c : url) {
        if (c == ' ') return "it contains a space";
        if (isControl(c)) return "it contains a control character";
    }
    const auto colon = url.find(':');
    if (colon == std::string_view::npos) return "it has no scheme (only http and https links are opened)";
    const std::string scheme = lower(url.substr(0, colon));
    if (scheme != "http" && scheme != "https")
        return "scheme '" + std::string(url.substr(0, colon)) + "' is not allowed (only http and https links are opened)";
    const std::string_view rest = url.substr(colon + 1);
    if (rest.substr(0, 2) != "//" || rest.size() == 2 || rest[2] == '/' || rest[2] == '?' || rest[2] == '#')
        return "it names no host";
    return {};
}

Application::Application(World& world, bool headless) : world_(world), headless_(headless) {}

bool Application::openURL(const std::string& url)
{
    const std::string why = urlRefusal(url);
    if (!why.empty()) {
        // The refused link may hold a newline, so it is escaped, as \x0a, to keep the log entry on
        // one line.
        log().errorf("Application: refusing to open URL '{}': {}", printable(url), why);
        return false;
    }
    log().infof("Opening URL: {}", url);
    openedUrls_.push_back(url);
    if (!headless_) openWithDesktop(url);
    return true;
}

void Application::setTargetFrameRate(int fps)
{
    // 60 and -1 are accepted; 0 and -5 are refused and the earlier rate stays.
    if (fps <= 0 && fps != -1) {
        log().errorf("Application: target frame rate {} is not valid; use a rate above 0 or -1 for the default", fps);
        return;
    }
    targetFrameRate_ = fps;
}

void Application::pause(bool paused)
{
    // The World holds the paused state, so no second copy here can drift from it.
    if (paused == world_.appPaused()) return;
    world_.sendAppPause(paused);
}

bool Application::isPaused() const
{
    return world_.appPaused();
}

Application& Script::application() const
{
    return requireService<Application>(world(), "Application");
}

}  // namespace bw
