/*
 * Turns coloured, textured 2D shapes into triangles and sends them to OpenGL with few draw calls.
 * Quad and Fan append vertices to one list; a change of texture flushes that list first, so
 * submission order is also the drawing order. Init must succeed before the first Begin, and shapes
 * belong between Begin and End, because Flush relies on the program, vertex array and buffer that
 * Begin bound.
 */
#include "platform/render/ui_batch.h"

namespace kora::render {

namespace {

// Attribute locations 0 to 2 match the pointers set in Init. Pixels become clip coordinates: on a
// screen 800 wide, x = 600 gives 600 / 800 * 2 - 1 = 0.5.
const char* kVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    fragColor = vColor * texture(uTex, vUv);
}
)";

}  // namespace

UiBatch::~UiBatch() {
    if (vao_ != 0) gl_.DeleteVertexArrays(1, &vao_);
    if (vbo_ != 0) gl_.DeleteBuffers(1, &vbo_);
}

bool UiBatch::Init(std::string* error) {
    if (!program_.Build(gl_, kVertex, kFragment, error)) return false;
    uScreen_ = program_.Uniform("uScreen");
    uTex_ = program_.Uniform("uTex");
    gl_.GenVertexArrays(1, &vao_);
    gl_.GenBuffers(1, &vbo_);
    // The vertex array records which buffer each attribute reads, so both must be bound before the
    // pointers are set.
    gl_.BindVertexArray(vao_);
    gl_.BindBuffer(GL_ARRAY_BUFFER, vbo_);
    const GLsizei stride = sizeof(Vertex);
    gl_.EnableVertexAttribArray(0);
    gl_.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    gl_.EnableVertexAttribArray(1);
    gl_.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(2 * sizeof(float)));
    gl_.EnableVertexAttribArray(2);
    gl_.VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(4 * sizeof(float)));
    gl_.BindVertexArray(0);
    vertices_.reserve(6 * 4096);
    return true;
}

void UiBatch::Begin(int width, int height) {
    drawCalls_ = 0;
    texture_ = 0;
    vertices_.clear();
    gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl_.Viewport(0, 0, width, height);
    gl_.Disable(GL_DEPTH_TEST);
    gl_.Disable(GL_CULL_FACE);
    gl_.Disable(GL_SCISSOR_TEST);
    gl_.Enable(GL_BLEND);
    // Alpha has its own factors so that blending does not thin out the target: 0.5 over 1 stays
    // 0.5 + 1 * 0.5 = 1.
    gl_.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl_.UseProgram(program_.id());
    gl_.Uniform2f(uScreen_, static_cast<float>(width), static_cast<float>(height));
    gl_.Uniform1i(uTex_, 0);
    gl_.ActiveTexture(GL_TEXTURE0);
    gl_.BindVertexArray(vao_);
    // The vertex array does not hold this binding, and Flush uploads to whatever buffer is bound
    // here.
    gl_.BindBuffer(GL_ARRAY_BUFFER, vbo_);
}

void UiBatch::Use(GLuint texture) {
    if (texture == texture_) return;
    // Pending vertices belong to the old texture, so they must go out before texture_ changes.
    Flush();
    texture_ = texture;
}

void UiBatch::Quad(GLuint texture, Rect r, Color c, float u0, float v0, float u1, float v1) {
    if (c.a <= 0 || r.width <= 0 || r.height <= 0) return;
    Use(texture);
    const Vertex a{r.x, r.y, u0, v0, c.r, c.g, c.b, c.a};
    const Vertex b{r.x + r.width, r.y, u1, v0, c.r, c.g, c.b, c.a};
    const Vertex d{r.x + r.width, r.y + r.height, u1, v1, c.r, c.g, c.b, c.a};
    const Vertex e{r.x, r.y + r.height, u0, v1, c.r, c.g, c.b, c.a};
    for (const Vertex& v : {a, b, d, a, d, e})
        vertices_.push_back(v);
}

void UiBatch::Fan(GLuint texture, const Vertex* points, int count) {
    if (count < 3) return;
    Use(texture);
    // Five points give three triangles: 0-1-2, 0-2-3 and 0-3-4.
    for (int i = 1; i + 1 < count; ++i) {
        vertices_.push_back(points[0]);
        vertices_.push_back(points[i]);
        vertices_.push_back(points[i + 1]);
    }
}

void UiBatch::Flush() {
    if (vertices_.empty()) return;
    gl_.BindTexture(GL_TEXTURE_2D, texture_);
    gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                   vertices_.data(), GL_STREAM_DRAW);
    gl_.DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
    ++drawCalls_;
    vertices_.clear();
}

void UiBatch::End() {
    Flush();
    gl_.BindVertexArray(0);
    gl_.Disable(GL_BLEND);
}

}  // namespace kora::render
