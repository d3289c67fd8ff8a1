#pragma once
// EngineSystem: an engine piece that runs each frame beside the scripts
// (physics, scene loading, audio, the services), owned by its world.
// A header that only declares a system includes this, not World.h.
namespace bw {

class GameObject;
class World;

class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void fixedStep(double dt) {}
    // Right after the scripts' onUpdate, before any system's update: for a
    // system that moves objects as part of the scripts' frame (the walkers).
    virtual void scriptsUpdated(double dt) {}
    virtual void update(double dt) {}
    virtual void lateUpdate(double dt) {}
    virtual void endOfFrame() {}
    // Each tick of the device's clock while frames are held (World::setFrameHold).
    virtual void heldTick() {}
    // Called before an object's memory goes, after its components' onDestroy.
    virtual void objectDestroyed(GameObject& object) {}
};

}  // namespace bw
