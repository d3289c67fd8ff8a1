// The routine and delayed-call scheduler: starting, resuming and stopping
// timed routines (the chain of awaited routines resumes at its innermost
// frame), the delayed calls of Script::invoke, and what a routine awaits.
#include "platform/runtime/World.h"

#include <algorithm>
#include <stdexcept>

namespace bw {

// Turns what a coroutine awaits into a condition the world can poll, and keeps delayed calls as
// due times in game time. A co_await stores its kind, frame and resume time on the root promise;
// resumeRoutines tests them later and resume runs the chain on to its next wait. Routines and
// delayed calls that end are marked dead and flagged rather than erased, so positions in the lists
// hold while callbacks run, and World::compact sweeps them afterwards. The Script methods at the
// end pass the script itself as the owner.
void WaitFor::await_suspend(Routine::Handle h) const
{
    // A child's waits land on the root promise, because resumeRoutines looks at no other.
    auto& p = *h.promise().root;
    if (p.clock == nullptr) throw std::logic_error("a routine waits outside a world (start it with startRoutine)");
    const GameTime& t = *p.clock;
    // Resuming the root's handle would be wrong while it is suspended on a child, so the frame
    // that really waits is remembered here for Routine::resume.
    p.innermost = h;
    p.waitKind = kind;
    // Keeps wait(0) and nextFrame from resuming in the frame they were awaited in: resumeRoutines
    // needs a later frame number.
    p.waitFrame = t.frameCount();
    // wait(3) at game time 10 gives 13. NextFrame and EndOfFrame are decided without a time, so
    // they store 0.
    p.waitUntil = kind == WaitKind::GameTime ? t.time() + seconds
                : kind == WaitKind::RealTime ? t.realtimeSinceStartup() + seconds
                                             : 0;
}

// ---- routines -------------------------------------------------------------------

void World::startRoutine(Script& owner, std::string name, Routine routine)
{
    if (!routine.valid()) return;
    // On refusal the by-value routine is destroyed on return; it suspends initially, so none of
    // its body has run.
    if (owner.destroyed_ || !owner.owner_->activeInHierarchy()) {
        Log::get().errorf("{} on '{}': routine '{}' not started: the object is inactive", owner.typeName(),
                          owner.owner_->path(), name);
        return;
    }
    // Must be set before the first resume: the body runs to its first wait in there, and
    // await_suspend throws without a clock.
    routine.promise().clock = &time_;
    // Each entry has its own allocation, so a reference to it survives the vector growing when a
    // running routine starts another. Names need not be unique; a repeated name adds a second
    // entry.
    routines_.push_back(std::make_unique<RoutineEntry>(RoutineEntry{&owner, std::move(name), std::move(routine)}));
    RoutineEntry* entry = routines_.back().get();
    resume(*entry);
}

bool World::resume(RoutineEntry& e)
{
    // While this is set, stopRoutines only marks the entry, since a coroutine may be destroyed
    // only while suspended, and resumeRoutines passes it over.
    e.running = true;
    e.routine.resume();
    e.running = false;
    auto& p = e.routine.promise();
    // An error here escaped the root itself; a child's error is first rethrown in its parent,
    // which may catch it.
    if (p.error) {
        std::exception_ptr error = std::exchange(p.error, nullptr);
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& ex) {
            Log::get().errorf("{} on '{}': routine '{}' threw: {}", e.owner->typeName(), e.owner->owner_->path(),
                              e.name, ex.what());
        } catch (...) {
            Log::get().errorf("{} on '{}': routine '{}' threw an unknown exception", e.owner->typeName(),
                              e.owner->owner_->path(), e.name);
        }
        e.dead = true;
    }
    if (e.routine.done()) e.dead = true;
    // The entry may also have been marked dead by a stop during the resume. The coroutine is
    // suspended again by now, so its frame can be freed.
    if (e.dead) {
        e.routine.reset();
        routinesEnded_ = true;
    }
    return !e.dead;
}

void World::resumeRoutines(bool endOfFramePhase)
{
    const GameTime& t = time_;
    // Routines started during the walk have already run to their first wait, so they are left for
    // the next pass.
    const std::size_t n = routines_.size();
    for (std::size_t i = 0; i < n; ++i) {
        RoutineEntry& e = *routines_[i];
        if (e.dead || e.running) continue;
        const auto& p = e.routine.promise();
        bool ready = false;
        if (endOfFramePhase) {
            // No frame check here: a routine that awaits endOfFrame during the update resumes in
            // the same frame. If it awaits endOfFrame again it waits for the next frame, as a pass
            // visits an entry once.
            ready = p.waitKind == WaitKind::EndOfFrame;
        } else if (p.waitFrame < t.frame_) {
            // The tolerance makes a wait until 13 count as reached at 13 minus kEpsilon, so
            // rounding in the summed frame times does not cost an extra frame.
            switch (p.waitKind) {
            case WaitKind::NextFrame: ready = true; break;
            case WaitKind::GameTime: ready = t.time_ >= p.waitUntil - GameTime::kEpsilon; break;
            case WaitKind::RealTime: ready = t.realtime_ >= p.waitUntil - GameTime::kEpsilon; break;
            default: break;
            }
        }
        if (ready) resume(e);
    }
}

