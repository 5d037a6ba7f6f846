#pragma once
// Static triangle mesh: inline "vertices"/"triangles", or "mesh", a content file
// {"vertices": [[x, y, z], ...], "triangles": [i, j, k, ...]}. Front faces are where (b - a) x (c - a)
// points; rays hit front faces only.

#include <memory>
#include <string>
#include <vector>

#include "platform/physics/collider.h"

namespace kora {

class MeshCollider : public Collider {
  public:
    std::string mesh;
    std::vector<Vector3> vertices;
    std::vector<int> triangles;

    phys::ShapeDesc BuildShape(Vector3 lossyScale) const override;
    phys::BodyKind BodyKindFor() const override { return phys::BodyKind::Static; }
    void OnEnable() override;

    const std::shared_ptr<const phys::TriangleMesh>& sharedMesh() const { return shared_; }

  private:
    std::shared_ptr<const phys::TriangleMesh> shared_;
};

}  // namespace kora
