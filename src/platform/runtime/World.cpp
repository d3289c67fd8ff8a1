// The world: objects and their slots, components and their activation,
// destruction, and the frame loop. Routines and delayed calls are scheduled
// in Scheduler.cpp.
#include "platform/runtime/World.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace bw {

namespace {
// Keeps objects in reusable slots whose stamps tell successive occupants apart, and drives their
// components through the phases of step. Attaching, enabling and activating feed the hook lists
// and the start queue, which step walks in a fixed order. Destruction has two stages: destroyNow
// runs the hooks and moves the object to the graveyard, and compact later drops the raw pointers
// to its components and frees it. Hooks may therefore create, disable or destroy things in the
// middle of a walk, as long as compact runs outside such walks.
template <typename T>
void eraseIf(std::vector<T>& v, auto pred)
{
    v.erase(std::remove_if(v.begin(), v.end(), pred), v.end());
}

// Generation 1 in a slot's stamp, above the world's slot.
constexpr std::uint32_t kFirstGeneration = 1u << ObjRef::kWorldBits;

// Guards the world slots' table while a world takes or leaves its slot.
std::mutex worldSlotsMutex;
// Read and written under worldSlotsMutex.
std::uint32_t lastWorldSlot = 0;
}  // namespace

World::World()
{
    std::lock_guard lock(worldSlotsMutex);
    for (std::uint32_t n = 1; n < ObjRef::kWorldSlots; ++n) {
        // Starts after the slot given last and wraps round, so a world made right after another
        // ended gets a different slot. After slot 3, slot 4 is tried first. Slot 0 is passed over.
        const std::uint32_t s = (lastWorldSlot + n) % ObjRef::kWorldSlots;
        if (s != 0 && worlds_[s] == nullptr) {
            slot_ = lastWorldSlot = s;
            worlds_[s] = this;
            return;
        }
    }
    throw std::length_error("more than " + std::to_string(ObjRef::kWorldSlots - 1) + " worlds at once");
}

World::~World()
{
    // Routine frames first (their locals may name objects), then the
    // objects, then the systems their components may still call.
    routines_.clear();
    invokes_.clear();
    // Goes past destroyNow, which is what sends onDisable and onDestroy, so those hooks do not run
    // when a world ends.
    for (auto& s : slots_) s.object.reset();
    graveyard_.clear();
    // These lists hold plain pointers to the systems, so they are emptied before the systems go.
    hookedSystems_ = {};
    systems_.clear();
    // The slot is given up last, so the world stays registered while the destructors above run.
    std::lock_guard lock(worldSlotsMutex);
    worlds_[slot_] = nullptr;
}

// ---- objects ---------------------------------------------------------------

ObjRef World::createObject(std::string name, ObjRef parent)
{
    std::uint32_t index;
    if (!freeSlots_.empty()) {
        // The slot's stamp was already raised when its last object was released, so the new
        // object's reference differs from the old one.
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.push_back({nullptr, kFirstGeneration | slot_});
    }
    // Taken after the push_back above, which may move the slots.
    Slot& slot = slots_[index];
    ObjRef ref(index, slot.stamp);
    slot.object.reset(new GameObject(*this, ref, std::move(name)));
    GameObject& o = *slot.object;
    // Objects and components share this counter. It gives creation order, which slot numbers
    // cannot, since slots are reused.
    o.order_ = nextOrder_++;
    ++liveObjects_;
    ++structureVersion_;
    // A null or destroyed parent makes the new object a root.
    GameObject* p = parent.tryGet();
    if (p != nullptr) {
        o.parent_ = parent;
        p->children_.push_back(ref);
    }
    // Set directly rather than through propagateActive: there are no components or children to
    // tell yet.
    o.activeInHierarchy_ = o.activeSelf_ && (p == nullptr || p->activeInHierarchy_);
    return ref;
}

GameObject& World::get(ObjRef ref) const
{
    GameObject* o = tryGet(ref);
    if (o == nullptr)
        throw MissingReference(ref.isNull() ? "reference to an object that was never assigned"
                                            : "reference to an object that has been destroyed");
    return *o;
}

void World::destroy(ObjRef ref)
{
    // Only queues the object; its hooks run when step processes the queue late in the frame.
    // destroyPending_ makes repeated calls harmless.
    GameObject* o = tryGet(ref);
    if (o == nullptr || o->destroyPending_) return;
    o->destroyPending_ = true;
    destroyQueue_.push_back(ref);
}

void World::destroyImmediate(ObjRef ref)
{
    // Runs the hooks inside this call, yet the object's memory lasts until the next compaction.
    if (GameObject* o = tryGet(ref)) destroyNow(*o);
}

