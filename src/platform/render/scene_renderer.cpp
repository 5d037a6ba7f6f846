/*
 * Turns one runtime's scene into GL draws for a frame. Draw first makes sure every camera's target
 * texture exists, then Collect walks the scene once into a flat list of items and light arrays,
 * and DrawCamera replays that list for each camera that is not hidden. The list stores raw texture
 * ids and mesh pointers, so targets have to be created before collecting and must keep their size
 * and sample count until the last camera is drawn. Init has to succeed before Draw, since it
 * builds the lit program and looks up the uniforms that DrawCamera sets.
 */
#include "platform/render/scene_renderer.h"

#include <algorithm>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <nlohmann/json.hpp>

#include "platform/engine/log.h"
#include "platform/engine/runtime.h"
#include "platform/engine/transform.h"
#include "platform/media/camera.h"
#include "platform/media/light.h"
#include "platform/media/post_processing.h"
#include "platform/media/renderer.h"
#include "platform/media/screen.h"
#include "platform/media/vignette.h"
#include "platform/render/mesh_library.h"
#include "platform/render/texture_library.h"
#include "platform/render/vignette_pass.h"

namespace kora::render {

namespace {

// Has no version line because ShaderProgram puts the context's header in front of it. The three
// attribute locations have to agree with the vertex arrays that the mesh library builds. uTexST
// carries scale in xy and offset in zw, so a scale of 2 with offset 0.5 maps u = 1 to 2.5.
const char* kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform mat3 uNormal;
uniform vec4 uTexST;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = uNormal * aNormal;
    vUv = aUv * uTexST.xy + uTexST.zw;
    gl_Position = uViewProj * world;
}
)";

// The array sizes and the loop bound of 8 have to stay equal to kMaxPointLights. A point light
// fades with the square of the remaining range: at distance 5 with range 10, fade is 0.5 and a
// quarter of the light arrives. The 1e-4 floor avoids dividing by zero when a fragment sits
// exactly at the light.
const char* kLitFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
uniform vec4 uColor;
uniform sampler2D uTex;
uniform vec3 uAmbient;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform int uPointCount;
uniform vec4 uPointPos[8];
uniform vec3 uPointColor[8];
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    vec3 light = uAmbient + uLightColor * max(dot(n, uLightDir), 0.0);
    for (int i = 0; i < 8; ++i) {
        if (i >= uPointCount) break;
        vec3 d = uPointPos[i].xyz - vWorld;
        float dist = length(d);
        float fade = clamp(1.0 - dist / uPointPos[i].w, 0.0, 1.0);
        light += uPointColor[i] * fade * fade * max(dot(n, d / max(dist, 1e-4)), 0.0);
    }
    vec4 albedo = uColor * texture(uTex, vUv);
    fragColor = vec4(albedo.rgb * light, albedo.a);
}
)";

// Ambient light used when the active scene sets none or sets one that cannot be read.
const Color kAmbient{0.35f, 0.36f, 0.4f, 1};

// A camera drawing into a texture is multisampled when its post-processing asks for anti-aliasing; screen
// cameras share the window's multisampling.
int TargetSamples(const Camera& camera) {
    // Both calls to TextureLibrary::Target in a frame go through this function, so they ask for
    // the same sample count and the second finds the target the first one made.
    const PostProcessing* post = camera.gameObject().GetComponent<PostProcessing>();
    return post != nullptr && post->enabled() && post->antialiasing ? 4 : 0;
}

}  // namespace

SceneRenderer::SceneRenderer(const GlApi& gl, MeshLibrary& meshes, TextureLibrary& textures,
                             VignettePass& vignette)
    : gl_(gl), meshes_(meshes), textures_(textures), vignette_(vignette), effects_(gl) {
    items_.reserve(1024);
    cameras_.reserve(8);
    // Four floats per light for positions and three for colours, sized once for the full light
    // count so that Collect can write by index and DrawCamera can upload the arrays as they are.
    pointPositions_.resize(kMaxPointLights * 4);
    pointColors_.resize(kMaxPointLights * 3);
}

bool SceneRenderer::Init(std::string* error) {
    if (!lit_.Build(gl_, kLitVertex, kLitFragment, error) || !effects_.Init(error)) return false;
    const GLuint p = lit_.id();
    uViewProj_ = gl_.GetUniformLocation(p, "uViewProj");
    uModel_ = gl_.GetUniformLocation(p, "uModel");
    uNormal_ = gl_.GetUniformLocation(p, "uNormal");
    uColor_ = gl_.GetUniformLocation(p, "uColor");
    uTex_ = gl_.GetUniformLocation(p, "uTex");
    uTexST_ = gl_.GetUniformLocation(p, "uTexST");
    uAmbient_ = gl_.GetUniformLocation(p, "uAmbient");
    uLightDir_ = gl_.GetUniformLocation(p, "uLightDir");
    uLightColor_ = gl_.GetUniformLocation(p, "uLightColor");
    uPointCount_ = gl_.GetUniformLocation(p, "uPointCount");
    uPointPos_ = gl_.GetUniformLocation(p, "uPointPos");
    uPointColor_ = gl_.GetUniformLocation(p, "uPointColor");
    return true;
}

