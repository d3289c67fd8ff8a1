/*
 * Builds the world that the vehicle tests share and gives them helpers to advance it. The
 * fixture's constructor resets the shared log and control scheme, then installs physics, ground
 * and bus in that order. Tests write to the pedals and advance time in fixed steps of 1/50 s; the
 * free functions let a test build further worlds or buses of its own.
 */
#pragma once
// A flat world with physics and a 12 t bus on four wheels, driven through
// its on-screen controls.
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/World.h"
#include "platform/vehicle/ControlScheme.h"
#include "platform/vehicle/DrivingControls.h"
#include "platform/vehicle/VehicleController.h"

#include <gtest/gtest.h>

namespace bw::test {

struct Bus {
    ObjRef object;
    ObjRef controls;
    VehicleController* vc;
    Rigidbody* rb;
    DrivingControls* pedals;
};

inline Bus addBus(World& w, Vec3 at = {}, double yaw = 0, const std::string& name = "Bus")
{
    Bus b;
    b.controls = w.createObject(name + "Controls");
    b.pedals = &b.controls->addComponent<DrivingControls>();
    b.object = w.createObject(name);
    b.object->setPose(at, Quat::euler(0, yaw, 0));
    b.object->setTag("Player");
    // Body, collider and controls are filled in inside one batch, so the bus is complete when the
    // batch ends.
    w.beginBatch();
    b.rb = &b.object->addComponent<Rigidbody>();
    b.rb->mass = 12000;
    // Turned off so that the low centre of mass given below is the one in use.
    b.rb->autoCenterOfMass = false;
    b.rb->centerOfMass = {0, 1.0, 0};
    auto& body = b.object->addComponent<BoxCollider>();
    body.setSize({2.5, 2.6, 12});
    // The box reaches from 0.5 to 3.1 m in height, which leaves the space below it to the wheels.
    body.setCenter({0, 1.8, 0.5});
    b.vc = &b.object->addComponent<VehicleController>();
    b.vc->controls = b.controls;
    w.endBatch();
    return b;
}

inline void addGround(World& w, double size = 4000)
{
    ObjRef g = w.createObject("Ground");
    // The slab is 1 m thick, so its top face lies at y = 0.
    g->setPosition({0, -0.5, 0});
    g->addComponent<BoxCollider>().setSize({size, 1, size});
}

class BusFixture : public ::testing::Test {
protected:
    BusFixture()
    {
        Log::get().setEcho(false);
        Log::get().clear();
        registerVehicleTypes();
        // The scheme is static and outlives a test, so it is set again here for tests that follow
        // one that changed it.
        ControlScheme::set(ControlScheme::SteeringWheel);
        installPhysics(w);
        addGround(w);
        bus = addBus(w);
    }
    void seconds(double s)
    {
        // Rounds to the nearest step: 0.02 s gives one step even if the product falls just under
        // 1.
        const int n = static_cast<int>(s * 50 + 0.5);
        for (int i = 0; i < n; ++i) w.step(1.0 / 50);
    }
    // Settled on its wheels and rolling forward at kmh.
    void rollAt(double kmh)
    {
        seconds(1);
        bus.rb->setVelocity(bus.object->forward() * (kmh / 3.6));
        seconds(0.02);
    }
    World w;
    Bus bus;
};

}  // namespace bw::test
