// A scene file of any bytes, parsed and loaded with every class the game's
// scenes may name: a refusal is a SceneError, never a crash or a hang.
#include "app/GameSession.h"
#include "platform/runtime/World.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/SceneLoader.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = [] {
        bw::Log::get().setEcho(false);
        bw::registerGameTypes();
        return true;
    }();
    (void)ready;
    bw::Log::get().clear();
    bw::World world;
    try {
        const std::string_view text(reinterpret_cast<const char*>(data), size);
        bw::instantiateScene(world, bw::SceneFile::parse(text, "fuzz.json"));
    } catch (const bw::SceneError&) {
    }
    for (const bw::ObjRef root : world.roots()) world.destroyImmediate(root);
    return 0;
}
