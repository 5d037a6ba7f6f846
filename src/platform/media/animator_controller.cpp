/*
 * Turns a JSON value into a controller definition in which state and parameter names have been
 * replaced by vector indices. Parameters are parsed first, then the layers one by one, because
 * conditions look their parameter up in the definition built so far. The helpers return false on
 * failure and each caller passes that straight up, so the first problem ends the parse and its
 * path and message reach the caller through the shared error string. The result is complete or
 * null, never partly filled.
 */
#include "platform/media/animator_controller.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace kora {
namespace {

using nlohmann::json;

// Collects the path of the field being read so errors say where they are ("layers[0].states[2].length").
class Reader {
  public:
    explicit Reader(std::string& error) : error_(error) {}

    // Keeps only the first message, which is the most specific one. It always returns false so
    // that callers can report and leave in one statement.
    bool Fail(const std::string& path, const std::string& what) {
        if (error_.empty()) error_ = path + ": " + what;
        return false;
    }
    // An absent optional key leaves `out` untouched, so whatever the caller put there beforehand
    // is the default. The other readers treat absent keys the same way.
    bool String(const json& o, const char* key, const std::string& path, std::string& out, bool required) {
        auto it = o.find(key);
        if (it == o.end()) return required ? Fail(path + "." + key, "is missing") : true;
        if (!it->is_string()) return Fail(path + "." + key, "expected a string");
        out = it->get<std::string>();
        return true;
    }
    bool Number(const json& o, const char* key, const std::string& path, float& out) {
        auto it = o.find(key);
        if (it == o.end()) return true;
        // Booleans count as 1 or 0, so a Bool parameter can be authored with "default": true
        // although defaults are stored as floats.
        if (it->is_boolean()) {
            out = it->get<bool>() ? 1.0f : 0.0f;
            return true;
        }
        if (!it->is_number()) return Fail(path + "." + key, "expected a number");
        out = it->get<float>();
        return true;
    }
    bool Bool(const json& o, const char* key, const std::string& path, bool& out) {
        auto it = o.find(key);
        if (it == o.end()) return true;
        if (!it->is_boolean()) return Fail(path + "." + key, "expected true or false");
        out = it->get<bool>();
        return true;
    }
    // Null means either absent or not an array, and `ok` tells the two apart. It is only ever set
    // to false, so callers start it at true and check it after use. The pointer refers into `o`
    // and lives no longer than that JSON.
    const json* Array(const json& o, const char* key, const std::string& path, bool& ok) {
        auto it = o.find(key);
        if (it == o.end()) return nullptr;
        if (!it->is_array()) ok = Fail(path + "." + key, "expected an array");
        return ok ? &*it : nullptr;
    }

