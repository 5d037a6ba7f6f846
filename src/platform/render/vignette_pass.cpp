/*
 * Post-processes a picture already in a framebuffer by copying a rectangle of it to a scratch
 * target and drawing it back through a fragment shader. The copy is needed because a shader may
 * not sample the texture it is rendering to. Init must succeed before Draw, since it builds the
 * program, looks up the uniform locations and creates the vertex array that Draw binds. Draw
 * leaves the given framebuffer bound, the scissor test on, and depth test and blending off.
 */
#include "platform/render/vignette_pass.h"

#include "platform/media/vignette.h"
#include "platform/render/texture_library.h"

namespace kora::render {

namespace {

// A triangle covering the viewport, from the vertex id alone.
const char* kVertex = R"(
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The distance is divided by half the unit square's diagonal, so with the centre at (0.5, 0.5) a
// corner gives d = 1. With inner 0.2, outer 0.8 and falloff 2, d = 0.5 gives 0.3 / 0.6 = 0.5, then
// t = 0.25. The 1e-4 floor keeps equal distances from dividing by zero.
const char* kFragment = R"(
in vec2 vUv;
uniform sampler2D uTex;
uniform vec4 uRect;  // the viewport on the scratch copy, in its fractions
uniform vec2 uCenter;
uniform vec3 uDistances;  // inner, outer, falloff
uniform vec4 uInner;
uniform vec4 uOuter;
uniform float uSaturation;
out vec4 fragColor;
void main() {
    vec3 c = texture(uTex, uRect.xy + vUv * uRect.zw).rgb;
    float d = distance(vUv, uCenter) / 0.70710678;
    float t = pow(clamp((d - uDistances.x) / max(uDistances.y - uDistances.x, 1e-4), 0.0, 1.0), uDistances.z);
    float grey = dot(c, vec3(0.299, 0.587, 0.114));
    c = mix(c, vec3(grey), (1.0 - uSaturation) * t);
    vec4 tint = mix(uInner, uOuter, t);
    fragColor = vec4(mix(c, tint.rgb, tint.a), 1.0);
}
)";

}  // namespace

VignettePass::~VignettePass() {
    // Zero means Init never got as far as creating the array. The GL context must still be current
    // here.
    if (vao_ != 0) gl_.DeleteVertexArrays(1, &vao_);
}

bool VignettePass::Init(std::string* error) {
    if (!program_.Build(gl_, kVertex, kFragment, error)) return false;
    uCenter_ = program_.Uniform("uCenter");
    uDistances_ = program_.Uniform("uDistances");
    uInner_ = program_.Uniform("uInner");
    uOuter_ = program_.Uniform("uOuter");
    uSaturation_ = program_.Uniform("uSaturation");
    uTex_ = program_.Uniform("uTex");
    uRect_ = program_.Uniform("uRect");
    gl_.GenVertexArrays(1, &vao_);
    return true;
}

void VignettePass::Draw(const Vignette& v, GLuint framebuffer, int targetWidth, int targetHeight, int x,
                        int y, int w, int h) {
    RenderTarget& scratch = textures_.Target("__vignette", targetWidth, targetHeight);
    gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    gl_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, scratch.framebuffer);
    gl_.Disable(GL_SCISSOR_TEST);
    // The scissor test also clips blits, so it is off for this one. Source and destination
    // rectangles are identical, as resolving a multisampled framebuffer requires in OpenGL ES.
    gl_.BlitFramebuffer(x, y, x + w, y + h, x, y, x + w, y + h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl_.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl_.Enable(GL_SCISSOR_TEST);
    gl_.Viewport(x, y, w, h);
    gl_.Disable(GL_DEPTH_TEST);
    gl_.Disable(GL_BLEND);
    gl_.UseProgram(program_.id());
    gl_.ActiveTexture(GL_TEXTURE0);
    gl_.BindTexture(GL_TEXTURE_2D, scratch.color.id);
    gl_.Uniform1i(uTex_, 0);
    const float tw = static_cast<float>(targetWidth), th = static_cast<float>(targetHeight);
    // The scratch copy is as large as the target, so the viewport becomes fractions of it: x = 640
    // and w = 640 in a 1280 wide target give 0.5 and 0.5, and vUv.x = 0.5 samples at 0.75.
    gl_.Uniform4f(uRect_, static_cast<float>(x) / tw, static_cast<float>(y) / th, static_cast<float>(w) / tw,
                  static_cast<float>(h) / th);
    gl_.Uniform2f(uCenter_, v.center.x, v.center.y);
    // A falloff of zero or less becomes 1, a linear ramp, because pow(0, 0) is undefined in GLSL.
    gl_.Uniform3f(uDistances_, v.innerDistance, v.outerDistance, v.falloff > 0 ? v.falloff : 1.0f);
    gl_.Uniform4f(uInner_, v.innerColor.r, v.innerColor.g, v.innerColor.b, v.innerColor.a);
    gl_.Uniform4f(uOuter_, v.outerColor.r, v.outerColor.g, v.outerColor.b, v.outerColor.a);
    gl_.Uniform1f(uSaturation_, v.saturation);
    // The vertex shader reads no attributes, but a core profile refuses to draw without a bound
    // vertex array.
    gl_.BindVertexArray(vao_);
    // Vertex ids 0, 1 and 2 give clip positions (-1,-1), (3,-1) and (-1,3), one triangle whose
    // overhang is clipped away, so vUv runs from 0 to 1 across the viewport.
    gl_.DrawArrays(GL_TRIANGLES, 0, 3);
    gl_.BindVertexArray(0);
}

}  // namespace kora::render
