// Installing the engine-wide services in a world and registering this module's
// component classes.
#include "platform/services/Services.h"

#include "platform/runtime/World.h"
#include "platform/services/Animator.h"
#include "platform/services/AudioSource.h"
#include "platform/services/Camera.h"
#include "platform/services/Light.h"
#include "platform/services/MeshRenderer.h"
#include "platform/services/SequencePlayer.h"

#include <stdexcept>

namespace bw {

void installServices(World& world, const ServiceOptions& options)
{
    if (world.system<Device>() != nullptr) throw std::logic_error("services are already installed in this world");
    world.addSystem<Device>(options.memoryMB, options.network);
    world.addSystem<Application>(world, options.headless);
    world.addSystem<Quality>();
    world.addSystem<RenderSettings>();
    world.addSystem<Audio>();
    world.addSystem<Assets>(options.contentDir);
}

void registerServiceTypes()
{
    // Once only: registering again would rebuild the binding tables, and
    // wired calls hold pointers into them.
    static const bool registered = [] {
        auto& r = TypeRegistry::get();
        r.add<Light>("Light");
        r.add<Camera>("Camera");
        r.add<MeshRenderer>("MeshRenderer");
        r.add<Animator>("Animator");
        r.add<SequencePlayer>("SequencePlayer");
        r.add<SequenceMotion>("SequenceMotion");
        r.add<AudioSource>("AudioSource");
        r.add<AudioListener>("AudioListener");
        return true;
    }();
    (void)registered;
}

}  // namespace bw
