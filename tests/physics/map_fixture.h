#pragma once
// A runtime on the game's content with the physics test map loaded, and a component that records the
// physics messages its object receives.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collision.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"

namespace kora::test {

inline RuntimeOptions MapOptions(std::string name = "physics") {
    RuntimeOptions o;
    o.name = std::move(name);
    o.consoleLog = false;
    o.prefsPath = ":memory:";
    o.content = std::make_shared<ContentLibrary>(std::string(KORA_SOURCE_DIR) + "/content");
    return o;
}

// "enter:<other object>", "exit:<other object>", "hit:<other object>" lines.
class PhysicsProbe : public Component {
  public:
    std::vector<std::string> lines;
    std::vector<Collision> collisions;
    void OnTriggerEnter(Collider& other) override { lines.push_back("enter:" + other.gameObject().name()); }
    void OnTriggerExit(Collider& other) override { lines.push_back("exit:" + other.gameObject().name()); }
    void OnCollisionEnter(const Collision& c) override {
        lines.push_back("hit:" + c.gameObject()->name());
        collisions.push_back(c);
    }
    std::string Joined() const {
        std::string out;
        for (const auto& l : lines)
            out += (out.empty() ? "" : " ") + l;
        return out;
    }
};

struct MapRuntime {
    Runtime runtime;
    Runtime::Scope scope;
    explicit MapRuntime(std::string name = "physics") : runtime(MapOptions(std::move(name))), scope(runtime) {
        EXPECT_TRUE(runtime.scenes().LoadSceneNow("PhysicsTestMap"));
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            runtime.Tick(1.0f / 50.0f);
    }
    GameObject* Find(std::string_view path) { return runtime.scenes().Find(path); }

    // A player-sized controller standing at `feet`.
    CharacterController* AddWalker(Vector3 feet, std::string name = "Walker") {
        GameObject* go = runtime.CreateGameObject(std::move(name));
        go->transform().SetPosition(feet);
        auto* cc = go->AddComponent<CharacterController>();
        cc->height = 1.8f;
        cc->radius = 0.4f;
        cc->center = {0, 0.92f, 0};
        cc->stepOffset = 0.4f;
        cc->SetEnabled(false);  // the fields above apply when the body is made
        cc->SetEnabled(true);
        return cc;
    }
    // Game-like walking: `speed` per second horizontally with gravity, over `frames` frames.
    void Walk(CharacterController* cc, Vector3 speed, int frames) {
        for (int i = 0; i < frames; ++i) {
            float vy = cc->isGrounded() ? -2.0f : cc->velocity().y - 9.81f / 50.0f;
            cc->Move((speed + Vector3(0, vy, 0)) * (1.0f / 50.0f));
            runtime.Tick(1.0f / 50.0f);
        }
    }
};

}  // namespace kora::test
