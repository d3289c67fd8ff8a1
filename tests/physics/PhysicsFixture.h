/*
 * Gives each test a fresh world with physics installed, the physics types registered and the log
 * emptied and kept from echoing. Tests place objects through the helpers, then call steps to let
 * the simulation act on them.
 */
#pragma once
// A world with physics and helpers to build bodies and volumes in it.
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/World.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bw::test {

class PhysicsFixture : public ::testing::Test {
protected:
    PhysicsFixture() : physics(installPhysics(w))
    {
        Log::get().setEcho(false);
        Log::get().clear();
        registerPhysicsTypes();
    }

    // One physics step per call: frames of exactly 1/50 s.
    void steps(int n)
    {
        for (int i = 0; i < n; ++i) w.step(1.0 / 50);
    }

    BoxCollider& box(ObjRef o, Vec3 size, bool trigger = false, Vec3 center = {})
    {
        auto& c = o->addComponent<BoxCollider>();
        c.setSize(size);
        c.setCenter(center);
        c.setTrigger(trigger);
        return c;
    }

    // A trigger box with no Rigidbody of its own; size is the full extent, centred on the
    // position.
    ObjRef volume(const std::string& name, Vec3 at, Vec3 size, std::string tag = "Untagged")
    {
        ObjRef o = w.createObject(name);
        o->setPosition(at);
        o->setTag(std::move(tag));
        box(o, size, true);
        return o;
    }

    // The top face lies at y 0 only while size.y is 1, because the centre is fixed at y -0.5.
    ObjRef ground(Vec3 size = {400, 1, 400})
    {
        ObjRef g = w.createObject("Ground");
        g->setPosition({0, -0.5, 0});
        box(g, size);
        return g;
    }

    // Must stay declared above physics, whose initialiser passes it to installPhysics.
    World w;
    PhysicsWorld& physics;
};

}  // namespace bw::test
