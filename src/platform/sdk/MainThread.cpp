// Handing SDK callbacks to the main thread: the queueing half.
#include "platform/sdk/MainThread.h"

#include "platform/runtime/World.h"

namespace bw {

void postToMainThread(World& world, std::function<void()> task)
{
    world.post(std::move(task));
}

}  // namespace bw
