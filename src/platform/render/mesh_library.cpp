/*
 * Turns mesh names into vertex and index buffers, creating them on the first request and answering
 * later ones from a map. Failures are stored as well, as entries with a count of zero, so a bad
 * name costs one read and one log line. Creation and destruction both issue GL calls, so the
 * context must be current for each.
 */
#include "platform/render/mesh_library.h"

#include <nlohmann/json.hpp>

#include "platform/engine/content_library.h"
#include "platform/engine/log.h"
#include "platform/render/mesh_data.h"

namespace kora::render {

MeshLibrary::~MeshLibrary() {
    for (auto& [name, m] : meshes_) {
        // Failed entries own no GL objects.
        if (m.count == 0) continue;
        gl_.DeleteVertexArrays(1, &m.vao);
        gl_.DeleteBuffers(1, &m.vbo);
        gl_.DeleteBuffers(1, &m.ibo);
    }
}

const GpuMesh* MeshLibrary::Get(std::string_view name, ContentLibrary& content) {
    if (auto it = meshes_.find(name); it != meshes_.end())
        return it->second.count > 0 ? &it->second : nullptr;
    MeshData data = MeshData::Primitive(name);
    // Primitives come first, so an asset named plainly "Cube" is never read; "meshes/Cube.json"
    // would be.
    if (data.indices.empty()) {
        std::string path(name);
        if (!path.ends_with(".json")) path = "meshes/" + path + ".json";
        std::string error;
        auto json = content.ReadJson(path, &error);
        if (!json || !MeshData::FromJson(*json, data, &error)) {
            Debug::LogError("Mesh " + std::string(name) + ": " + error);
            meshes_.emplace(std::string(name), GpuMesh{});
            return nullptr;
        }
    }
    return Upload(std::string(name), data);
}

const GpuMesh* MeshLibrary::Upload(std::string name, const MeshData& data) {
    GpuMesh m;
    // Failed names count too, so ids may have gaps: after one failure, the first mesh gets id 2.
    m.id = static_cast<int>(meshes_.size()) + 1;
    m.count = static_cast<GLsizei>(data.indices.size());
    gl_.GenVertexArrays(1, &m.vao);
    gl_.BindVertexArray(m.vao);
    gl_.GenBuffers(1, &m.vbo);
    gl_.BindBuffer(GL_ARRAY_BUFFER, m.vbo);
    gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                   data.vertices.data(), GL_STATIC_DRAW);
    gl_.GenBuffers(1, &m.ibo);
    // The index buffer binding is recorded in the bound vertex array, so it must be made before
    // that is unbound below.
    gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    gl_.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
                   data.indices.data(), GL_STATIC_DRAW);
    const GLsizei stride = sizeof(MeshVertex);
    gl_.EnableVertexAttribArray(0);
    gl_.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    gl_.EnableVertexAttribArray(1);
    gl_.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    gl_.EnableVertexAttribArray(2);
    gl_.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    gl_.BindVertexArray(0);
    auto [it, inserted] = meshes_.insert_or_assign(std::move(name), m);
    // Map entries do not move when others are added, so callers may keep this pointer while the
    // library lives.
    return &it->second;
}

}  // namespace kora::render
