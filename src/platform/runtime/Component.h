#pragma once
// Components: what an object carries. Scripts and engine pieces alike are
// components; the engine calls their lifecycle hooks in a stable order
// (creation order, which for a loaded scene is file order).
#include "platform/runtime/Handle.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <type_traits>

namespace bw {

class ComponentType;
class GameTime;
class TriggerShape;
class World;

enum Hook : std::uint32_t {
    HookCreate = 1u << 0,
    HookEnable = 1u << 1,
    HookStart = 1u << 2,
    HookUpdate = 1u << 3,
    HookFixedUpdate = 1u << 4,
    HookLateUpdate = 1u << 5,
    HookTriggerEnter = 1u << 6,
    HookTriggerStay = 1u << 7,
    HookTriggerExit = 1u << 8,
    HookDisable = 1u << 9,
    HookDestroy = 1u << 10,
    HookAppPause = 1u << 11,
};

const char* hookName(Hook hook);

namespace detail {
// A small number for each class that a lookup asks for (getComponent<T>,
// findObjectOfType<T>, system<S>), given out on first use: lookups keep
// their answers by it instead of casting again.
inline constexpr std::uint32_t kTypeTags = 128;
std::uint32_t nextTypeTag();
template <typename T>
std::uint32_t typeTag()
{
    static const std::uint32_t tag = nextTypeTag();
    return tag;
}
// Whether a component class is a T, by T's tag: 0 not known yet, 1 yes, 2 no.
using TypeAnswers = std::array<std::atomic<std::uint8_t>, kTypeTags>;
}  // namespace detail

class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    // Lifecycle hooks. Created runs once, when the object is first active in
    // the scene; started runs before the first frame the component is active.
    virtual void onCreate() {}
    virtual void onEnable() {}
    virtual void onStart() {}
    virtual void onUpdate() {}
    virtual void onFixedUpdate() {}
    virtual void onLateUpdate() {}
    virtual void onTriggerEnter(TriggerShape& other) {}
    virtual void onTriggerStay(TriggerShape& other) {}
    virtual void onTriggerExit(TriggerShape& other) {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onAppPause(bool paused) {}

    GameObject& gameObject() const
    {
        if (owner_ == nullptr) notAttached("an object");
        return *owner_;
    }
    ObjRef object() const { return object_; }
    World& world() const
    {
        if (world_ == nullptr) notAttached("a world");
        return *world_;
    }
    const ComponentType& type() const { return *type_; }
    const std::string& typeName() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Enabled and on an object that is active in the scene.
    bool isActiveAndEnabled() const;

    // Destroyed with its object; still listed until the world next compacts.
    bool destroyed() const { return destroyed_; }
    // onStart has run (or, without one, would have): its per-frame hooks run.
    bool started() const { return started_; }
    std::uint32_t hooks() const { return hooks_; }
    std::uint64_t order() const { return order_; }

    // dynamic_cast<T*>(this), the answer for its class worked out once.
    template <typename T>
    T* as();

protected:
    // The world's clock, reached without the world's definition (scripts read it every frame).
    GameTime& clock() const
    {
        if (clock_ == nullptr) notAttached("a world");
        return *clock_;
    }

private:
    friend class World;
    friend class GameObject;
    friend class HookList;
    // Throws MissingReference: "component is not attached to <what>".
    [[noreturn]] static void notAttached(const char* what);
    World* world_ = nullptr;
    GameTime* clock_ = nullptr;  // its world's time
    GameObject* owner_ = nullptr;  // the object owns this component, so this never dangles
    ObjRef object_;
    const ComponentType* type_ = nullptr;
    // Its class's answers to as<T>, when type_ is exactly its class.
    detail::TypeAnswers* answers_ = nullptr;
    std::uint32_t hooks_ = 0;
    std::uint64_t order_ = 0;
    bool enabled_ = true;
    bool created_ = false;  // onCreate has run
    bool live_ = false;     // onEnable ran without a matching onDisable
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyed_ = false;
    bool deferred_ = false;  // added inside an open batch
    std::uint8_t listed_ = 0;  // the per-frame hook lists it stands in, one bit each
};

template <typename T>
T* Component::as()
{
    if constexpr (std::is_same_v<T, Component>) {
        return this;
    } else {
        const std::uint32_t tag = detail::typeTag<T>();
        if (answers_ == nullptr || tag >= detail::kTypeTags) return dynamic_cast<T*>(this);
        std::atomic<std::uint8_t>& answer = (*answers_)[tag];
        std::uint8_t known = answer.load(std::memory_order_relaxed);
        if (known == 0) {
            known = dynamic_cast<T*>(this) != nullptr ? 1 : 2;
            answer.store(known, std::memory_order_relaxed);
        }
        if (known == 2) return nullptr;
        // A class derived from Component plainly: the cast is a fixed offset.
        if constexpr (requires(Component* c) { static_cast<T*>(c); })
            return static_cast<T*>(this);
        else
            return dynamic_cast<T*>(this);
    }
}

// Which hooks a class overrides, found from the member pointers' class.
template <typename T>
constexpr std::uint32_t hookMaskOf()
{
    static_assert(std::is_base_of_v<Component, T>);
    std::uint32_t m = 0;
#define BW_HOOK_BIT(fn, bit) \
    if constexpr (!std::is_same_v<decltype(&T::fn), decltype(&Component::fn)>) m |= bit;
    BW_HOOK_BIT(onCreate, HookCreate)
    BW_HOOK_BIT(onEnable, HookEnable)
    BW_HOOK_BIT(onStart, HookStart)
    BW_HOOK_BIT(onUpdate, HookUpdate)
    BW_HOOK_BIT(onFixedUpdate, HookFixedUpdate)
    BW_HOOK_BIT(onLateUpdate, HookLateUpdate)
    BW_HOOK_BIT(onTriggerEnter, HookTriggerEnter)
    BW_HOOK_BIT(onTriggerStay, HookTriggerStay)
    BW_HOOK_BIT(onTriggerExit, HookTriggerExit)
    BW_HOOK_BIT(onDisable, HookDisable)
    BW_HOOK_BIT(onDestroy, HookDestroy)
    BW_HOOK_BIT(onAppPause, HookAppPause)
#undef BW_HOOK_BIT
    return m;
}

}  // namespace bw
