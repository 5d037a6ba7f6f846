#pragma once
// Subsystems (network client, physics world, navigation, input, UI events) plug into a runtime's frame
// through these hooks. The runtime calls them in the fixed frame order of docs/engine.md.

namespace kora {

class Component;

class RuntimeSystem {
  public:
    virtual ~RuntimeSystem() = default;
    virtual void OnBeginFrame() {}               // before anything else: input, UI events
    virtual void OnNetworkPump() {}              // queued incoming messages
    virtual void OnPhysicsStep(float /*dt*/) {}  // after the fixed-step hooks of one step
    virtual void OnAfterPhysicsStep() {}         // trigger enter / exit of that step
    virtual void OnFrame() {}                    // before the frame hooks (navigation crowd)
    virtual void OnAfterFrame() {}  // after timers and sequences, before after-frame hooks (animators)
    virtual void OnBeginGUI() {}
    virtual void OnComponentGUI(Component& /*component*/) {}  // right before that component's OnGUI
    virtual void OnEndGUI() {}
    virtual void OnEndOfFrame() {}   // after deferred destroys: outgoing network flush
    virtual void OnSceneLoaded() {}  // a scene finished loading (its objects are awake)
    // Lower runs first within a phase.
    virtual int SystemOrder() const { return 0; }
};

}  // namespace kora
