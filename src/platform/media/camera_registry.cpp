/*
 * Keeps the enabled cameras in the order they were added, each at most once, through references
 * that test false when their camera is gone.
 */
#include "platform/media/camera_registry.h"

#include <algorithm>

#include "platform/media/camera.h"

namespace kora {

void CameraRegistry::Add(Camera* camera) {
    for (const Ref<Camera>& c : cameras_) {
        // A repeated add keeps the camera's original place.
        if (c.get() == camera) return;
    }
    cameras_.emplace_back(camera);
}

void CameraRegistry::Remove(Camera* camera) {
    std::erase_if(cameras_, [camera](const Ref<Camera>& c) { return !c || c.get() == camera; });
}

const std::vector<Ref<Camera>>& CameraRegistry::cameras() {
    std::erase_if(cameras_, [](const Ref<Camera>& c) { return !c; });
    return cameras_;
}

}  // namespace kora
