/*
 * Keeps the quality levels, the current level and the filtering mode in a QualityState held by the
 * runtime, which the static QualitySettings calls read and write through State(). The state starts
 * from a built-in list, and its constructor then lets the content file replace names and level
 * together. Later level changes are clamped to the list and counted.
 */
#include "platform/media/quality_settings.h"

#include "platform/engine/log.h"
#include "platform/engine/runtime.h"

namespace kora {

namespace {

// Keeps the built-in levels when the file is absent or malformed (the error names the field).
void LoadLevels(QualityState& s) {
    Runtime& rt = Runtime::Get();
    if (!rt.content().Exists("QualitySettings.json")) return;
    std::string error;
    JsonPtr json = rt.content().ReadJson("QualitySettings.json", &error);
    auto fail = [](const std::string& what) { Debug::LogError("content/QualitySettings.json: " + what); };
    if (!json) return fail(error);
    if (!json->is_object()) return fail("expected an object");
    auto it = json->find("names");
    if (it == json->end() || !it->is_array() || it->empty())
        return fail("names: expected a list of level names");
    std::vector<std::string> read;
    for (const auto& n : *it) {
        if (!n.is_string()) return fail("names: expected strings");
        read.push_back(n.get<std::string>());
    }
    // Without a default the last level is chosen. A default is clamped, so with three names 7
    // gives 2 and -1 gives 0.
    int level = static_cast<int>(read.size()) - 1;
    auto d = json->find("default");
    if (d != json->end()) {
        if (!d->is_number_integer()) return fail("default: expected a level index");
        level = std::clamp(d->get<int>(), 0, static_cast<int>(read.size()) - 1);
    }
    // The state is written only after every check has passed, so a rejected file cannot leave a
    // level that belongs to another list.
    s.names = std::move(read);
    s.level = level;
}

}  // namespace

QualityState::QualityState() {
    names = {"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
    level = 3;
    LoadLevels(*this);
}

namespace {
QualityState& State() {
    return Runtime::Get().Service<QualityState>();
}
}  // namespace

const std::vector<std::string>& QualitySettings::names() {
    return State().names;
}
int QualitySettings::GetQualityLevel() {
    return State().level;
}

void QualitySettings::SetQualityLevel(int level, bool /*applyExpensiveChanges*/) {
    QualityState& s = State();
    int last = static_cast<int>(s.names.size()) - 1;
    if (level < 0 || level > last) {
        Debug::LogWarning(Format("QualitySettings: level {0} does not exist, using {1}", level,
                                 std::clamp(level, 0, last)));
        level = std::clamp(level, 0, last);
    }
    // Compared after clamping: asking for level 9 of six while already at 5 warns but counts no
    // change.
    if (s.level != level) ++s.changes;
    s.level = level;
}

AnisotropicFiltering QualitySettings::anisotropicFiltering() {
    return State().anisotropicFiltering;
}
void QualitySettings::SetAnisotropicFiltering(AnisotropicFiltering mode) {
    State().anisotropicFiltering = mode;
}

}  // namespace kora
