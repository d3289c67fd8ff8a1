#pragma once
// Lighter rendering for the city scene on devices of 4095 MB or less: no
// fog, a shadowless sun and a shorter view distance for the driving camera.
//
// What the scene gives: QualityRef = the scene's GamePlay (required), whose
// Directional_Light and the Camera among Camera_Rig's children it adjusts.
#include "platform/runtime/Script.h"

namespace bw {

class GamePlay;

class QualityScript : public Script {
public:
    CompRef<GamePlay> QualityRef;

    void onCreate() override;
    static void bind(Binder<QualityScript>& b);
};

}  // namespace bw
