#pragma once
// Batched 2D triangles for the UI and the GUI (internal to the render library): positions in screen pixels
// (origin bottom-left), a texture per batch, a colour per vertex, alpha blended in submission order.

#include <string>
#include <vector>

#include "platform/engine/math.h"
#include "platform/render/shader_program.h"

namespace kora::render {

class UiBatch {
  public:
    struct Vertex {
        float x, y, u, v, r, g, b, a;
    };

    explicit UiBatch(const GlApi& gl) : gl_(gl) {}
    ~UiBatch();
    bool Init(std::string* error);
    void Begin(int width, int height);
    // Axis-aligned rectangle with texture coordinates (u0, v0) at its bottom-left and (u1, v1) at its
    // top-right.
    void Quad(GLuint texture, Rect rect, Color color, float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1);
    // A convex polygon as a fan around its first vertex.
    void Fan(GLuint texture, const Vertex* points, int count);
    void End();
    int drawCalls() const { return drawCalls_; }

  private:
    void Use(GLuint texture);
    void Flush();
    const GlApi& gl_;
    ShaderProgram program_;
    GLint uScreen_ = -1, uTex_ = -1;
    GLuint vao_ = 0, vbo_ = 0;
    GLuint texture_ = 0;
    std::vector<Vertex> vertices_;
    int drawCalls_ = 0;
};

}  // namespace kora::render