void World::dontDestroyOnLoad(ObjRef ref)
{
    get(get(ref).root()).survivor_ = true;
}

std::vector<ObjRef> World::objects() const
{
    std::vector<const GameObject*> all;
    for (const auto& s : slots_)
        if (s.object) all.push_back(s.object.get());
    // Slots follow reuse, not age, so the list is sorted by creation.
    std::sort(all.begin(), all.end(), [](const GameObject* a, const GameObject* b) { return a->order_ < b->order_; });
    std::vector<ObjRef> out;
    out.reserve(all.size());
    for (const auto* o : all) out.push_back(o->self_);
    return out;
}

std::vector<ObjRef> World::roots() const
{
    // Only the roots are sorted: path lookups run every frame in scenarios.
    std::vector<const GameObject*> found;
    for (const auto& s : slots_)
        if (s.object && s.object->parent_.isNull()) found.push_back(s.object.get());
    std::sort(found.begin(), found.end(), [](const GameObject* a, const GameObject* b) { return a->order_ < b->order_; });
    std::vector<ObjRef> out;
    out.reserve(found.size());
    for (const auto* o : found) out.push_back(o->self_);
    return out;
}

ObjRef World::findByPath(std::string_view path) const
{
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    auto slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    // For /Canvas/Menu/Play, first is Canvas and rest is Menu/Play.
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (ObjRef r : roots()) {
        GameObject& o = get(r);
        if (o.name() != first) continue;
        // When the rest is not found under this root, the search goes on, as a later root may have
        // the same name.
        ObjRef found = rest.empty() ? r : o.findChild(rest);
        if (!found.isNull()) return found;
    }
    return {};
}

ObjRef World::findByName(std::string_view name, bool includeInactive) const
{
    // Oldest first, so among objects of the same name the earliest created one wins.
    for (ObjRef r : objects()) {
        const GameObject& o = get(r);
        if (o.name() == name && (includeInactive || o.activeInHierarchy())) return r;
    }
    return {};
}

Component* World::findComponentByTypeName(std::string_view typeName, bool includeInactive) const
{
    // The first inactive match is kept as a fallback; an active one found later still wins. Active
    // refers to the object, not to the component's enabled flag.
    Component* inactive = nullptr;
    for (Component* c : components_) {
        if (c->destroyed_ || c->typeName() != typeName) continue;
        if (c->owner_->activeInHierarchy()) return c;
        if (inactive == nullptr) inactive = c;
    }
    return includeInactive ? inactive : nullptr;
}

// ---- components and activation --------------------------------------------

void World::attachComponent(GameObject& object, std::unique_ptr<Component> component, const ComponentType& type)
{
    Component& c = *component;
    c.world_ = this;
    c.clock_ = &time_;
    c.owner_ = &object;
    c.object_ = object.self_;
    c.type_ = &type;
    // The answers of its type hold for it only when that type is its very class.
    c.answers_ = type.type == std::type_index(typeid(c)) ? &type.answers : nullptr;
    c.hooks_ = type.hooks;
    c.order_ = nextOrder_++;
    ++structureVersion_;
    object.components_.push_back(std::move(component));
    // A second, non-owning list across all objects. The component is a separate allocation, so the
    // pointer holds while the object's own vector grows.
    components_.push_back(&c);
    // In a batch, onCreate and onEnable wait for endBatch, so they can see the whole batch built.
    // On an inactive object they wait until propagateActive turns it on.
    if (batchDepth_ > 0) {
        c.deferred_ = true;
        batch_.push_back(&c);
    } else if (object.activeInHierarchy_) {
        createAndEnable(c);
    }
}

void World::createAndEnable(Component& c)
{
    if (c.destroyed_ || c.deferred_) return;
    if (!c.created_) {
        // Set before the hook, so activation from within onCreate cannot run it twice. A disabled
        // component still gets its onCreate.
        c.created_ = true;
        if (c.hooks_ & HookCreate) guard(c, "onCreate", [&] { c.onCreate(); });
    }
    // Tested after onCreate, which may have disabled, deactivated or destroyed the component.
    if (c.enabled_ && c.owner_->activeInHierarchy_ && !c.destroyed_) enableComponent(c);
}

template <typename F>
void World::forHookLists(const Component& c, F&& fn)
{
    // Enabling and disabling both choose their lists here, so the two cannot drift apart.
    if (c.hooks_ & HookUpdate) fn(updateList_);
    if (c.hooks_ & HookFixedUpdate) fn(fixedList_);
    if (c.hooks_ & HookLateUpdate) fn(lateList_);
}

