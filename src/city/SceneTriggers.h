#pragma once
// Small scripts of the city scene that react on their own: the boarding
// volumes at the bus doors, the parking bays, the traffic sensors and the
// police light.
//
// What the scene gives:
//   characterdestroy       on a trigger volume at bus 0's door; gameplay = the scene's
//                          GamePlay (required). Fills Bus_Sitting1..Bus_Sitting5 by level.
//   Bus02characterdestroy  on a trigger volume at bus 1's door; Bus02Ref = the GamePlay
//                          (required). Fills SitPersonsBus02.
//   Both seat walkers tagged "Peoples_in_Bus" (level 0), "Peoples_in_Bus_2" .. "_5"
//   (levels 1..4); walkers need a collider so the volume sees them.
//   ParkingPoint           on a trigger volume with an Animator (bools "Inside", "Outside");
//                          reacts to the bus (its collider's object tagged "Player").
//   TrafficStop            on a trigger volume of a traffic vehicle with a Rigidbody;
//                          reacts to objects tagged "Player" or "Trailer".
//   PoliceLIght            RedLight, BlueLight: the two lamp objects (required);
//                          WithTime: seconds each lamp stays lit (0.2 by default).
#include "platform/runtime/Script.h"

namespace bw {

class GamePlay;

class characterdestroy : public Script {
public:
    CompRef<GamePlay> gameplay;
    int count = 0;  // passengers seated so far

    void onTriggerEnter(TriggerShape& other) override;
    static void bind(Binder<characterdestroy>& b);
};

class Bus02characterdestroy : public Script {
public:
    CompRef<GamePlay> Bus02Ref;
    int count1 = 0;  // passengers seated so far

    void onTriggerEnter(TriggerShape& other) override;
    static void bind(Binder<Bus02characterdestroy>& b);
};

class ParkingPoint : public Script {
public:
    void onTriggerStay(TriggerShape& other) override;
    void onTriggerExit(TriggerShape& other) override;
    static void bind(Binder<ParkingPoint>& b);
};

class TrafficStop : public Script {
public:
    void onTriggerEnter(TriggerShape& other) override;
    void onTriggerExit(TriggerShape& other) override;
    static void bind(Binder<TrafficStop>& b);
};

class PoliceLIght : public Script {
public:
    ObjRef RedLight;
    ObjRef BlueLight;
    double WithTime = 0.2;

    void onStart() override;
    static void bind(Binder<PoliceLIght>& b);

private:
    Routine Blink();
};

// The boarding tag of a city level: "Peoples_in_Bus" for level 0, then "_2" to "_5".
const char* boardingTag(int levelNo);

}  // namespace bw
