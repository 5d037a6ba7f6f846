#pragma once
// Read-only content under one folder (content/ by default): data assets, templates, scenes and the layer
// table. Parsed files are cached and shared by every runtime that uses this library; nothing here is written
// after loading, so runtimes may share one library across threads.

#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include <nlohmann/json.hpp>

namespace kora {

using JsonPtr = std::shared_ptr<const nlohmann::json>;

class ContentLibrary {
  public:
    explicit ContentLibrary(std::string root = DefaultRoot());

    // $KORA_CONTENT, else the source tree's content folder.
    static std::string DefaultRoot();
    const std::string& root() const { return root_; }

    // A file relative to the root ("GameData.json", "templates/Crate.json"). Null with `error` set when the
    // path is unsafe (absolute, or leaving the root), missing or not valid JSON.
    JsonPtr ReadJson(std::string_view relativePath, std::string* error = nullptr);
    JsonPtr Template(std::string_view name, std::string* error = nullptr);
    JsonPtr SceneFile(std::string_view name, std::string* error = nullptr);
    bool Exists(std::string_view relativePath) const;
    // Template and scene names are plain names: letters, digits, spaces and "_-.()" only.
    static bool IsSafeName(std::string_view name);

    // Named layers: "Default" 0, "TransparentFX" 1, "Ignore Raycast" 2, "Water" 4, "UI" 5, and the names of
    // Layers.json ({"8": "Player", ...}) when the file exists.
    int NameToLayer(std::string_view name) const;
    const std::string& LayerToName(int layer) const;

  private:
    static bool IsSafeRelativePath(std::string_view path);
    void LoadLayers();

    std::string root_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, JsonPtr> cache_;
    std::array<std::string, 32> layers_;
};

// Layer masks by name, through the current runtime's content.
class LayerMask {
  public:
    static int NameToLayer(std::string_view name);
    static std::string LayerToName(int layer);
    template <class... Names>
    static int GetMask(const Names&... names) {
        int mask = 0;
        ((mask |= MaskOf(std::string_view(names))), ...);
        return mask;
    }
    static constexpr int kEverything = ~0;
    // Every layer but "Ignore Raycast".
    static constexpr int kDefaultRaycastLayers = ~(1 << 2);

  private:
    static int MaskOf(std::string_view name) {
        int layer = NameToLayer(name);
        return layer < 0 ? 0 : (1 << layer);
    }
};

}  // namespace kora