  private:
    std::string& error_;
};

// Matching is exact and case-sensitive. On an unknown name `out` keeps its old value and the
// caller writes the message, since only it knows the path.
bool ParseType(std::string_view s, AnimatorParameterType& out) {
    if (s == "Float")
        out = AnimatorParameterType::Float;
    else if (s == "Int")
        out = AnimatorParameterType::Int;
    else if (s == "Bool")
        out = AnimatorParameterType::Bool;
    else if (s == "Trigger")
        out = AnimatorParameterType::Trigger;
    else
        return false;
    return true;
}

bool ParseMode(std::string_view s, AnimatorConditionDef::Mode& out) {
    using M = AnimatorConditionDef::Mode;
    if (s == "If")
        out = M::If;
    else if (s == "IfNot")
        out = M::IfNot;
    else if (s == "Greater")
        out = M::Greater;
    else if (s == "Less")
        out = M::Less;
    else if (s == "Equals")
        out = M::Equals;
    else if (s == "NotEqual")
        out = M::NotEqual;
    else
        return false;
    return true;
}

// `stateNames` must already hold all the names of the layer, and `def` all the parameters, because
// both kinds of reference are resolved here.
bool ParseTransition(Reader& r, const json& j, const std::string& path, const AnimatorControllerDef& def,
                     const std::vector<std::string>& stateNames, AnimatorTransitionDef& out) {
    if (!j.is_object()) return r.Fail(path, "expected an object");
    std::string to;
    if (!r.String(j, "to", path, to, true)) return false;
    auto it = std::find(stateNames.begin(), stateNames.end(), to);
    if (it == stateNames.end()) return r.Fail(path + ".to", "no state named '" + to + "' in this layer");
    // Names were collected in state order, so the position is also the state index: "Run" in
    // {"Idle", "Run"} gives 1.
    out.to = static_cast<int>(it - stateNames.begin());
    if (!r.Bool(j, "hasExitTime", path, out.hasExitTime) || !r.Number(j, "exitTime", path, out.exitTime) ||
        !r.Number(j, "duration", path, out.duration) ||
        !r.Bool(j, "canTransitionToSelf", path, out.canTransitionToSelf)) {
        return false;
    }
    // Zero is allowed and means a cut: the machine then switches state at once instead of fading.
    if (out.duration < 0) return r.Fail(path + ".duration", "must not be negative");
    bool ok = true;
    if (const json* conds = r.Array(j, "conditions", path, ok)) {
        for (size_t i = 0; i < conds->size(); ++i) {
            const json& c = (*conds)[i];
            std::string cpath = path + ".conditions[" + std::to_string(i) + "]";
            if (!c.is_object()) return r.Fail(cpath, "expected an object");
            AnimatorConditionDef cond;
            // A condition that gives only a parameter therefore tests for a non-zero value, which
            // suits Bool and Trigger.
            std::string parameter, mode = "If";
            if (!r.String(c, "parameter", cpath, parameter, true) ||
                !r.String(c, "mode", cpath, mode, false) ||
                !r.Number(c, "threshold", cpath, cond.threshold)) {
                return false;
            }
            cond.parameter = def.FindParameter(parameter);
            if (cond.parameter < 0)
                return r.Fail(cpath + ".parameter", "no parameter named '" + parameter + "'");
            if (!ParseMode(mode, cond.mode)) return r.Fail(cpath + ".mode", "unknown mode '" + mode + "'");
            out.conditions.push_back(cond);
        }
    }
    // A "conditions" value of the wrong type skips the loop just like an absent one. Without this
    // check, a transition with an exit time would be accepted and lose its conditions.
    if (!ok) return false;
    if (!out.hasExitTime && out.conditions.empty()) {
        return r.Fail(path, "needs conditions or an exit time, or it would fire every frame");
    }
    return true;
}

// Reads the states in two passes, names first and contents second, then the default state and the
// any-state transitions, which both need the finished list.
bool ParseLayer(Reader& r, const json& j, const std::string& path, const AnimatorControllerDef& def,
                AnimatorLayerDef& layer) {
    if (!j.is_object()) return r.Fail(path, "expected an object");
    if (!r.String(j, "name", path, layer.name, true) || !r.Number(j, "weight", path, layer.defaultWeight) ||
        !r.Bool(j, "ikPass", path, layer.ikPass)) {
        return false;
    }
    bool ok = true;
    const json* states = r.Array(j, "states", path, ok);
    if (!ok) return false;
    if (states == nullptr || states->empty())
        return r.Fail(path + ".states", "a layer needs at least one state");
    // Collecting names up front lets a transition point to a state that appears later in the
    // array. Duplicates are refused because a target name has to mean one index.
    std::vector<std::string> names;
    for (size_t i = 0; i < states->size(); ++i) {
        const json& s = (*states)[i];
        std::string spath = path + ".states[" + std::to_string(i) + "]";
        if (!s.is_object()) return r.Fail(spath, "expected an object");
        std::string name;
        if (!r.String(s, "name", spath, name, true)) return false;
        if (std::find(names.begin(), names.end(), name) != names.end()) {
            return r.Fail(spath + ".name", "duplicate state '" + name + "'");
        }
        names.push_back(name);
    }
    for (size_t i = 0; i < states->size(); ++i) {
        const json& s = (*states)[i];
        std::string spath = path + ".states[" + std::to_string(i) + "]";
        AnimatorStateDef state;
        state.name = names[i];
        if (!r.Number(s, "length", spath, state.length) || !r.Number(s, "speed", spath, state.speed) ||
            !r.Bool(s, "loop", spath, state.loop)) {
            return false;
        }
        // Written as a negated comparison so that NaN is refused too. Zero passes, and the machine
        // applies a minimum length when it divides.
        if (!(state.length >= 0)) return r.Fail(spath + ".length", "must not be negative");
        if (const json* ts = r.Array(s, "transitions", spath, ok)) {
            for (size_t t = 0; t < ts->size(); ++t) {
                AnimatorTransitionDef tr;
                if (!ParseTransition(r, (*ts)[t], spath + ".transitions[" + std::to_string(t) + "]", def,
                                     names, tr)) {
                    return false;
                }
                state.transitions.push_back(std::move(tr));
            }
        }
        // `ok` was still true before the transitions were read, so false here can only mean that
        // "transitions" was not an array.
        if (!ok) return false;
        if (const json* es = r.Array(s, "events", spath, ok)) {
            for (size_t e = 0; e < es->size(); ++e) {
                const json& ej = (*es)[e];
                std::string epath = spath + ".events[" + std::to_string(e) + "]";
                if (!ej.is_object()) return r.Fail(epath, "expected an object");
                AnimationEventDef ev;
                // Number() fills floats only, so the integer goes through one and is then
                // truncated towards zero: 2.9 becomes 2.
                float intValue = 0;
                if (!r.Number(ej, "time", epath, ev.time) ||
                    !r.String(ej, "function", epath, ev.function, true) ||
                    !r.String(ej, "stringParameter", epath, ev.stringParameter, false) ||
                    !r.Number(ej, "floatParameter", epath, ev.floatParameter) ||
                    !r.Number(ej, "intParameter", epath, intValue)) {
                    return false;
                }
                ev.intParameter = static_cast<int>(intValue);
                state.events.push_back(std::move(ev));
            }
            // The machine emits events in list order within a cycle, so they must be ordered by
            // time. The stable sort keeps events with equal times in their authored order.
            std::stable_sort(
                state.events.begin(), state.events.end(),
                [](const AnimationEventDef& a, const AnimationEventDef& b) { return a.time < b.time; });
        }
        if (!ok) return false;
        layer.states.push_back(std::move(state));
    }
    // The first state is the default when the key is absent. The check for an empty array above
    // guarantees that there is one.
    std::string defaultState = names.front();
    if (!r.String(j, "defaultState", path, defaultState, false)) return false;
    // FindState searches `layer.states`, so this has to come after the loop that fills it.
    layer.defaultState = layer.FindState(defaultState);
    if (layer.defaultState < 0)
        return r.Fail(path + ".defaultState", "no state named '" + defaultState + "'");
    // These follow the same rules as a state's own transitions, including the need for a condition
    // or an exit time.
    if (const json* any = r.Array(j, "anyState", path, ok)) {
        for (size_t t = 0; t < any->size(); ++t) {
            AnimatorTransitionDef tr;
            if (!ParseTransition(r, (*any)[t], path + ".anyState[" + std::to_string(t) + "]", def, names,
                                 tr)) {
                return false;
            }
            layer.anyState.push_back(std::move(tr));
        }
    }
    return ok;
}

}  // namespace

