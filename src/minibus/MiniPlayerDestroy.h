#pragma once
// The seating volume at the mini bus's door: a walking passenger of the
// current level who reaches it is hidden and the next seated model of that
// level is shown inside the bus, from seat 1 upward.
//
// What the scene gives: Mini_GamePlay = the scene's MiniBusGamePlay
// (required); Count, expected 0. Walkers tagged "Mini_Bus_01" (level 0) to
// "Mini_Bus_05" (level 4) need a collider for the volume to see them.
#include "platform/runtime/Script.h"

namespace bw {

class MiniBusGamePlay;

class Mini_Player_Destroy : public Script {
public:
    CompRef<MiniBusGamePlay> Mini_GamePlay;
    int Count = 0;

    void onTriggerEnter(TriggerShape& other) override;

    static void bind(Binder<Mini_Player_Destroy>& b);
};

}  // namespace bw
