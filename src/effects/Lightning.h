#pragma once
// A lightning flash at random times: dark for a while, the flash comes on,
// thunder follows on the object's audio source, and the flash goes off
// again shortly after. It runs from the moment the object is enabled until
// it is disabled; enabling it again starts over with a dark pause.
#include "platform/runtime/Script.h"

#include <string>

namespace bw {

class Lightning : public Script {
public:
    double offMin = 2;  // seconds of dark between flashes, drawn from [offMin, offMax]
    double offMax = 30;
    double onMin = 0.05;  // seconds the flash stays on once the thunder starts
    double onMax = 0.1;
    ObjRef lightning;           // the flash (a light or sky object) switched on and off
    List<std::string> Thunder;  // thunder clips; one is picked per flash

    void onEnable() override;
    void onDisable() override;

    static void bind(Binder<Lightning>& b);

private:
    Routine Flashes();
    void playThunder();
};

}  // namespace bw