// A linear search that returns the first match, or -1 if there is none. Callers must test for -1
// before using the result as an index.
int AnimatorLayerDef::FindState(std::string_view state) const {
    for (size_t i = 0; i < states.size(); ++i) {
        if (states[i].name == state) return static_cast<int>(i);
    }
    return -1;
}

int AnimatorControllerDef::FindParameter(std::string_view parameter) const {
    for (size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i].name == parameter) return static_cast<int>(i);
    }
    return -1;
}

std::shared_ptr<const AnimatorControllerDef> AnimatorControllerDef::FromJson(const json& j,
                                                                             std::string& error) {
    // Fail() does not overwrite existing text, so a message left from an earlier call would hide
    // the new one.
    error.clear();
    Reader r(error);
    auto def = std::make_shared<AnimatorControllerDef>();
    if (!j.is_object()) {
        r.Fail("controller", "expected an object");
        return nullptr;
    }
    if (!r.String(j, "name", "controller", def->name, false)) return nullptr;
    bool ok = true;
    if (const json* ps = r.Array(j, "parameters", "controller", ok)) {
        for (size_t i = 0; i < ps->size(); ++i) {
            const json& p = (*ps)[i];
            std::string path = "parameters[" + std::to_string(i) + "]";
            if (!p.is_object()) {
                r.Fail(path, "expected an object");
                return nullptr;
            }
            AnimatorParameterDef param;
            std::string type;
            if (!r.String(p, "name", path, param.name, true) || !r.String(p, "type", path, type, true) ||
                !r.Number(p, "default", path, param.defaultValue)) {
                return nullptr;
            }
            if (!ParseType(type, param.type)) {
                r.Fail(path + ".type", "unknown type '" + type + "' (Float, Int, Bool or Trigger)");
                return nullptr;
            }
            // Checked before the push, or the parameter would find itself and be reported as its
            // own duplicate.
            if (def->FindParameter(param.name) >= 0) {
                r.Fail(path + ".name", "duplicate parameter '" + param.name + "'");
                return nullptr;
            }
            def->parameters.push_back(std::move(param));
        }
    }
    if (!ok) return nullptr;
    const json* layers = r.Array(j, "layers", "controller", ok);
    if (!ok) return nullptr;
    if (layers == nullptr || layers->empty()) {
        r.Fail("controller.layers", "a controller needs at least one layer");
        return nullptr;
    }
    // The parameter list is finished by now and does not change again, so the indices stored in
    // conditions stay valid.
    for (size_t i = 0; i < layers->size(); ++i) {
        AnimatorLayerDef layer;
        // Returning null drops the whole definition, including the layers that had already parsed.
        if (!ParseLayer(r, (*layers)[i], "layers[" + std::to_string(i) + "]", *def, layer)) return nullptr;
        def->layers.push_back(std::move(layer));
    }
    return def;
}

}  // namespace kora