void World::enableComponent(Component& c)
{
    if (c.live_) return;
    // Set before onEnable, so that a hook which disables its own component goes through
    // disableComponent properly.
    c.live_ = true;
    forHookLists(c, [&](HookList& list) { list.add(c); });
    // startQueued_ prevents a second queue entry when a component is switched off and on before
    // its start. onStart follows later, from runStarts.
    if (!c.started_ && !c.startQueued_) {
        c.startQueued_ = true;
        startQueue_.push_back(&c);
    }
    if (c.hooks_ & HookEnable) guard(c, "onEnable", [&] { c.onEnable(); });
}

void World::disableComponent(Component& c)
{
    if (!c.live_) return;
    // An entry in the start queue is left there; runStarts passes over components that are not
    // live.
    c.live_ = false;
    forHookLists(c, [](HookList& list) { list.dropped(); });
    if (c.hooks_ & HookDisable) guard(c, "onDisable", [&] { c.onDisable(); });
}

void World::componentEnabledChanged(Component& c)
{
    // On an inactive object the new flag takes effect when the object is activated, since
    // createAndEnable reads it then.
    if (c.destroyed_ || c.deferred_ || !c.owner_->activeInHierarchy_) return;
    if (c.enabled_)
        createAndEnable(c);
    else
        disableComponent(c);
}

void World::propagateActive(GameObject& o)
{
    GameObject* p = o.parent_.tryGet();
    bool now = o.activeSelf_ && (p == nullptr || p->activeInHierarchy_);
    // Children depend only on this result, so an unchanged one ends the walk: switching on an
    // object under an inactive parent stops here.
    if (now == o.activeInHierarchy_) return;
    o.activeInHierarchy_ = now;
    ++structureVersion_;
    if (!o.dying_) {
        // Index loops: a hook may add components to this object.
        for (std::size_t i = 0; i < o.components_.size(); ++i) {
            Component& c = *o.components_[i];
            // The nested call has already brought the components to the newer state; going on
            // would apply the old one.
            if (o.activeInHierarchy_ != now) break;  // a hook flipped it back
            if (now) {
                createAndEnable(c);
            } else {
                disableComponent(c);
                // Deactivating the object ends its routines, while delayed calls stay scheduled.
                stopRoutines(c, {});
            }
        }
    }
    // Copied, since hooks may change the children; each reference is looked up again in case its
    // object is gone.
    std::vector<ObjRef> kids = o.children_;
    for (ObjRef k : kids)
        if (GameObject* child = k.tryGet()) propagateActive(*child);
}

void World::beginBatch()
{
    ++batchDepth_;
}

void World::endBatch()
{
    if (batchDepth_ == 0) throw std::logic_error("endBatch without beginBatch");
    // Batches nest, and the outermost end does the work.
    if (--batchDepth_ > 0) return;
    std::vector<Component*> batch;
    // Swapped out, so a batch begun by one of the hooks below collects into an empty list.
    batch.swap(batch_);
    // Cleared for the whole batch before any hook runs, because createAndEnable ignores deferred
    // components and a hook may activate another member.
    for (Component* c : batch) c->deferred_ = false;
    // Destroyed components stay in memory until the next compaction, so the
    // pointers are safe to test here.
    for (Component* c : batch)
        if (!c->destroyed_ && c->owner_->activeInHierarchy_) createAndEnable(*c);
}

// ---- destruction ------------------------------------------------------------

void World::destroyNow(GameObject& o)
{
    // A hook may ask for the destruction of an object already being destroyed; that request ends
    // here.
    if (o.dying_) return;
    o.dying_ = true;
    for (auto& c : o.components_) disableComponent(*c);
    std::vector<ObjRef> kids = o.children_;
    // The order is own onDisable, then the children completely, then own onDestroy.
    for (ObjRef k : kids)
        if (GameObject* child = k.tryGet()) destroyNow(*child);
    for (auto& c : o.components_) {
        // A component whose object was never active got no onCreate, so it gets no onDestroy.
        if (c->created_ && (c->hooks_ & HookDestroy)) guard(*c, "onDestroy", [&] { c->onDestroy(); });
        // Comes after onDestroy, so routines and delayed calls started there are ended too.
        endScriptActivity(*c);
    }
    // Systems are told while the object still sits in its slot; the release follows.
    for (EngineSystem* s : hookedSystems_.objectDestroyed) s->objectDestroyed(o);
    releaseObject(o);
}

