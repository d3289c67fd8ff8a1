#pragma once
// The world: every scene object, the frame loop, game time, timed routines
// and delayed calls. A handle (ObjRef) names its world by the world's slot,
// so several worlds live side by side; everything else is reached through a
// world at hand. Script, the base of the game's scripts, is in Script.h,
// which needs no World: a file that calls the world's members includes this
// header itself.
//
// One frame, in order:
//   main-thread queue -> starts -> physics steps (fixed step 1/50 s of game
//   time: onFixedUpdate, then each system's fixedStep, where triggers fire)
//   -> starts -> onUpdate -> walkers -> systems' update -> routines -> delayed calls ->
//   onLateUpdate -> systems' lateUpdate -> end-of-frame routines ->
//   destroys -> systems' endOfFrame (scene loads happen here) -> frame-end
//   hooks (the save store commits the frame's writes here).
#include "platform/runtime/Binding.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/EngineSystem.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/GameTime.h"
#include "platform/runtime/Handle.h"
#include "platform/runtime/HookList.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Routine.h"
#include "platform/runtime/Script.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace bw {

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The live world in a handle's world slot (null for slot 0 or a free
    // slot). A slot is taken round-robin, so it is seldom reused soon.
    static World* inSlot(std::uint32_t slot) noexcept { return worlds_[slot]; }

    // ---- objects ----
    // Creates an object (active) under parent, or at the root.
    ObjRef createObject(std::string name, ObjRef parent = {});
    GameObject* tryGet(ObjRef ref) const noexcept
    {
        if (ref.index() >= slots_.size()) return nullptr;
        const Slot& s = slots_[ref.index()];
        return s.stamp == ref.stamp() ? s.object.get() : nullptr;
    }
    GameObject& get(ObjRef ref) const;
    // Destroys the object and its children at the end of this frame.
    void destroy(ObjRef ref);
    // Destroys now: onDisable and onDestroy run before this returns.
    void destroyImmediate(ObjRef ref);
    // Keeps the object's whole hierarchy across scene loads.
    void dontDestroyOnLoad(ObjRef ref);

    // Root objects in creation order.
    std::vector<ObjRef> roots() const;
    // Every live object, in creation order.
    std::vector<ObjRef> objects() const;
    std::size_t objectCount() const { return liveObjects_; }
    // Grows whenever what the lookups below can find may have changed: an
    // object created, destroyed, renamed, moved to another parent or (de)activated,
    // or a component added. Callers keep lookups while it stands still.
    std::uint64_t structureVersion() const { return structureVersion_; }
    void touchStructure() { ++structureVersion_; }
    // A slash path from a root ("Canvas/Menu/Play"), inactive objects included.
    ObjRef findByPath(std::string_view path) const;
    // The first object with this name, in creation order.
    ObjRef findByName(std::string_view name, bool includeInactive = true) const;
    // Components of a class in creation order.
    // The first is kept by T until structureVersion() moves.
    template <typename T>
    T* findObjectOfType(bool includeInactive = false) const
    {
        const std::uint32_t tag = detail::typeTag<T>();
        Found* found = tag < detail::kTypeTags ? &found_[includeInactive ? 1 : 0][tag] : nullptr;
        if (found != nullptr && found->version == structureVersion_)
            return found->component != nullptr ? found->component->template as<T>() : nullptr;
        T* first = nullptr;
        Component* firstComponent = nullptr;
        for (Component* c : components_)
            if (auto* t = c->template as<T>())
                if (!c->destroyed_ && (includeInactive || c->gameObject().activeInHierarchy())) {
                    first = t;
                    firstComponent = c;
                    break;
                }
        if (found != nullptr) *found = {structureVersion_, firstComponent};
        return first;
    }
    template <typename T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const
    {
        std::vector<T*> out;
        for (Component* c : components_)
            if (auto* t = c->template as<T>())
                if (!c->destroyed_ && (includeInactive || c->gameObject().activeInHierarchy())) out.push_back(t);
        return out;
    }
    // By registered class name: the first active one, else (includeInactive) the first at all.
    Component* findComponentByTypeName(std::string_view typeName, bool includeInactive = false) const;
    // Every component in creation order; skip destroyed() ones, which stay
    // listed until the next frame.
    const std::vector<Component*>& allComponents() const { return components_; }

    // ---- scene loading support ----
    // While a batch is open, components added are not created or enabled;
    // closing it runs onCreate and onEnable in the order they were added, as
    // a scene file's objects expect once all their fields are filled.
    void beginBatch();
    void endBatch();
    // Ends the scene that is left: every object not kept across loads is
    // destroyed now; routines and delayed calls die with their scripts.
    void unloadScene();

    // ---- the frame ----
    // One tick of realDt seconds of the device's clock: a frame, unless
    // frames are held.
    void step(double realDt);
    // While held() answers true, a tick runs no frame (no game or real time
    // for the scripts, no physics, routine, delayed call, posted task or
    // load): only the device's clock moves and the systems' heldTick runs.
    // A phone's game loop stands still like this behind a full-screen ad.
    void setFrameHold(std::function<bool()> held) { frameHold_ = std::move(held); }
    // Ticks so far that ran no frame.
    std::uint64_t heldTicks() const { return heldTicks_; }
    GameTime& time() { return time_; }
    const GameTime& time() const { return time_; }
    // App lost (true) or regained (false) the foreground: onAppPause on every active component.
    void sendAppPause(bool paused);
    bool appPaused() const { return appPaused_; }
    // Delivers a trigger event to every enabled component of object.
    void sendTrigger(GameObject& object, Hook phase, TriggerShape& other);

    // Runs fn after everything else of every frame, in the order added.
    void addFrameEndHook(std::function<void()> fn) { frameEndHooks_.push_back(std::move(fn)); }

    // Runs fn on the main thread at the start of the next frame. Safe from any thread.
    void post(std::function<void()> fn);

    // Runs fn, catching what escapes it: one error naming the component, its
    // object and what was called. Returns false when something was caught.
    bool guarded(const Component& component, std::string_view what, const std::function<void()>& fn);
    template <typename F>
    bool guard(const Component& component, std::string_view what, F&& fn);

    // ---- systems ----
    template <typename S, typename... A>
    S& addSystem(A&&... args)
    {
        auto s = std::make_unique<S>(std::forward<A>(args)...);
        S& ref = *s;
        systems_.push_back(std::move(s));
        // Listed for the hooks S overrides: an inherited hook does nothing.
        listIfOverridden<decltype(&S::fixedStep), decltype(&EngineSystem::fixedStep)>(hookedSystems_.fixedStep, ref);
        listIfOverridden<decltype(&S::scriptsUpdated), decltype(&EngineSystem::scriptsUpdated)>(
            hookedSystems_.scriptsUpdated, ref);
        listIfOverridden<decltype(&S::update), decltype(&EngineSystem::update)>(hookedSystems_.update, ref);
        listIfOverridden<decltype(&S::lateUpdate), decltype(&EngineSystem::lateUpdate)>(hookedSystems_.lateUpdate, ref);
        listIfOverridden<decltype(&S::endOfFrame), decltype(&EngineSystem::endOfFrame)>(hookedSystems_.endOfFrame, ref);
        listIfOverridden<decltype(&S::heldTick), decltype(&EngineSystem::heldTick)>(hookedSystems_.heldTick, ref);
        listIfOverridden<decltype(&S::objectDestroyed), decltype(&EngineSystem::objectDestroyed)>(
            hookedSystems_.objectDestroyed, ref);
        return ref;
    }
    // Systems are only ever added, so the first S found stays the first,
    // and one not found stays missing until another system is added.
    template <typename S>
    S* system() const
    {
        const std::uint32_t tag = detail::typeTag<S>();
        if (tag < detail::kTypeTags) {
            if (systemFound_[tag] != nullptr) return static_cast<S*>(systemFound_[tag]);
            if (systemMissing_[tag] == systems_.size() + 1) return nullptr;
        }
        for (const auto& s : systems_)
            if (auto* t = dynamic_cast<S*>(s.get())) {
                if (tag < detail::kTypeTags) systemFound_[tag] = t;
                return t;
            }
        if (tag < detail::kTypeTags) systemMissing_[tag] = systems_.size() + 1;
        return nullptr;
    }

    // ---- routines and delayed calls (used through Script) ----
    void startRoutine(Script& owner, std::string name, Routine routine);
    void stopRoutines(const Component& owner, std::string_view name);  // empty name: all
    bool isRoutineRunning(const Component& owner, std::string_view name) const;
    std::vector<std::string> routineNames(const Component& owner) const;
    std::size_t routineCount() const;
    void invoke(Script& owner, std::string name, double delay, double repeatRate, std::function<void()> fn);
    void cancelInvoke(const Component& owner, std::string_view name);  // empty name: all
    bool isInvoking(const Component& owner, std::string_view name) const;
    std::size_t invokeCount() const;

    // ---- internal, used by GameObject ----
    void attachComponent(GameObject& object, std::unique_ptr<Component> component, const ComponentType& type);
    void propagateActive(GameObject& object);
    void componentEnabledChanged(Component& component);

