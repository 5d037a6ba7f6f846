/*
 * Derives world poses from local position, rotation and scale by walking up the parent chain, and
 * turns world-space input back into local values. No world value is cached, so a change to an
 * ancestor shows in the next read, at a cost that grows with depth. SetParent is where links
 * change: it keeps child lists, scene roots, scene pointers and active state in step.
 */
#include "platform/engine/transform.h"

#include <algorithm>

#include "platform/engine/game_object.h"
#include "platform/engine/runtime.h"

namespace kora {

Vector3 Transform::position() const {
    if (parent_ == nullptr) return localPosition_;
    return parent_->TransformPoint(localPosition_);
}

Quaternion Transform::rotation() const {
    Quaternion q = localRotation_;
    // Each ancestor multiplies on the left so that its turn applies after those below it: local L
    // under parent P under root R gives R * P * L.
    for (const Transform* p = parent_; p != nullptr; p = p->parent_)
        q = p->localRotation_ * q;
    return q;
}

// Multiplies the scales axis by axis and ignores rotations between levels: (1, 2, 1) under (2, 2,
// 2) gives (2, 4, 2).
Vector3 Transform::lossyScale() const {
    Vector3 s = localScale_;
    for (const Transform* p = parent_; p != nullptr; p = p->parent_)
        s = Vector3::Scale(p->localScale_, s);
    return s;
}

void Transform::SetPosition(Vector3 p) {
    localPosition_ = parent_ == nullptr ? p : parent_->InverseTransformPoint(p);
}

void Transform::SetRotation(Quaternion q) {
    // The parent's inverse goes on the left to cancel the factor that rotation() puts there.
    // Normalizing keeps rounding errors from growing when a rotation is repeatedly read, turned
    // and stored.
    localRotation_ = (parent_ == nullptr ? q : Quaternion::Inverse(parent_->rotation()) * q).normalized();
}

void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
    SetPosition(p);
    SetRotation(q);
}

Vector3 Transform::TransformPoint(Vector3 p) const {
    // Scale comes first, then rotation, then translation: with scale 2, no rotation and position
    // (5, 0, 0), the point (1, 0, 0) becomes (7, 0, 0) in the parent's space.
    Vector3 r = localPosition_ + localRotation_ * Vector3::Scale(localScale_, p);
    return parent_ == nullptr ? r : parent_->TransformPoint(r);
}

namespace {
// An axis with zero scale yields 0 instead of infinity or NaN: (6, 4, 1) divided by (2, 0, 1)
// gives (3, 0, 1).
Vector3 SafeDivide(Vector3 v, Vector3 s) {
    auto d = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
    return {d(v.x, s.x), d(v.y, s.y), d(v.z, s.z)};
}
}  // namespace

Vector3 Transform::InverseTransformPoint(Vector3 p) const {
    // Ancestors are undone first, from the root down, then this transform's own translation,
    // rotation and scale, the exact reverse of TransformPoint.
    Vector3 local = parent_ == nullptr ? p : parent_->InverseTransformPoint(p);
    return SafeDivide(Quaternion::Inverse(localRotation_) * (local - localPosition_), localScale_);
}

Vector3 Transform::TransformVector(Vector3 v) const {
    Vector3 r = localRotation_ * Vector3::Scale(localScale_, v);
    return parent_ == nullptr ? r : parent_->TransformVector(r);
}

Vector3 Transform::InverseTransformVector(Vector3 v) const {
    Vector3 local = parent_ == nullptr ? v : parent_->InverseTransformVector(v);
    return SafeDivide(Quaternion::Inverse(localRotation_) * local, localScale_);
}

Matrix4x4 Transform::localToWorldMatrix() const {
    Matrix4x4 m = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    return parent_ == nullptr ? m : parent_->localToWorldMatrix() * m;
}

void Transform::LookAt(Vector3 worldPoint, Vector3 worldUp) {
    Vector3 dir = worldPoint - position();
    // A target within about 1e-6 units gives no usable direction, so the rotation is left as it
    // was.
    if (dir.sqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(dir, worldUp));
}

void Transform::Rotate(Vector3 eulers, Space space) {
    Quaternion q = Quaternion::Euler(eulers);
    if (space == Space::Self) {
        // Multiplying on the right turns about the object's own axes; the world branch multiplies
        // on the left to turn about the world's.
        SetLocalRotation(localRotation_ * q);
    } else {
        SetRotation(q * rotation());
    }
}

