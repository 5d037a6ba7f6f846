/*
 * Turns a map's scene content into a short text of objective counts for one mode. Describe has
 * ReadKinds fill a table of component types with their words and a count of zero, runs Count over
 * the scene's objects, then joins the entries that were found. Count only raises types already in
 * the table, so the table has to be filled first.
 */
#include "map_objectives.h"

#include <map>
#include <vector>

#include "platform/engine/content_library.h"

namespace kora {
namespace {

using nlohmann::json;

constexpr int kMaxTemplateDepth = 16;  // as the object builder: deeper is a cycle

struct Kind {
    std::string one, many;
    int count = 0;
};

// The pointer refers to the string inside `node`, so it lasts only as long as that JSON does. Null
// covers a node that is no object, an absent key and a value that is not a string.
const std::string* Text(const json& node, const char* key) {
    if (!node.is_object()) return nullptr;
    auto it = node.find(key);
    return it != node.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
}

// The table's entries the mode uses, by component type.
bool ReadKinds(ContentLibrary& content, const std::string& mode, std::map<std::string, Kind>& kinds,
               std::string& warning) {
    // Content without the table is no error: kinds stays empty and no warning is set.
    if (!content.Exists("MapObjectives.json")) return true;
    std::string error;
    JsonPtr table = content.ReadJson("MapObjectives.json", &error);
    const json* list = nullptr;
    if (table && table->is_object() && table->contains("objectives")) list = &(*table)["objectives"];
    if (list == nullptr || !list->is_array()) {
        warning = error.empty() ? "content/MapObjectives.json: objectives: expected an array" : error;
        return false;
    }
    for (size_t i = 0; i < list->size(); ++i) {
        const json& entry = (*list)[i];
        const std::string *type = Text(entry, "type"), *one = Text(entry, "one"), *many = Text(entry, "many");
        if (type == nullptr || one == nullptr || many == nullptr) {
            warning = "content/MapObjectives.json: objectives[" + std::to_string(i) +
                      "]: expected \"type\", \"one\" and \"many\" texts";
            return false;
        }
        bool used = true;
        // A missing, empty or non-array "modes" puts the entry in use for every mode.
        if (auto modes = entry.find("modes"); modes != entry.end() && modes->is_array() && !modes->empty()) {
            used = false;
            for (const json& m : *modes)
                used = used || (m.is_string() && m.get_ref<const std::string&>() == mode);
        }
        // A type listed twice keeps the later entry's words.
        if (used) kinds[*type] = Kind{*one, *many, 0};
    }
    return true;
}

// Only a template step adds to the depth; children keep their parent's. A template that instances
// itself is entered at depths 1 to 16 and dropped at 17. Components of the template and of the
// node add up: one flag in each gives 2.
void Count(ContentLibrary& content, const json& node, int depth, std::map<std::string, Kind>& kinds) {
    if (!node.is_object() || depth > kMaxTemplateDepth) return;
    if (const std::string* name = Text(node, "template")) {
        if (JsonPtr nested = content.Template(*name)) Count(content, *nested, depth + 1, kinds);
    }
    if (auto list = node.find("components"); list != node.end() && list->is_array()) {
        for (const json& component : *list) {
            const std::string* type = Text(component, "type");
            if (type == nullptr) continue;
            if (auto kind = kinds.find(*type); kind != kinds.end()) ++kind->second.count;
        }
    }
    if (auto children = node.find("children"); children != node.end() && children->is_array()) {
        for (const json& child : *children)
            Count(content, child, depth, kinds);
    }
}

}  // namespace

std::string MapObjectives::Describe(ContentLibrary& content, const std::string& map, const std::string& mode,
                                    std::string& warning) {
    std::map<std::string, Kind> kinds;
    if (!ReadKinds(content, mode, kinds, warning) || kinds.empty()) return "no objectives";
    std::string error;
    JsonPtr scene = content.SceneFile(map, &error);
    if (!scene) {
        warning = error;
        return "no objectives";
    }
    if (auto objects = scene->find("objects"); objects != scene->end() && objects->is_array()) {
        for (const json& node : *objects)
            Count(content, node, 0, kinds);
    }
    std::string out;
    // The map sorts by type, so the order of the text does not depend on the scene's. Counts of 2,
    // 0 and 1 give two parts, the first in the plural.
    for (const auto& [type, kind] : kinds) {
        if (kind.count == 0) continue;
        out += (out.empty() ? "" : ", ") + std::to_string(kind.count) + " " +
               (kind.count == 1 ? kind.one : kind.many);
    }
    return out.empty() ? "no objectives" : out;
}

}  // namespace kora