void SceneRenderer::ReadSceneSettings(Runtime& runtime) {
    const Scene& scene = runtime.scenes().activeScene();
    // The pointer is only compared, not followed, so it may outlive its scene. The name is
    // compared as well because a newly loaded scene can land at the address of the old one.
    if (&scene == settingsScene_ && scene.name == settingsSceneName_) return;
    settingsScene_ = &scene;
    settingsSceneName_ = scene.name;
    // Set before parsing, so each early return below leaves the default and not the previous
    // scene's colour.
    ambient_ = kAmbient;
    const nlohmann::json& settings = scene.settings;
    if (!settings.is_object() || !settings.contains("render")) return;
    const nlohmann::json& render = settings["render"];
    if (!render.is_object() || !render.contains("ambient")) return;
    const nlohmann::json& a = render["ambient"];
    Color c;
    // A string is parsed into c here, while an array is only checked; its numbers are converted
    // after the test. Elements past the third are ignored.
    const bool ok = a.is_string() ? Color::TryParseHtml(a.get<std::string>(), c)
                                  : a.is_array() && a.size() >= 3 && a[0].is_number() && a[1].is_number() &&
                                        a[2].is_number();
    if (!ok) {
        Debug::LogWarning("Scene settings: \"render.ambient\" is not a colour");
        return;
    }
    if (a.is_array()) c = Color(a[0].get<float>(), a[1].get<float>(), a[2].get<float>());
    ambient_ = c;
}

void SceneRenderer::Collect(Runtime& runtime) {
    ReadSceneSettings(runtime);
    items_.clear();
    pointCount_ = 0;
    lightColor_ = Color::black;
    // Starting below zero lets a directional light of intensity 0 still be chosen. Without any
    // directional light the old direction stays, but the black colour set above makes it add
    // nothing.
    brightest_ = -1;
    // Kept in a member so that the walk below can reach it through the captured `this`.
    content_ = &runtime.content();
    // Only `this` is captured, so the walk's function object needs no allocation.
    runtime.scenes().ForEachObject([this](GameObject& go) {
        if (!go.activeInHierarchy() || go.destroyRequested()) return;
        if (Light* light = go.GetComponent<Light>(); light != nullptr && light->enabled()) {
            const Color c = light->color;
            const float k = light->intensity;
            if (light->type == LightType::Directional) {
                // The comparison is strict, so among equally bright lights the first one visited
                // wins.
                if (k > brightest_) {
                    brightest_ = k;
                    // Forward is the way the light shines; the shader needs the direction from the
                    // surface back to the light.
                    lightDirection_ = -go.transform().forward();
                    lightColor_ = Color(c.r * k, c.g * k, c.b * k, 1);
                }
            } else if (pointCount_ < kMaxPointLights) {
                const Vector3 p = go.transform().position();
                // Light number 2 fills floats 8 to 11 here and floats 6 to 8 of the colours. The
                // range is raised to at least 0.01 because the shader divides by it.
                float* pos = &pointPositions_[static_cast<size_t>(pointCount_) * 4];
                pos[0] = p.x, pos[1] = p.y, pos[2] = p.z,
                pos[3] = light->range > 0.01f ? light->range : 0.01f;
                float* col = &pointColors_[static_cast<size_t>(pointCount_) * 3];
                col[0] = c.r * k, col[1] = c.g * k, col[2] = c.b * k;
                ++pointCount_;
            }
        }
        // Mesh and skinned renderers alike; skinned ones draw in their object's pose (no bone skinning yet).
        Renderer* r = go.GetComponent<Renderer>();
        // Reached for lights too, so an object with both a light and a mesh contributes both.
        if (r == nullptr || !r->enabled() || r->mesh.empty()) return;
        const GpuMesh* mesh = meshes_.Get(r->mesh, *content_);
        if (mesh == nullptr) return;
        Item item;
        item.mesh = mesh;
        const Material* m = r->sharedMaterial();
        item.color = m != nullptr && m->HasProperty("_Color") ? m->color() : r->color;
        // White multiplies to no change in the shader, so untextured items, and items whose
        // picture failed to load, show their plain colour without a second program.
        item.texture = textures_.white().id;
        item.textureTransform = Vector4(1, 1, 0, 0);
        if (m != nullptr && !m->mainTexture().empty()) {
            if (const GpuTexture* t = textures_.Get(m->mainTexture(), "textures")) item.texture = t->id;
            const Vector2 s = m->GetTextureScale("_MainTex"), o = m->mainTextureOffset();
            item.textureTransform = Vector4(s.x, s.y, o.x, o.y);
        }
        item.model = go.transform().localToWorldMatrix().m;
        // The mask keeps the shift below 32. Layer 5 becomes 32, which DrawCamera tests against
        // the camera's culling mask.
        item.layerBit = 1 << (go.layer() & 31);
        items_.push_back(item);
    });
    // Fewer state changes: one texture, then one mesh, at a time.
    std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        return a.texture != b.texture ? a.texture < b.texture : a.mesh->id < b.mesh->id;
    });
}

