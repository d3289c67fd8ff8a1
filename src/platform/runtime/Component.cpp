// Components: the hooks a class overrides, and enabling and disabling.
#include "platform/runtime/Component.h"

#include "platform/runtime/World.h"

namespace bw {

// Turns hook bits into method names, numbers the classes that as<T> asks about, and holds each
// component's own enabled flag, passing changes of it on to the world.
const char* hookName(Hook hook)
{
    switch (hook) {
    case HookCreate: return "onCreate";
    case HookEnable: return "onEnable";
    case HookStart: return "onStart";
    case HookUpdate: return "onUpdate";
    case HookFixedUpdate: return "onFixedUpdate";
    case HookLateUpdate: return "onLateUpdate";
    case HookTriggerEnter: return "onTriggerEnter";
    case HookTriggerStay: return "onTriggerStay";
    case HookTriggerExit: return "onTriggerExit";
    case HookDisable: return "onDisable";
    case HookDestroy: return "onDestroy";
    case HookAppPause: return "onAppPause";
    }
    return "hook";
}

// Relaxed order is enough, because only the uniqueness of a number matters. Counting does not stop
// at kTypeTags: from 128 on, as<T> falls back to dynamic_cast.
std::uint32_t detail::nextTypeTag()
{
    static std::atomic<std::uint32_t> next{0};
    return next.fetch_add(1, std::memory_order_relaxed);
}

void Component::notAttached(const char* what)
{
    throw MissingReference(std::string("component is not attached to ") + what);
}

const std::string& Component::typeName() const
{
    static const std::string unknown = "Component";
    return type_ != nullptr ? type_->name : unknown;
}

bool Component::isActiveAndEnabled() const
{
    return enabled_ && !destroyed_ && owner_ != nullptr && owner_->activeInHierarchy();
}

void Component::setEnabled(bool enabled)
{
    // Setting the value it already has tells the world nothing. Otherwise the flag is written
    // first, so the world sees the new state when called.
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (world_ != nullptr) world_->componentEnabledChanged(*this);
}

}  // namespace bw
