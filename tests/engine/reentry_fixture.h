#pragma once
// A component whose hooks journal themselves under a unique id and can run one scripted action from inside
// a chosen hook, and a checker that reads the journal for lifecycle violations.

#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "engine_fixture.h"

namespace kora::test {

struct Script {
    Journal* journal = nullptr;
    int nextId = 0;
    // The action runs once, from `hook` of the first Hooked on the object named `target`.
    std::string target;
    std::string hook;
    std::function<void(Component&)> action;
    bool fired = false;
};

class Hooked : public Component {
  public:
    Hooked() : id_(Runtime::Get().Service<Script>().nextId++) {}
    void Awake() override { Hook("Awake"); }
    void OnEnable() override { Hook("OnEnable"); }
    void Start() override { Hook("Start"); }
    void Update() override { Hook("Update"); }
    void OnDisable() override { Hook("OnDisable"); }
    void OnDestroy() override { Hook("OnDestroy"); }
    int id() const { return id_; }

  private:
    void Hook(const char* hook) {
        Script& s = runtime().Service<Script>();
        if (s.journal != nullptr) s.journal->Add(std::to_string(id_) + "." + hook);
        if (!s.fired && s.action && s.hook == hook && name() == s.target) {
            s.fired = true;
            s.action(*this);
        }
    }
    int id_;
};

// Violations of the hook rules in a journal of "<id>.<hook>" lines: Awake first and once, OnEnable and
// OnDisable alternating, Start once while enabled, Update only after Start while enabled, nothing after
// OnDestroy. With `finished`, every component that woke must also have been disabled and destroyed.
inline std::string LifecycleViolations(const Journal& journal, bool finished) {
    struct State {
        bool awake = false, enabled = false, started = false, destroyed = false;
    };
    std::map<std::string, State> states;
    std::ostringstream out;
    for (size_t i = 0; i < journal.lines.size(); ++i) {
        const std::string& line = journal.lines[i];
        const size_t dot = line.find('.');
        const std::string id = line.substr(0, dot);
        const std::string hook = line.substr(dot + 1);
        State& s = states[id];
        auto bad = [&](const char* why) { out << "#" << i << " " << line << ": " << why << "\n"; };
        if (s.destroyed) bad("after OnDestroy");
        if (hook == "Awake") {
            if (s.awake) bad("second Awake");
            s.awake = true;
        } else if (!s.awake) {
            bad("before Awake");
        }
        if (hook == "OnEnable") {
            if (s.enabled) bad("enabled twice");
            s.enabled = true;
        } else if (hook == "OnDisable") {
            if (!s.enabled) bad("disabled while not enabled");
            s.enabled = false;
        } else if (hook == "Start") {
            if (s.started) bad("second Start");
            if (!s.enabled) bad("Start while disabled");
            s.started = true;
        } else if (hook == "Update") {
            if (!s.started || !s.enabled) bad("Update before Start or while disabled");
        } else if (hook == "OnDestroy") {
            if (s.enabled) bad("OnDestroy while still enabled");
            s.destroyed = true;
        }
    }
    if (finished) {
        for (const auto& [id, s] : states) {
            if (s.awake && !s.destroyed) out << id << ": woke but never destroyed\n";
        }
    }
    return out.str();
}

}  // namespace kora::test
