#pragma once
// A per-world service hooked into the frame. Order within a frame:
//   OnFrameStart, [component FixedUpdate, OnPhysicsStep, physics-step routines] x steps,
//   component Update, OnUpdate, routines, component LateUpdate, OnLateUpdate,
//   end-of-frame routines, OnEndOfFrame, then destruction and scene loads.
// Systems run in the order they were added.
namespace kestrel {

class World;

class IWorldSystem {
public:
    virtual ~IWorldSystem() = default;
    virtual void OnFrameStart(World&) {}
    virtual void OnPhysicsStep(World&, float /*dt*/) {}
    virtual void OnUpdate(World&, float /*dt*/) {}
    virtual void OnLateUpdate(World&) {}
    virtual void OnEndOfFrame(World&) {}
};

}  // namespace kestrel