void World::stopRoutines(const Component& owner, std::string_view name)
{
    for (auto& e : routines_) {
        // An empty name selects every routine of the owner.
        if (e->owner != &owner || e->dead || (!name.empty() && e->name != name)) continue;
        e->dead = true;
        routinesEnded_ = true;
        if (!e->running) e->routine.reset();  // a running one is freed once it suspends
    }
}

bool World::isRoutineRunning(const Component& owner, std::string_view name) const
{
    // Matches the exact name; an empty one is no wildcard here, unlike in stopRoutines.
    for (const auto& e : routines_)
        if (e->owner == &owner && !e->dead && e->name == name) return true;
    return false;
}

std::vector<std::string> World::routineNames(const Component& owner) const
{
    std::vector<std::string> out;
    for (const auto& e : routines_)
        if (e->owner == &owner && !e->dead) out.push_back(e->name);
    return out;
}

std::size_t World::routineCount() const
{
    std::size_t n = 0;
    // Dead entries stay listed until compaction, so the list's size could count too many.
    for (const auto& e : routines_) n += !e->dead;
    return n;
}

// ---- delayed calls ----------------------------------------------------------------

void World::invoke(Script& owner, std::string name, double delay, double repeatRate, std::function<void()> fn)
{
    // A negative delay counts as 0: at time 5, delays of -1 and 2 are due at 5 and 7. Even a call
    // due at once waits for the next runInvokes.
    invokes_.push_back(std::make_unique<InvokeEntry>(
        InvokeEntry{&owner, std::move(name), time_.time_ + std::max(0.0, delay), repeatRate, std::move(fn)}));
}

std::size_t World::invokeCount() const
{
    std::size_t n = 0;
    for (const auto& e : invokes_) n += !e->dead;
    return n;
}

void World::runInvokes()
{
    // Calls added by a running call lie beyond this count and wait for the next pass.
    const std::size_t n = invokes_.size();
    for (std::size_t i = 0; i < n; ++i) {
        InvokeEntry& e = *invokes_[i];
        if (e.dead) continue;
        if (e.owner->destroyed_) {
            e.dead = true;
            invokesEnded_ = true;
            continue;
        }
        if (time_.time_ < e.due - GameTime::kEpsilon) continue;
        // The next due time builds on the last one, not on the current time, so lateness does not
        // add up: due 2 with rate 0.5, run at 2.1, is next due at 2.5. An entry runs at most once
        // a pass. A single call is marked dead before it runs, so it can schedule itself again
        // under its own name.
        if (e.repeatRate > 0)
            e.due += e.repeatRate;
        else
            e.dead = true, invokesEnded_ = true;
        // Copy: the call may cancel or add delayed calls.
        std::function<void()> fn = e.fn;
        Component* owner = e.owner;
        guard(*owner, "delayed call '" + e.name + "'", fn);
    }
}

void World::cancelInvoke(const Component& owner, std::string_view name)
{
    // Marks without erasing, since runInvokes may be walking this list. An empty name cancels all
    // of the owner's calls.
    for (auto& e : invokes_)
        if (e->owner == &owner && (name.empty() || e->name == name)) e->dead = invokesEnded_ = true;
}

bool World::isInvoking(const Component& owner, std::string_view name) const
{
    for (const auto& e : invokes_)
        if (e->owner == &owner && !e->dead && (name.empty() || e->name == name)) return true;
    return false;
}
// ---- Script -------------------------------------------------------------------------

void Script::startRoutine(std::string name, Routine routine)
{
    world().startRoutine(*this, std::move(name), std::move(routine));
}
void Script::stopRoutine(std::string_view name) { world().stopRoutines(*this, name); }
void Script::stopAllRoutines() { world().stopRoutines(*this, {}); }
bool Script::isRoutineRunning(std::string_view name) const { return world().isRoutineRunning(*this, name); }
std::vector<std::string> Script::runningRoutines() const { return world().routineNames(*this); }

void Script::invokeCall(std::string name, double delay, std::function<void()> fn)
{
    // A repeat rate of 0 makes runInvokes end the entry after one call.
    world().invoke(*this, std::move(name), delay, 0, std::move(fn));
}
void Script::cancelInvoke(std::string_view op) { world().cancelInvoke(*this, op); }
void Script::cancelInvoke() { world().cancelInvoke(*this, {}); }
bool Script::isInvoking(std::string_view op) const { return world().isInvoking(*this, op); }

void Script::destroy(ObjRef object) const { world().destroy(object); }
void Script::dontDestroyOnLoad(ObjRef object) const { world().dontDestroyOnLoad(object); }

void Script::invoke(std::string_view op, double delay)
{
    // Looked up now, so an unknown operation throws at the caller instead of when the call falls
    // due.
    const OpBinding* b = type().findOp(op, ArgKind::None);
    if (b == nullptr) throw std::invalid_argument(typeName() + " has no operation '" + std::string(op) + "' to call later");
    world().invoke(*this, std::string(op), delay, 0, [this, b] { b->call(*this, {}); });
}

void Script::invokeRepeating(std::string_view op, double delay, double rate)
{
    // Written as a negated test so that NaN is refused too. A rate of 0 would otherwise run just
    // once.
    if (!(rate > 0)) throw std::invalid_argument("a repeating call needs a rate above 0");
    const OpBinding* b = type().findOp(op, ArgKind::None);
    if (b == nullptr) throw std::invalid_argument(typeName() + " has no operation '" + std::string(op) + "' to call later");
    world().invoke(*this, std::string(op), delay, rate, [this, b] { b->call(*this, {}); });
}

}  // namespace bw