void SceneRenderer::Draw(Runtime& runtime, int width, int height) {
    drawCalls_ = 0;
    camerasDrawn_ = 0;
    Camera::GetAllCameras(cameras_);
    // Targets exist before the materials that show them look their textures up.
    for (Camera* camera : cameras_) {
        // The size and fallback here must match those in the drawing loop below. A different size
        // there would make Target rebuild the texture under a new id while the collected items
        // still hold the old one.
        if (camera->targetTexture.empty()) continue;
        textures_.Target(camera->targetTexture, camera->targetWidth > 0 ? camera->targetWidth : width,
                         camera->targetHeight > 0 ? camera->targetHeight : height, TargetSamples(*camera));
    }
    Collect(runtime);
    effects_.Collect(runtime);
    // Render targets first, so the screen cameras show this frame's picture in them; depth order within.
    std::stable_sort(cameras_.begin(), cameras_.end(), [](const Camera* a, const Camera* b) {
        // Cameras with a target sort before those without, and the stable sort keeps the gathered
        // order for cameras of equal depth.
        const bool at = !a->targetTexture.empty(), bt = !b->targetTexture.empty();
        if (at != bt) return at;
        return a->depth < b->depth;
    });
    // A screen camera that clears the whole screen hides every screen camera before it: those are skipped.
    size_t firstVisible = 0;
    // The last full-screen clearing camera wins. With a target camera, full-screen A, full-screen
    // B and an overlay C that does not clear, firstVisible ends at 2: A is skipped, B and C are
    // drawn. Target cameras are not subject to the test, since their pictures may be shown
    // elsewhere.
    for (size_t i = 0; i < cameras_.size(); ++i) {
        const Camera& c = *cameras_[i];
        const bool clearsColour =
            c.clearFlags == CameraClearFlags::Skybox || c.clearFlags == CameraClearFlags::SolidColor;
        const Rect r = c.rect;
        if (c.targetTexture.empty() && clearsColour && r.x <= 0 && r.y <= 0 && r.xMax() >= 1 && r.yMax() >= 1)
            firstVisible = i;
    }
    for (size_t i = 0; i < cameras_.size(); ++i) {
        Camera* camera = cameras_[i];
        if (camera->targetTexture.empty()) {
            if (i >= firstVisible) DrawCamera(*camera, width, height, 0);
            continue;
        }
        const int w = camera->targetWidth > 0 ? camera->targetWidth : width;
        const int h = camera->targetHeight > 0 ? camera->targetHeight : height;
        RenderTarget& target = textures_.Target(camera->targetTexture, w, h, TargetSamples(*camera));
        DrawCamera(*camera, w, h, target.drawFramebuffer());
        // Has to follow each camera at once, because later cameras sample the plain texture and
        // not the multisampled buffer.
        textures_.Resolve(target);
    }
    // Leaves the window's framebuffer and full viewport set for whatever is drawn after the scene,
    // as the last camera may have used a smaller rectangle or a texture.
    gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl_.Viewport(0, 0, width, height);
}

