// Registers the profile's and rewards' script classes for scene files.
#include "meta/RegisterMeta.h"

#include "meta/PlayerData.h"

namespace bw {

void registerMetaScripts()
{
    static const bool registered = [] {
        TypeRegistry::get().add<PlayerData>("PlayerData");
        return true;
    }();
    (void)registered;
}

}  // namespace bw
