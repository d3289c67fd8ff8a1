// Registers the mini-bus scripts and fills the mini-bus offers' reward group.
#include "minibus/RegisterMiniBus.h"

#include "minibus/MiniBusGamePlay.h"
#include "minibus/MiniBusPlayer.h"
#include "minibus/MiniPlayerDestroy.h"

namespace bw {

void registerMiniBusScripts()
{
    // Once only: wired button calls point into the binding tables.
    static const bool registered = [] {
        auto& r = TypeRegistry::get();
        r.add<MiniBusGamePlay>("MiniBusGamePlay");
        r.add<Mini_Bus_Player>("Mini_Bus_Player");
        r.add<Mini_Player_Destroy>("Mini_Player_Destroy");
        return true;
    }();
    (void)registered;
    // Every time: a test may have emptied the dispatch table.
    Mini_Bus_Player::registerRewards();
}

}  // namespace bw
