#pragma once
// The first scene's start-up: graphics by device memory, then the launch
// waits with their advertisements, then the privacy screen (first launch)
// or the main menu.
#include "platform/runtime/Script.h"

namespace bw {

class Splash : public Script {
public:
    void onStart() override;

    // Quality level, target frame rate and vertical sync for a device of
    // memoryMB megabytes.
    void applyGraphics(int memoryMB) const;

private:
    Routine LoadMainMenu();
    Routine Splash_Scene();
};

}  // namespace bw