void World::releaseObject(GameObject& o)
{
    for (auto& c : o.components_) c->destroyed_ = true;
    componentsDirty_ = true;
    ++structureVersion_;
    if (GameObject* p = o.parent_.tryGet()) std::erase(p->children_, o.self_);
    Slot& slot = slots_[o.self_.index()];
    // Kept alive rather than deleted, as one of its own methods may be further up the call stack.
    graveyard_.push_back(std::move(slot.object));
    // Raises the generation and leaves the world bits alone, so references to the old object carry
    // an outdated stamp.
    slot.stamp += kFirstGeneration;
    if (slot.stamp < kFirstGeneration) slot.stamp += kFirstGeneration;  // wrapped: generation 0 is never used
    freeSlots_.push_back(o.self_.index());
    --liveObjects_;
}

void World::processDestroys()
{
    // Repeats until nothing is queued, since an onDestroy may queue more objects.
    while (!destroyQueue_.empty()) {
        std::vector<ObjRef> queue;
        queue.swap(destroyQueue_);
        // An object already destroyed along with its parent is skipped.
        for (ObjRef r : queue)
            if (GameObject* o = r.tryGet()) destroyNow(*o);
    }
}

void World::unloadScene()
{
    // Works on a snapshot, so a root destroyed by another root's hooks is looked up and skipped.
    // Testing roots is enough, because dontDestroyOnLoad marks the root.
    for (ObjRef r : roots()) {
        GameObject* o = r.tryGet();
        if (o != nullptr && !o->survivor_) destroyNow(*o);
    }
}

void World::endScriptActivity(const Component& owner)
{
    stopRoutines(owner, {});
    cancelInvoke(owner, {});
}

void World::compact()
{
    // The pointers to destroyed components must leave these lists before the graveyard, which owns
    // them, is cleared at the end.
    if (componentsDirty_) {
        auto dead = [](Component* c) { return c->destroyed_; };
        eraseIf(components_, dead);
        for (HookList* list : {&updateList_, &fixedList_, &lateList_}) list->refresh();
        eraseIf(startQueue_, dead);
        eraseIf(batch_, dead);
        componentsDirty_ = false;
    }
    if (routinesEnded_) {
        eraseIf(routines_, [](const auto& r) { return r->dead && !r->running; });
        // A routine that was stopped while running stays listed, so the flag stays up and a later
        // compaction removes it.
        routinesEnded_ = std::any_of(routines_.begin(), routines_.end(), [](const auto& r) { return r->dead; });
    }
    if (invokesEnded_) {
        eraseIf(invokes_, [](const auto& e) { return e->dead; });
        invokesEnded_ = false;
    }
    graveyard_.clear();
}

// ---- the frame ----------------------------------------------------------------

void World::post(std::function<void()> fn)
{
    // The lock covers only the push, as step swaps the list out under the same mutex.
    std::lock_guard lock(postMutex_);
    posted_.push_back(std::move(fn));
}

bool World::guarded(const Component& component, std::string_view what, const std::function<void()>& fn)
{
    return guard(component, what, fn);
}

void World::runStarts()
{
    // The size is read anew each time, so components enabled by an onStart are started in the same
    // pass.
    for (std::size_t i = 0; i < startQueue_.size(); ++i) {
        Component* c = startQueue_[i];
        // Cleared even when the component is skipped, so one that is disabled now can queue again
        // when next enabled.
        c->startQueued_ = false;
        if (c->destroyed_ || c->started_ || !c->live_) continue;
        c->started_ = true;
        if (c->hooks_ & HookStart) guard(*c, "onStart", [&] { c->onStart(); });
    }
    startQueue_.clear();
}

void World::callHookList(HookList& list, Hook hook)
{
    // Components added by a hook during the walk wait for the next one.
    const std::uint64_t limit = nextOrder_;
    switch (hook) {
    case HookUpdate: list.walk(limit, [&](Component& c) { guard(c, "onUpdate", [&c] { c.onUpdate(); }); }); break;
    case HookFixedUpdate:
        list.walk(limit, [&](Component& c) { guard(c, "onFixedUpdate", [&c] { c.onFixedUpdate(); }); });
        break;
    case HookLateUpdate: list.walk(limit, [&](Component& c) { guard(c, "onLateUpdate", [&c] { c.onLateUpdate(); }); }); break;
    default: break;
    }
}