void SceneRenderer::DrawCamera(Camera& camera, int targetWidth, int targetHeight, GLuint framebuffer) {
    const CameraProjection projection(camera.lens(), camera.transform().position(),
                                      camera.transform().rotation(), targetWidth, targetHeight);
    const Rect r = projection.pixelRect();
    // Adding a half before the cast rounds to the nearest pixel: 640.6 becomes 641.
    const int x = static_cast<int>(r.x + 0.5f), y = static_cast<int>(r.y + 0.5f);
    const int w = static_cast<int>(r.width + 0.5f), h = static_cast<int>(r.height + 0.5f);
    // An empty viewport is neither cleared nor counted as drawn.
    if (w <= 0 || h <= 0) return;
    ++camerasDrawn_;
    gl_.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl_.Viewport(x, y, w, h);
    // A GL clear ignores the viewport, so only the scissor keeps this camera from wiping the rest
    // of the picture.
    gl_.Enable(GL_SCISSOR_TEST);
    gl_.Scissor(x, y, w, h);
    GLbitfield clear = 0;
    // Skybox clears to the background colour just as SolidColor does.
    if (camera.clearFlags == CameraClearFlags::Skybox || camera.clearFlags == CameraClearFlags::SolidColor) {
        const Color c = camera.backgroundColor;
        gl_.ClearColor(c.r, c.g, c.b, 1.0f);
        clear |= GL_COLOR_BUFFER_BIT;
    }
    // Any flag but Nothing clears depth, so a camera that keeps the colour still draws over what
    // earlier cameras left.
    if (camera.clearFlags != CameraClearFlags::Nothing) clear |= GL_DEPTH_BUFFER_BIT;
    // Clearing depth obeys the depth mask, so writes are switched on first, whatever state earlier
    // drawing left.
    gl_.DepthMask(GL_TRUE);
    if (clear != 0) gl_.Clear(clear);

    // Camera space is left-handed (looking along +Z); GL's looks along -Z, hence the flip.
    glm::mat4 flip(1.0f);
    // A point 5 units ahead of the camera has z = 5 in camera space and becomes -5 before the
    // projection is applied.
    flip[2][2] = -1.0f;
    const glm::mat4 viewProj = projection.projectionMatrix().m * flip * projection.worldToCameraMatrix().m;

    gl_.Enable(GL_DEPTH_TEST);
    gl_.DepthFunc(GL_LEQUAL);
    gl_.Disable(GL_CULL_FACE);
    gl_.Disable(GL_BLEND);
    gl_.UseProgram(lit_.id());
    gl_.UniformMatrix4fv(uViewProj_, 1, GL_FALSE, glm::value_ptr(viewProj));
    gl_.Uniform3f(uAmbient_, ambient_.r, ambient_.g, ambient_.b);
    const Vector3 l = lightDirection_.normalized();
    gl_.Uniform3f(uLightDir_, l.x, l.y, l.z);
    gl_.Uniform3f(uLightColor_, lightColor_.r, lightColor_.g, lightColor_.b);
    gl_.Uniform1i(uPointCount_, pointCount_);
    if (pointCount_ > 0) {
        gl_.Uniform4fv(uPointPos_, pointCount_, pointPositions_.data());
        gl_.Uniform3fv(uPointColor_, pointCount_, pointColors_.data());
    }
    gl_.Uniform1i(uTex_, 0);
    gl_.ActiveTexture(GL_TEXTURE0);
    // GL does not hand out texture name 0, so the first item always binds. Both trackers start
    // afresh for each camera because effects and vignette bind their own state in between.
    GLuint boundTexture = 0;
    const GpuMesh* boundMesh = nullptr;
    for (const Item& item : items_) {
        if ((camera.cullingMask & item.layerBit) == 0) continue;
        if (item.texture != boundTexture) {
            gl_.BindTexture(GL_TEXTURE_2D, item.texture);
            boundTexture = item.texture;
        }
        if (item.mesh != boundMesh) {
            gl_.BindVertexArray(item.mesh->vao);
            boundMesh = item.mesh;
        }
        // Keeps normals perpendicular to their surface under uneven scaling: with a scale of 2
        // along x, a normal's x part is halved, not doubled. The shader restores the length.
        const glm::mat3 normal = glm::inverseTranspose(glm::mat3(item.model));
        gl_.UniformMatrix4fv(uModel_, 1, GL_FALSE, glm::value_ptr(item.model));
        gl_.UniformMatrix3fv(uNormal_, 1, GL_FALSE, glm::value_ptr(normal));
        gl_.Uniform4f(uColor_, item.color.r, item.color.g, item.color.b, item.color.a);
        const Vector4& st = item.textureTransform;
        gl_.Uniform4f(uTexST_, st.x, st.y, st.z, st.w);
        // The indices come from the buffer recorded in the bound vertex array, so the null pointer
        // means an offset of zero.
        gl_.DrawElements(GL_TRIANGLES, item.mesh->count, GL_UNSIGNED_INT, nullptr);
        ++drawCalls_;
    }
    gl_.BindVertexArray(0);
    // Runs while the depth buffer still holds the opaque pass, and gets the same culling mask as
    // the items.
    effects_.Draw(viewProj, camera.transform().position(), camera.transform().rotation(), camera.cullingMask);
    drawCalls_ += effects_.drawCalls();
    gl_.Disable(GL_DEPTH_TEST);
    if (const Vignette* v = camera.gameObject().GetComponent<Vignette>(); v != nullptr && v->enabled())
        vignette_.Draw(*v, framebuffer, targetWidth, targetHeight, x, y, w, h);
    // Switched off last, so the vignette stays inside the viewport while the later Resolve blit,
    // which the scissor would also clip, copies the whole target.
    gl_.Disable(GL_SCISSOR_TEST);
}

}  // namespace kora::render