private:
    struct Slot {
        std::unique_ptr<GameObject> object;
        std::uint32_t stamp;  // the generation above the world's slot
    };
    struct RoutineEntry {
        Component* owner;
        std::string name;
        Routine routine;
        bool dead = false;
        bool running = false;
    };
    struct InvokeEntry {
        Component* owner;
        std::string name;
        double due;
        double repeatRate;  // <= 0: once
        std::function<void()> fn;
        bool dead = false;
    };

    void createAndEnable(Component& c);
    void enableComponent(Component& c);
    void disableComponent(Component& c);
    void runStarts();
    void callHookList(HookList& list, Hook hook);
    // The per-frame lists c stands in by its hooks.
    template <typename F>
    void forHookLists(const Component& c, F&& fn);
    void resumeRoutines(bool endOfFramePhase);
    bool resume(RoutineEntry& entry);
    void runInvokes();
    void processDestroys();
    void destroyNow(GameObject& object);
    void releaseObject(GameObject& object);
    void endScriptActivity(const Component& owner);
    void compact();
    bool compactDue() const { return componentsDirty_ || routinesEnded_ || invokesEnded_ || !graveyard_.empty(); }

    // Every live world by its slot; slot 0 stays empty.
    static inline World* worlds_[ObjRef::kWorldSlots] = {};
    std::uint32_t slot_ = 0;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> freeSlots_;
    std::size_t liveObjects_ = 0;
    std::uint64_t nextOrder_ = 1;
    std::uint64_t structureVersion_ = 0;

    std::vector<Component*> components_;  // creation order
    HookList updateList_{1}, fixedList_{2}, lateList_{4};
    std::vector<Component*> startQueue_;
    std::vector<ObjRef> destroyQueue_;
    std::vector<Component*> batch_;  // added while a batch is open
    int batchDepth_ = 0;
    bool componentsDirty_ = false;

    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    std::vector<std::unique_ptr<InvokeEntry>> invokes_;
    // Some routine or delayed call has ended since the last compaction.
    bool routinesEnded_ = false;
    bool invokesEnded_ = false;

    std::vector<std::unique_ptr<EngineSystem>> systems_;
    // Lookups' answers by the tag of the class asked for (see typeTag): the
    // first system of each class (as that class), and the first component
    // found by findObjectOfType (active only, or any), as of a structure version.
    mutable std::array<void*, detail::kTypeTags> systemFound_{};
    // For each S not found: the number of systems then, plus one (0: not looked for).
    mutable std::array<std::size_t, detail::kTypeTags> systemMissing_{};
    struct Found {
        std::uint64_t version = ~0ull;
        Component* component = nullptr;
    };
    mutable std::array<std::array<Found, detail::kTypeTags>, 2> found_{};
    // The systems that override each hook, in the order they were added
    // (a member of S that is EngineSystem's own has the base's type).
    struct HookedSystems {
        std::vector<EngineSystem*> fixedStep, scriptsUpdated, update, lateUpdate, endOfFrame, heldTick, objectDestroyed;
    } hookedSystems_;
    template <typename Own, typename Base>
    static void listIfOverridden(std::vector<EngineSystem*>& list, EngineSystem& system)
    {
        if constexpr (!std::is_same_v<Own, Base>) list.push_back(&system);
    }
    std::vector<std::function<void()>> frameEndHooks_;
    std::function<bool()> frameHold_;
    std::uint64_t heldTicks_ = 0;
    std::vector<std::unique_ptr<GameObject>> graveyard_;  // destroyed, freed at the next compaction

    std::mutex postMutex_;
    std::vector<std::function<void()>> posted_;

    GameTime time_;
    bool appPaused_ = false;
};

template <typename F>
bool World::guard(const Component& component, std::string_view what, F&& fn)
{
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        Log::get().errorf("{} on '{}': {} threw: {}", component.typeName(), component.gameObject().path(), what,
                          e.what());
    } catch (...) {
        Log::get().errorf("{} on '{}': {} threw an unknown exception", component.typeName(),
                          component.gameObject().path(), what);
    }
    return false;
}

}  // namespace bw