void World::step(double realDt)
{
    GameTime& t = time_;
    t.deviceTime_ += realDt;
    // On a held tick the device time alone moves on: no scripts, routines, delayed calls or
    // destroys run.
    if (frameHold_ && frameHold_()) {
        ++heldTicks_;
        for (std::size_t i = 0; i < hookedSystems_.heldTick.size(); ++i) hookedSystems_.heldTick[i]->heldTick();
        return;
    }
    // Most frames have nothing to start, resume, call, destroy or sweep: the
    // checks are made here so such a frame pays for no call.
    if (compactDue()) compact();
    // Raised before any script runs, so a routine that suspended last frame meets the test for an
    // earlier frame.
    ++t.frame_;
    t.unscaledDeltaTime_ = realDt;
    t.realtime_ += realDt;
    // The cap applies before the scale: a frame of 0.5 s with a maximum of 0.1 and a scale of 2
    // gives 0.2. Real time above is not capped.
    t.deltaTime_ = std::min(realDt, t.maximumDeltaTime_) * t.timeScale_;
    t.time_ += t.deltaTime_;

    std::vector<std::function<void()>> posted;
    {
        std::lock_guard lock(postMutex_);
        // Swapped out so the tasks run without the lock; a task that posts another does not
        // deadlock, and the new one waits for the next frame.
        posted.swap(posted_);
    }
    for (auto& fn : posted) {
        try {
            fn();
        } catch (const std::exception& e) {
            Log::get().errorf("main-thread task threw: {}", e.what());
        }
    }

    if (!startQueue_.empty()) runStarts();
    t.fixedAccumulator_ += t.deltaTime_;
    // Game time is spent in fixed steps: with a step of 0.02 and 0.05 gathered, two steps run and
    // 0.01 carries over. A frame may run none.
    while (t.fixedAccumulator_ >= t.fixedDeltaTime_ - GameTime::kEpsilon) {
        t.fixedAccumulator_ -= t.fixedDeltaTime_;
        t.fixedTime_ += t.fixedDeltaTime_;
        t.inFixedStep_ = true;
        callHookList(fixedList_, HookFixedUpdate);
        for (std::size_t i = 0; i < hookedSystems_.fixedStep.size(); ++i) hookedSystems_.fixedStep[i]->fixedStep(t.fixedDeltaTime_);
        t.inFixedStep_ = false;
    }
    // Starts what the fixed steps enabled, so those components get onStart before their first
    // onUpdate.
    if (!startQueue_.empty()) runStarts();
    callHookList(updateList_, HookUpdate);
    for (std::size_t i = 0; i < hookedSystems_.scriptsUpdated.size(); ++i)
        hookedSystems_.scriptsUpdated[i]->scriptsUpdated(t.deltaTime_);
    for (std::size_t i = 0; i < hookedSystems_.update.size(); ++i) hookedSystems_.update[i]->update(t.deltaTime_);
    // Sits between update and late update, so onLateUpdate sees what routines and delayed calls
    // changed this frame.
    if (!routines_.empty()) resumeRoutines(false);
    if (!invokes_.empty()) runInvokes();
    callHookList(lateList_, HookLateUpdate);
    for (std::size_t i = 0; i < hookedSystems_.lateUpdate.size(); ++i) hookedSystems_.lateUpdate[i]->lateUpdate(t.deltaTime_);
    if (!routines_.empty()) resumeRoutines(true);
    if (!destroyQueue_.empty()) processDestroys();
    for (std::size_t i = 0; i < hookedSystems_.endOfFrame.size(); ++i) hookedSystems_.endOfFrame[i]->endOfFrame();
    // Repeated for objects that the endOfFrame calls queued.
    if (!destroyQueue_.empty()) processDestroys();
    if (compactDue()) compact();
    for (const auto& hook : frameEndHooks_) hook();
}

void World::sendAppPause(bool paused)
{
    appPaused_ = paused;
    // By index, as a hook may add components and make the vector move.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        if (!c->destroyed_ && c->live_ && (c->hooks_ & HookAppPause))
            guard(*c, "onAppPause", [&] { c->onAppPause(paused); });
    }
}

void World::sendTrigger(GameObject& object, Hook phase, TriggerShape& other)
{
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        Component* c = object.components_[i].get();
        // Tested for each component in turn, because an earlier handler may have disabled or
        // destroyed the next one.
        if (c->destroyed_ || !c->live_ || !(c->hooks_ & phase)) continue;
        switch (phase) {
        case HookTriggerEnter: guard(*c, "onTriggerEnter", [&] { c->onTriggerEnter(other); }); break;
        case HookTriggerStay: guard(*c, "onTriggerStay", [&] { c->onTriggerStay(other); }); break;
        case HookTriggerExit: guard(*c, "onTriggerExit", [&] { c->onTriggerExit(other); }); break;
        default: break;
        }
    }
}

}  // namespace bw