void Transform::Rotate(Vector3 axis, float degrees, Space space) {
    if (space == Space::Self) {
        SetLocalRotation(localRotation_ * Quaternion::AngleAxis(degrees, axis));
    } else {
        SetRotation(Quaternion::AngleAxis(degrees, axis) * rotation());
    }
}

void Transform::Translate(Vector3 delta, Space space) {
    SetPosition(position() + (space == Space::Self ? TransformDirection(delta) : delta));
}

namespace {
void SetSceneOfTree(Transform& t, Scene* scene) {
    t.gameObject().SetScene(scene);
    for (Transform* child : t.children())
        SetSceneOfTree(*child, scene);
}
}  // namespace

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // Tested before any link changes, so a refused move leaves both hierarchies intact.
    if (gameObject().freeing_ || (parent != nullptr && parent->gameObject().freeing_)) {
        Debug::LogError("Can't move '" + gameObject().name() +
                        "' into or out of a hierarchy that is being destroyed");
        return;
    }
    // The walk starts at the new parent itself, so parenting a transform to itself is refused as
    // well as to a descendant.
    for (Transform* p = parent; p != nullptr; p = p->parent_) {
        if (p == this) return;  // would make a cycle
    }
    // Must be read before parent_ changes, because these getters walk the current chain.
    const Vector3 worldPos = position();
    const Quaternion worldRot = rotation();
    const Vector3 worldScale = lossyScale();
    GameObject& go = gameObject();
    if (parent_ != nullptr) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    } else {
        runtime().scenes().RemoveRoot(go);
    }
    parent_ = parent;
    if (parent_ != nullptr) {
        parent_->children_.push_back(this);
        // The whole subtree follows, or a descendant would keep naming a scene that may be gone.
        SetSceneOfTree(*this, parent_->gameObject().scene_);
    } else {
        runtime().scenes().AddRoot(go);
    }
    // Solves the local values against the new chain, with scale handled per axis: world 6 under a
    // parent of 2 becomes local 3. Without the flag the local values stay and the object's world
    // pose follows the new parent.
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        const Vector3 parentScale = parent_ == nullptr ? Vector3::one : parent_->lossyScale();
        localScale_ = SafeDivide(worldScale, parentScale);
    }
    // A root counts as having an active parent.
    if (!go.constructing_) go.RefreshActive(parent_ == nullptr || parent_->gameObject().activeInHierarchy());
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_ != nullptr)
        t = t->parent_;
    return *t;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

// Walks one path segment at a time, so "a/../b" enters a, returns, then enters b. Empty segments
// and "." are skipped, and an empty path returns this transform.
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        const Transform* next = nullptr;
        if (part == "..") {
            next = current->parent_;
        } else {
            for (Transform* c : current->children_) {
                // Objects already marked for destruction are passed over, so a live sibling with
                // the same name can still be found.
                if (!c->gameObject().destroyRequested() && c->gameObject().name() == part) {
                    next = c;
                    break;
                }
            }
        }
        if (next == nullptr) return nullptr;
        current = next;
    }
    return const_cast<Transform*>(current);
}

bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t != nullptr; t = t->parent_) {
        // A transform counts as a child of itself.
        if (t == &other) return true;
    }
    return false;
}

int Transform::GetSiblingIndex() const {
    const std::vector<Transform*>* list = parent_ != nullptr ? &parent_->children_ : nullptr;
    if (list == nullptr) return runtime().scenes().RootIndex(gameObject());
    auto it = std::find(list->begin(), list->end(), this);
    return static_cast<int>(it - list->begin());
}

void Transform::SetSiblingIndex(int index) {
    if (parent_ == nullptr) {
        runtime().scenes().SetRootIndex(gameObject(), index);
        return;
    }
    auto& list = parent_->children_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // Clamped after the removal, so the index is the final position: moving A to 2 in [A, B, C]
    // gives [B, C, A].
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    // Under a parent, the clamp turns this huge index into the end of the list.
    SetSiblingIndex(1 << 30);
}

void Transform::DetachChildren() {
    while (!children_.empty())
        children_.back()->SetParent(nullptr, true);
}

}  // namespace kora
