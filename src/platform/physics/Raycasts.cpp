// Raycasts: exact rays against the solid boxes of the physics world, through
// Bullet's broadphase or against a gathered neighbourhood.
#include "platform/physics/PhysicsImpl.h"

namespace bw {

using namespace detail;

// A snapshot of one box at the time it was gathered. The object pointer is not owned and the frame
// does not follow later movement, so a neighbourhood has to be gathered again after its solids
// move or go.
struct RayNeighbourhood::Box {
    btTransform frame;
    btTransform inverse;
    btVector3 half;  // half extents, margin included
    const btCollisionObject* object;
    int child;  // the compound's child, or -1
};

// Defined here, where Box is complete, because the vector of boxes needs its full type.
RayNeighbourhood::RayNeighbourhood() = default;
RayNeighbourhood::~RayNeighbourhood() = default;

namespace {

// Exact ray against a box centred on the origin of its frame; the ray is
// from + t * d for t in [0, 1]. Rays starting inside do not hit it.
bool rayBox(const btVector3& from, const btVector3& d, const btVector3& half, double& tHit, btVector3& normal)
{
    // The part of the ray lying between all pairs of faces looked at so far; each axis can only
    // shrink it. As tmax starts at 1, a box beyond the end of the segment is missed.
    double tmin = 0, tmax = 1;
    int axis = -1;
    double sign = 0;
    for (int i = 0; i < 3; ++i) {
        const double o = from[i], di = d[i], h = half[i];
        // Parallel to these faces: dividing would blow up, and the ray either stays between them
        // all the way or misses. Running exactly along a face counts as a miss.
        if (std::abs(di) < 1e-15) {
            if (o <= -h || o >= h) return false;
            continue;
        }
        // Where the ray crosses the two faces. With o = 5, di = -10 and h = 1, t1 is 0.6 and t2 is
        // 0.4; the swap makes 0.4 the entry, through the positive face, so the normal's sign is 1.
        double t1 = (-h - o) / di, t2 = (h - o) / di;
        double s = -1;
        if (t1 > t2) {
            std::swap(t1, t2);
            s = 1;
        }
        // The latest entry is the real one, and its axis gives the normal. The strict comparison
        // keeps the first axis on a tie, and leaves axis at -1 when the ray starts inside.
        if (t1 > tmin) {
            tmin = t1;
            axis = i;
            sign = s;
        }
        tmax = std::min(tmax, t2);
        // The ray has left one pair of faces before entering another, so it passes the box by.
        if (tmin > tmax) return false;
    }
    if (axis < 0) return false;  // started inside
    tHit = tmin;
    normal = btVector3(0, 0, 0);
    normal[axis] = sign;
    return true;
}

// Calls fn with each box of obj's shape (a box, or a compound of boxes), in the shape's order.
template <typename F>
void forEachBox(const btCollisionObject* obj, F&& fn)
{
    const btCollisionShape* shape = obj->getCollisionShape();
    const btTransform& t = obj->getWorldTransform();
    // The cast relies on s being a box shape, for a compound's children too.
    auto box = [&](const btTransform& frame, const btCollisionShape* s, int index) {
        fn(RayNeighbourhood::Box{frame, frame.inverse(), static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin(), obj, index});
    };
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
        box(t, shape, -1);
    } else if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        for (int k = 0; k < compound->getNumChildShapes(); ++k)
            box(t * compound->getChildTransform(k), compound->getChildShape(k), k);
    }
}

// Collects the nearest hit over many boxes. delta is not normalized, so best is a fraction of the
// segment and not a distance.
struct Ray {
    Ray(const Vec3& a, const Vec3& b) : from(toBt(a)), delta(toBt(b - a)) {}
    btVector3 from, delta;
    // Above the largest possible hit of 1, so the first box hit is taken.
    double best = 2;
    btVector3 normal;
    const btCollisionObject* object = nullptr;
    int child = -1;

    void testBox(const RayNeighbourhood::Box& b)
    {
        double th;
        btVector3 n;
        // The start point takes the whole inverse transform, the direction only its rotation.
        // Neither changes lengths, so th can be compared between boxes with different frames.
        if (rayBox(b.inverse * from, b.inverse.getBasis() * delta, b.half, th, n) && th < best) {
            best = th;
            normal = b.frame.getBasis() * n;
            object = b.object;
            child = b.child;
        }
    }
    void test(const btCollisionObject* obj)
    {
        forEachBox(obj, [&](const RayNeighbourhood::Box& b) { testBox(b); });
    }
};

// With a null ignore no object is left out.
bool solidProxy(const btBroadphaseProxy* proxy, const btCollisionObject* ignore)
{
    return proxy->m_clientObject != ignore && (proxy->m_collisionFilterGroup & kSolidMask) != 0;
}

