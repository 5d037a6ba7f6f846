/*
 * Finds, parses and caches JSON files below the content root, and keeps the table of 32 layer
 * names. Template and scene lookups check the plain name, build a relative path and go through the
 * same reader as other files. The mutex guards only the cache, since the layer table is filled in
 * the constructor and just read later.
 */
#include "platform/engine/content_library.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/engine/runtime.h"

namespace kora {

namespace fs = std::filesystem;

// Built-in names come first so that the layer file can replace them. Slots given no name stay
// empty.
ContentLibrary::ContentLibrary(std::string root) : root_(std::move(root)) {
    layers_[0] = "Default";
    layers_[1] = "TransparentFX";
    layers_[2] = "Ignore Raycast";
    layers_[4] = "Water";
    layers_[5] = "UI";
    LoadLayers();
}

std::string ContentLibrary::DefaultRoot() {
    if (const char* p = std::getenv("KORA_CONTENT"); p != nullptr && *p != '\0') return p;
    return std::string(KORA_SOURCE_DIR) + "/content";
}

// Judges the text of the path alone, without touching the disk. A ".." part is refused even where
// the path would stay inside, as in "a/../b.json", while a file called "..a" passes.
bool ContentLibrary::IsSafeRelativePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos) return false;
    // File calls stop at a NUL character, so they would open a different path from the one checked
    // and cached.
    if (path.find('\0') != std::string_view::npos) return false;
    for (const auto& part : fs::path(path)) {
        if (part == "..") return false;
    }
    return true;
}

// With no slash allowed, a name cannot select another folder once it is placed between the folder
// and ".json". Two dots in a row are refused anywhere, so "a..b" fails too.
bool ContentLibrary::IsSafeName(std::string_view name) {
    if (name.empty() || name.size() > 128 || name == "." || name == "..") return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == ' ' || c == '_' || c == '-' || c == '.' || c == '(' || c == ')';
        if (!ok) return false;
    }
    return name.find("..") == std::string_view::npos;
}

// Failures are not cached, so a file that was missing or malformed is tried again on the next
// call. A successful result stays for the life of the library, and later changes on disk are not
// seen.
JsonPtr ContentLibrary::ReadJson(std::string_view relativePath, std::string* error) {
    auto fail = [&](std::string message) -> JsonPtr {
        if (error != nullptr) *error = std::move(message);
        return nullptr;
    };
    if (!IsSafeRelativePath(relativePath)) {
        return fail("content path '" + std::string(relativePath) +
                    "' is not a path inside the content folder");
    }
    const std::string key(relativePath);
    {
        std::lock_guard lock(mutex_);
        if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    }
    const std::string display = "content/" + key;
    std::ifstream in(fs::path(root_) / key, std::ios::binary);
    if (!in) return fail(display + ": file not found");
    std::stringstream buffer;
    buffer << in.rdbuf();
    auto parsed = std::make_shared<nlohmann::json>();
    try {
        *parsed = nlohmann::json::parse(buffer.str());
    } catch (const nlohmann::json::parse_error& e) {
        std::string what = e.what();
        // "[json.exception.parse_error.101] parse error at line 3, column 5: ..." → keep from "line".
        if (auto at = what.find("line"); at != std::string::npos) what = what.substr(at);
        return fail(display + ": malformed JSON at " + what);
    }
    // The lock was released while reading, so another thread may have stored the same file
    // meanwhile. emplace then keeps that entry, and both callers share one document.
    std::lock_guard lock(mutex_);
    auto [it, inserted] = cache_.emplace(key, std::move(parsed));
    return it->second;
}

JsonPtr ContentLibrary::Template(std::string_view name, std::string* error) {
    if (!IsSafeName(name)) {
        if (error != nullptr) *error = "'" + std::string(name) + "' is not a template name";
        return nullptr;
    }
    return ReadJson("templates/" + std::string(name) + ".json", error);
}

JsonPtr ContentLibrary::SceneFile(std::string_view name, std::string* error) {
    if (!IsSafeName(name)) {
        if (error != nullptr) *error = "'" + std::string(name) + "' is not a scene name";
        return nullptr;
    }
    return ReadJson("scenes/" + std::string(name) + ".json", error);
}

bool ContentLibrary::Exists(std::string_view relativePath) const {
    if (!IsSafeRelativePath(relativePath)) return false;
    std::error_code ec;
    return fs::is_regular_file(fs::path(root_) / std::string(relativePath), ec);
}

// A missing file is normal and leaves the built-in names; a broken one is reported and also leaves
// them.
void ContentLibrary::LoadLayers() {
    if (!Exists("Layers.json")) return;
    std::string error;
    JsonPtr json = ReadJson("Layers.json", &error);
    if (!json || !json->is_object()) {
        std::fprintf(stderr, "%s\n",
                     error.empty() ? "content/Layers.json: expected an object" : error.c_str());
        return;
    }
    for (const auto& [key, value] : json->items()) {
        char* end = nullptr;
        long index = std::strtol(key.c_str(), &end, 10);
        // Text left after the number means the key was not purely numeric: "8a" stops at the "a"
        // and is skipped, and the other entries still load.
        if (*end != '\0' || index < 0 || index > 31 || !value.is_string()) {
            std::fprintf(stderr, "content/Layers.json: %s: expected a layer number 0-31 with a name\n",
                         key.c_str());
            continue;
        }
        layers_[static_cast<size_t>(index)] = value.get<std::string>();
    }
}

// Empty slots are passed over, so an empty name gives -1 instead of the first unnamed layer.
int ContentLibrary::NameToLayer(std::string_view name) const {
    for (size_t i = 0; i < layers_.size(); ++i) {
        if (!layers_[i].empty() && layers_[i] == name) return static_cast<int>(i);
    }
    return -1;
}

const std::string& ContentLibrary::LayerToName(int layer) const {
    // Static because the function returns a reference, which must outlive the call.
    static const std::string kNone;
    if (layer < 0 || layer >= 32) return kNone;
    return layers_[static_cast<size_t>(layer)];
}

int LayerMask::NameToLayer(std::string_view name) {
    return Runtime::Get().content().NameToLayer(name);
}
std::string LayerMask::LayerToName(int layer) {
    return Runtime::Get().content().LayerToName(layer);
}

}  // namespace kora
