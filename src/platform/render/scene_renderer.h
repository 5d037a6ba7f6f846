#pragma once
// The forward renderer of the 3D scene (internal to the render library). Each frame it gathers the enabled
// renderers and lights once, then draws every enabled camera: cameras with a render target first, then the
// screen cameras, each group by depth (lowest first), each into its viewport rectangle, clearing as its
// flags say. Draws are sorted by texture and mesh; lighting is per-pixel Lambert from the brightest
// directional light, an ambient term and up to eight point (or spot, drawn as point) lights. Lines and
// particles follow each camera's opaque pass, then its vignette.

#include <string>
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/engine/math.h"
#include "platform/engine/ref.h"
#include "platform/render/effect_renderer.h"
#include "platform/render/shader_program.h"

namespace kora {
class Camera;
class ContentLibrary;
struct Scene;
class Runtime;
}  // namespace kora

namespace kora::render {

struct GpuMesh;
class MeshLibrary;
class TextureLibrary;
class VignettePass;

class SceneRenderer {
  public:
    static constexpr int kMaxPointLights = 8;

    SceneRenderer(const GlApi& gl, MeshLibrary& meshes, TextureLibrary& textures, VignettePass& vignette);
    bool Init(std::string* error);
    // Draws the cameras of the current runtime; the screen is `width` x `height` pixels, framebuffer 0.
    void Draw(Runtime& runtime, int width, int height);
    int drawCalls() const { return drawCalls_; }
    // Cameras drawn in the last frame (hidden ones are skipped).
    int cameraCount() const { return camerasDrawn_; }

  private:
    struct Item {
        const GpuMesh* mesh = nullptr;
        GLuint texture = 0;
        Color color;
        Vector4 textureTransform;  // scale xy, offset zw
        glm::mat4 model{1.0f};
        int layerBit = 1;
    };
    void Collect(Runtime& runtime);
    // The active scene's "settings.render" ("ambient": a colour), read again when the scene changes.
    void ReadSceneSettings(Runtime& runtime);
    void DrawCamera(Camera& camera, int targetWidth, int targetHeight, GLuint framebuffer);

    const GlApi& gl_;
    MeshLibrary& meshes_;
    TextureLibrary& textures_;
    VignettePass& vignette_;
    EffectRenderer effects_;
    ShaderProgram lit_;
    GLint uViewProj_ = -1, uModel_ = -1, uNormal_ = -1, uColor_ = -1, uTex_ = -1, uTexST_ = -1,
          uAmbient_ = -1, uLightDir_ = -1, uLightColor_ = -1, uPointCount_ = -1, uPointPos_ = -1,
          uPointColor_ = -1;

    // Reused every frame, so a running scene allocates nothing here.
    std::vector<Item> items_;
    std::vector<Camera*> cameras_;
    Vector3 lightDirection_;  // towards the light
    Color lightColor_ = Color::black;
    std::vector<float> pointPositions_;  // xyz, range
    std::vector<float> pointColors_;     // rgb × intensity
    int pointCount_ = 0;
    Color ambient_;
    const Scene* settingsScene_ = nullptr;
    std::string settingsSceneName_;
    float brightest_ = -1;               // intensity of the chosen directional light
    ContentLibrary* content_ = nullptr;  // during Collect
    int drawCalls_ = 0;
    int camerasDrawn_ = 0;
};

}  // namespace kora::render
