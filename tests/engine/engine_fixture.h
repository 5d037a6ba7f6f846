#pragma once
// Shared helpers for the engine tests: a runtime on the tests' own content folder and components that record
// their hooks into one journal.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.h"

namespace kora::test {

inline std::string TestContentRoot() {
    return std::string(KORA_SOURCE_DIR) + "/tests/engine/content";
}

inline RuntimeOptions TestOptions(std::string name = "test") {
    RuntimeOptions o;
    o.name = std::move(name);
    o.consoleLog = false;
    o.content = std::make_shared<ContentLibrary>(TestContentRoot());
    return o;
}

// Journal of hook calls: "<object>.<hook>" lines, in call order.
struct Journal {
    std::vector<std::string> lines;
    void Add(const std::string& line) { lines.push_back(line); }
    std::string Joined() const {
        std::string out;
        for (const auto& l : lines)
            out += (out.empty() ? "" : " ") + l;
        return out;
    }
    size_t Count(const std::string& line) const {
        size_t n = 0;
        for (const auto& l : lines)
            n += l == line;
        return n;
    }
};

// Records every lifecycle hook; `label` (designer field) distinguishes several on one object.
class Recorder : public Component {
  public:
    std::string label;
    Ref<GameObject> partner;
    void Awake() override { Log("Awake"); }
    void OnEnable() override { Log("OnEnable"); }
    void Start() override { Log("Start"); }
    void Update() override { Log("Update"); }
    void FixedUpdate() override { Log("FixedUpdate"); }
    void LateUpdate() override { Log("LateUpdate"); }
    void OnGUI() override { Log("OnGUI"); }
    void OnDisable() override { Log("OnDisable"); }
    void OnDestroy() override { Log("OnDestroy"); }

  private:
    void Log(const char* hook) {
        runtime().Service<Journal>().Add((label.empty() ? name() : label) + "." + hook);
    }
};

// Holds references set from content.
class Linker : public Component {
  public:
    Ref<GameObject> target;
    Ref<Recorder> recorder;
    std::vector<int> numbers;
    float speed = 0;
    Vector3 offset;
    Color tint;
    TemplateRef spawn;
    AnimationCurve falloff;
};

}  // namespace kora::test
