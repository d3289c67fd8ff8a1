// Trigger volumes: boxes refreshed after the step, overlapping pairs found
// through the trigger grid, and exits, enters and stays delivered in order.
#include "platform/physics/PhysicsImpl.h"

namespace bw {

using namespace detail;

void PhysicsWorld::Impl::refreshTrigger(ColRec& c)
{
    refreshBox(c);
    grid.update(c);
    c.watch.capture(world, *c.object);
    c.changed = true;
}

void PhysicsWorld::Impl::refreshTriggerBoxes()
{
    for (ColRec* cp : parts) {
        ColRec& c = *cp;
        if (!c.body->movedThisStep && !c.watch.changed()) continue;
        const btTransform t = c.body->body->getWorldTransform() * c.partLocal;
        const btMatrix3x3& m = t.getBasis();
        c.box.center = fromBt(t.getOrigin());
        for (int i = 0; i < 3; ++i) c.box.axis[i] = fromBt(m.getColumn(i));
        c.aabb = c.box.bounds();
        c.changed = true;
        if (c.object != c.body->object && c.watch.changed()) {
            // A child part moved on its own: the body's shape is rebuilt next step.
            const Obb seen = c.collider->worldBox();
            if ((seen.center - c.box.center).length() > 1e-6) c.body->shapeDirty = true;
        }
        c.watch.capture(world, *c.object);
    }
    // The order of the boxes refreshed changes no pair found, so the
    // triggers that move (a crowd's walkers) go first, their records and
    // collider lines fetched a few ahead as they lie apart in memory; then
    // the still ones, which seldom move.

    constexpr std::size_t kAhead = 8;
    const std::size_t n = movingTriggers.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i + kAhead < n) {
            const char* next = reinterpret_cast<const char*>(movingTriggers[i + kAhead]);
            for (int line = 0; line < 5; ++line) __builtin_prefetch(next + 64 * line);
        }
        if (i + kAhead / 2 < n) {
            const ColRec& next = *movingTriggers[i + kAhead / 2];
            __builtin_prefetch(next.object);
            __builtin_prefetch(reinterpret_cast<const char*>(next.object) + 64);
            __builtin_prefetch(reinterpret_cast<const char*>(next.object) + 127);  // the end of its world position
            if (next.boxCollider != nullptr)
                for (int line = 1; line < 4; ++line)
                    __builtin_prefetch(reinterpret_cast<const char*>(next.boxCollider) + 64 * line);
        }
        ColRec& c = *movingTriggers[i];
        if (!c.watch.changed()) continue;
        // A walker's box mostly follows its object and stays in its cells:
        // done here, without a call; anything else in full.
        if (c.boxCollider != nullptr && c.boxCollider->followPosition(*c.object, c.box, c.aabb, c.boxPlacements) &&
            TriggerGrid::staysListed(c)) {
            grid.touchListed(c);
            c.watch.refreshSelf();
            c.changed = true;
            continue;
        }
        refreshTrigger(c);
    }
    for (std::size_t i = 0; i < stillTriggers.size();) {
        ColRec& c = *stillTriggers[i];
        if (!c.watch.changed()) {
            ++i;
            continue;
        }
        refreshTrigger(c);
        c.moving = true;
        movingTriggers.push_back(&c);
        stillTriggers[i] = stillTriggers.back();
        stillTriggers.pop_back();
    }
    for (auto& b : bodies) b->movedThisStep = false;
}

void PhysicsWorld::Impl::gather(ColRec& m, const CellRange& r)
{
    m.candidates.clear();
    m.candidatesTick = grid.now();
    m.queryCells = r;
    // A collider listed in several cells is met once per cell. A fresh stamp for each query marks
    // those already seen, so one met three times is pushed once and no marks need clearing.
    const std::uint64_t s = ++stamp;
    grid.query(r, m.searched, [&](ColRec& t) {
        if (t.queryStamp == s || &t == &m) return;
        t.queryStamp = s;
        // Two colliders without a body are not on the same body, hence the null check.
        if (t.object == m.object || (t.body != nullptr && t.body == m.body)) return;
        m.candidates.push_back(&t);
    });
}

