#pragma once
// A test fixture's reach to the services of its world, spelt as a script
// reaches those of its own (device(), audio(), ...). The save store is
// PreferenceStore::of(world).
#include "platform/runtime/World.h"
#include "platform/services/Application.h"
#include "platform/services/Assets.h"
#include "platform/services/Audio.h"
#include "platform/services/Device.h"
#include "platform/services/Quality.h"
#include "platform/services/RenderSettings.h"
#include "platform/services/ServiceLookup.h"

namespace bw::test {

class WorldServices {
public:
    Application& application() { return requireService<Application>(servicesWorld(), "Application"); }
    Assets& assets() { return requireService<Assets>(servicesWorld(), "Assets"); }
    Audio& audio() { return requireService<Audio>(servicesWorld(), "Audio"); }
    Device& device() { return requireService<Device>(servicesWorld(), "Device"); }
    Quality& quality() { return requireService<Quality>(servicesWorld(), "Quality"); }
    RenderSettings& renderSettings() { return requireService<RenderSettings>(servicesWorld(), "RenderSettings"); }

protected:
    virtual ~WorldServices() = default;
    // The world the fixture's test runs in.
    virtual World& servicesWorld() = 0;
};

}  // namespace bw::test
