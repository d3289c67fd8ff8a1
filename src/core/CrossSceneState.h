#pragma once
// The values that survive scene loads (besides the advertising manager,
// which keeps its own object alive). All are 0 at launch.
namespace bw {

struct CrossSceneState {
    // MainMenu.LevelNo: zero-based level of the mode being played. Set by the
    // menu's level buttons, raised by the level controllers' next level.
    static int LevelNo;
    // VehicleSelection._index: zero-based garage bus the city mode drives.
    static int _index;

    // Back to the launch values (each in-process run of the game starts here).
    static void reset();
};

}  // namespace bw