void PhysicsWorld::Impl::visit(ColRec& m)
{
    // A trigger's own cells are those of the same box.
    const CellRange r = m.role == ColliderRole::Trigger ? m.cells : TriggerGrid::rangeOf(m.aabb);
    const bool sameCells = m.candidatesTick != 0 && r == m.queryCells;
    // If none of these holds, neither side has changed and the hits of the last visit still stand.
    if (m.changed || m.queriedTick == 0 || !sameCells || grid.touchedSince(r, m.searched, m.queriedTick)) {
        m.hits.clear();
        // In the same cells, unchanged lists give the same candidates.
        if (!sameCells || grid.relistedSince(r, m.searched, m.candidatesTick)) gather(m, r);
        m.queriedTick = grid.now();
        for (ColRec* tp : m.candidates) {
            ColRec& t = *tp;
            if (!t.aabb.overlaps(m.aabb) || !overlaps(t.box, m.box)) continue;
            // Two triggers can find each other from both sides. Putting the lower order first
            // makes the pair identical each time: orders 3 and 7 give {3, 7} from either visit,
            // and findPairs drops the duplicate.
            if (m.role == ColliderRole::Trigger && m.order < t.order)
                m.hits.push_back({m.order, t.order, &m, &t});
            else
                m.hits.push_back({t.order, m.order, &t, &m});
        }
    }
    m.changed = false;
    for (const auto& h : m.hits) current.push_back({h.a, h.b, h.ca, h.cb, h.ca->body, h.cb->body});
}

void PhysicsWorld::Impl::findPairs()
{
    current.clear();
    for (ColRec* c : parts) visit(*c);
    for (ColRec* c : solids)
        if (c->moving) visit(*c);
    constexpr std::size_t kAhead = 8;
    for (std::size_t i = 0; i < movingTriggers.size(); ++i) {
        if (i + kAhead < movingTriggers.size()) {
            const char* next = reinterpret_cast<const char*>(movingTriggers[i + kAhead]);
            for (int line = 0; line < 5; ++line) __builtin_prefetch(next + 64 * line);
        }
        ColRec& m = *movingTriggers[i];
        // A trigger that found nothing in its cells, whose lists stand,
        // finds nothing again, wherever in them it moved (a walker on its
        // own): what visit would conclude, without the search.
        if (m.role == ColliderRole::Trigger && m.candidates.empty() && m.hits.empty() && m.candidatesTick != 0 &&
            m.cells == m.queryCells && !grid.relistedSince(m.cells, m.listedIn, m.candidatesTick)) {
            m.queriedTick = grid.now();
            m.changed = false;
            continue;
        }
        visit(m);
    }
    std::sort(current.begin(), current.end());
    current.erase(std::unique(current.begin(), current.end()), current.end());
}

void PhysicsWorld::Impl::sendTo(ColRec& to, BodyRec* body, Hook phase, Collider& other)
{
    if (to.dead) return;
    world.sendTrigger(*to.object, phase, other);
    // The hook just run may have killed the collider or the body, so both are checked again. A
    // body on the same object is skipped, or it would hear the event twice.
    if (body != nullptr && !body->dead && body->object != to.object && !to.dead)
        world.sendTrigger(*body->object, phase, other);
}

void PhysicsWorld::Impl::deliver(Hook phase, const Pair& p)
{
    if (p.ca->dead || p.cb->dead) return;
    sendTo(*p.ca, p.ba, phase, *p.cb->collider);
    if (p.ca->dead || p.cb->dead) return;
    sendTo(*p.cb, p.bb, phase, *p.ca->collider);
}

void PhysicsWorld::Impl::sendEvents()
{
    // Merge the two sorted lists into exits, enters and stays (the lists
    // of the last step, emptied, so that a step allocates nothing).
    EventLists lists = std::move(spareLists);
    auto& [exits, enters, stays] = lists;
    exits.clear();
    enters.clear();
    stays.clear();
    std::size_t i = 0, j = 0;
    while (i < previous.size() || j < current.size()) {
        // With previous {A, B} and current {B, C}, A exits, B stays and C enters.
        if (j == current.size() || (i < previous.size() && previous[i] < current[j])) {
            exits.push_back(previous[i++]);
        } else if (i == previous.size() || current[j] < previous[i]) {
            enters.push_back(current[j++]);
        } else {
            stays.push_back(current[j]);
            ++i;
            ++j;
        }
    }
    // Swapped before any hook runs; the three lists hold copies, so the loops below don't depend
    // on previous.
    previous.swap(current);
    for (const Pair& p : exits) deliver(HookTriggerExit, p);
    for (const Pair& p : enters) deliver(HookTriggerEnter, p);
    for (const Pair& p : stays) deliver(HookTriggerStay, p);
    spareLists = std::move(lists);
}

}  // namespace bw
