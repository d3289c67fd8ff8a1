#pragma once
// What the program knows of a screen without opening one: the window it
// asks for, the pixels it reads back, the error when none can be made, and
// whether a display server is there at all. Reading these needs no SDL or
// GL, so headless runs use them without loading the window's libraries.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace bw::screen {

// The window or its GL context could not be made; the message says why.
class RenderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct WindowOptions {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool offscreen = false;  // draw without showing a window
    std::string title = "Busway";
};

// An RGBA image, rows from the top.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// Whether a display server is reachable through the environment.
bool displayAvailable();

}  // namespace bw::screen
