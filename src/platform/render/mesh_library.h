#pragma once
// Meshes on the GPU, uploaded once per name and shared by every renderer that names them: the primitives,
// and mesh assets from content ("ramp" or "meshes/ramp.json" read as content/meshes/ramp.json).

#include <map>
#include <string>
#include <string_view>

#include "platform/render/gl_api.h"

namespace kora {
class ContentLibrary;
}

namespace kora::render {

struct MeshData;

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;  // indices
    int id = 0;         // sort key
};

class MeshLibrary {
  public:
    explicit MeshLibrary(const GlApi& gl) : gl_(gl) {}
    ~MeshLibrary();
    MeshLibrary(const MeshLibrary&) = delete;
    MeshLibrary& operator=(const MeshLibrary&) = delete;

    // Null when the name is neither a primitive nor a readable mesh asset (logged once per name).
    const GpuMesh* Get(std::string_view name, ContentLibrary& content);
    const GpuMesh* Upload(std::string name, const MeshData& data);
    size_t size() const { return meshes_.size(); }

  private:
    const GlApi& gl_;
    std::map<std::string, GpuMesh, std::less<>> meshes_;  // count 0: failed, not asked again
};

}  // namespace kora::render