struct RayCallback : btBroadphaseRayCallback {
    Ray& ray;
    const btCollisionObject* ignore;

    RayCallback(Ray& r, const btCollisionObject* ig) : ray(r), ignore(ig)
    {
        btVector3 dir = ray.delta.normalized();
        for (int k = 0; k < 3; ++k) {
            // Stands in for an infinite inverse. A ray straight down has the direction (0, -1, 0)
            // and gets large, -1, large, with only the second sign set.
            m_rayDirectionInverse[k] = dir[k] == 0.0 ? btScalar(BT_LARGE_FLOAT) : 1.0 / dir[k];
            m_signs[k] = m_rayDirectionInverse[k] < 0.0;
        }
        // The length of the segment, since dir has length 1: the broadphase looks no further than
        // this.
        m_lambda_max = dir.dot(ray.delta);
    }
    bool process(const btBroadphaseProxy* proxy) override
    {
        if (solidProxy(proxy, ignore)) ray.test(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        // Goes on after a hit, because the broadphase does not hand out objects by distance and a
        // nearer one may follow.
        return true;
    }
};

struct GatherCallback : btBroadphaseAabbCallback {
    RayNeighbourhood& out;
    const btCollisionObject* ignore;
    GatherCallback(RayNeighbourhood& o, const btCollisionObject* ig) : out(o), ignore(ig) {}
    bool process(const btBroadphaseProxy* proxy) override
    {
        // Only the bounds of the whole object were tested, so a compound adds all its boxes, even
        // those outside the region.
        if (solidProxy(proxy, ignore))
            forEachBox(static_cast<const btCollisionObject*>(proxy->m_clientObject),
                       [&](const RayNeighbourhood::Box& b) { out.boxes.push_back(b); });
        return true;
    }
};

Aabb boundsOf(const Vec3& a, const Vec3& b)
{
    return {{std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)},
            {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}};
}

// Turns the nearest hit into the caller's result. On a miss, hit is left untouched.
bool report(const Ray& ray, RaycastHit* hit)
{
    if (ray.object == nullptr) return false;
    if (hit == nullptr) return true;
    hit->point = fromBt(ray.from + ray.delta * ray.best);
    hit->normal = fromBt(ray.normal.normalized());
    // An 8 m segment hit at 0.25 gives 2 m.
    hit->distance = ray.delta.length() * ray.best;
    hit->collider = nullptr;
    hit->rigidbody = nullptr;
    // The user index tells which kind of record the user pointer holds, and so which cast is
    // right.
    if (ray.object->getUserIndex() == kUserCollider) {
        hit->collider = static_cast<ColRec*>(ray.object->getUserPointer())->collider;
    } else if (ray.object->getUserIndex() == kUserBody) {
        auto* b = static_cast<BodyRec*>(ray.object->getUserPointer());
        hit->rigidbody = b->rb;
        // The body's parts must be in the same order as the compound's children, or the wrong
        // collider is reported. A single box shape has child -1 and means part 0.
        const std::size_t k = ray.child < 0 ? 0 : static_cast<std::size_t>(ray.child);
        if (k < b->parts.size()) hit->collider = b->parts[k]->collider;
    }
    return true;
}

}  // namespace

// Null for no rigid body or one without a built body; the ray then ignores nothing.
const btCollisionObject* PhysicsWorld::Impl::bodyObject(const Rigidbody* rb)
{
    return rb != nullptr && rb->rec_ != nullptr ? rb->rec_->body.get() : nullptr;
}

bool PhysicsWorld::raycast(const Vec3& from, const Vec3& to, RaycastHit* hit, const Rigidbody* ignore)
{
    Impl& m = *impl_;
    // Has to come before the broadphase test, which would otherwise search with outdated bounds.
    m.freshen(boundsOf(from, to));
    Ray ray(from, to);
    RayCallback cb(ray, Impl::bodyObject(ignore));
    m.broadphase.rayTest(ray.from, toBt(to), cb);
    return report(ray, hit);
}

void PhysicsWorld::gather(const Aabb& region, RayNeighbourhood& out, const Rigidbody* ignore)
{
    Impl& m = *impl_;
    m.freshen(region);
    out.boxes.clear();
    GatherCallback cb(out, Impl::bodyObject(ignore));
    m.broadphase.aabbTest(toBt(region.min), toBt(region.max), cb);
}

// Brings nothing up to date, so the gather must be recent enough and its region must hold the ray.
// What to ignore was settled there as well.
bool PhysicsWorld::raycast(const Vec3& from, const Vec3& to, const RayNeighbourhood& near, RaycastHit* hit) const
{
    Ray ray(from, to);
    for (const RayNeighbourhood::Box& b : near.boxes) ray.testBox(b);
    return report(ray, hit);
}

}  // namespace bw
