#pragma once
// Lines and particles (internal to the render library), drawn after a camera's opaque scene, blended, tested
// against its depth without writing it. A LineRenderer is a strip of camera-facing quads; particles are
// camera-facing squares: the bursts the runtime's ParticleLog recorded in the last second, and a steady
// stream over every playing ParticleSystem (its rate over its lifetime, at most kMaxStream).

#include <string>
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/engine/math.h"
#include "platform/render/shader_program.h"

namespace kora {
class Runtime;
}

namespace kora::render {

class EffectRenderer {
  public:
    static constexpr int kMaxStream = 48;
    static constexpr float kBurstLife = 1.0f;

    explicit EffectRenderer(const GlApi& gl) : gl_(gl) {}
    ~EffectRenderer();
    bool Init(std::string* error);
    // Builds this frame's geometry once; each camera then faces it towards itself.
    void Collect(Runtime& runtime);
    void Draw(const glm::mat4& viewProj, Vector3 cameraPosition, Quaternion cameraRotation, int cullingMask);
    int drawCalls() const { return drawCalls_; }

  private:
    struct Vertex {
        float x, y, z, r, g, b, a;
    };
    struct Segment {  // one quad of a line
        Vector3 a, b;
        float widthA, widthB;
        Color colorA, colorB;
        int layerBit;
    };
    struct Particle {
        Vector3 position;
        float size;
        Color color;
        int layerBit;
    };
    void Quad(const Vector3 (&corners)[4], Color c0, Color c1);

    const GlApi& gl_;
    ShaderProgram program_;
    GLint uViewProj_ = -1;
    GLuint vao_ = 0, vbo_ = 0;
    std::vector<Segment> segments_;
    std::vector<Particle> particles_;
    std::vector<Vertex> vertices_;
    int drawCalls_ = 0;
};

}  // namespace kora::render
