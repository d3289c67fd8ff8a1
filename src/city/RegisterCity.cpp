// Registers the city-bus script classes for scene files.
#include "city/RegisterCity.h"

#include "city/GamePlay.h"
#include "city/Player.h"
#include "city/QualityScript.h"
#include "city/SceneTriggers.h"

namespace bw {

void registerCityScripts()
{
    // Once only: wired button calls point into the binding tables.
    static const bool registered = [] {
        auto& r = TypeRegistry::get();
        r.add<GamePlay>("GamePlay");
        r.add<Player>("Player");
        r.add<characterdestroy>("characterdestroy");
        r.add<Bus02characterdestroy>("Bus02characterdestroy");
        r.add<ParkingPoint>("ParkingPoint");
        r.add<TrafficStop>("TrafficStop");
        r.add<PoliceLIght>("PoliceLIght");
        r.add<QualityScript>("QualityScript");
        return true;
    }();
    (void)registered;
}

}  // namespace bw
