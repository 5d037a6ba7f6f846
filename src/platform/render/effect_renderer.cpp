/*
 * Draws lines and particles as camera-facing, alpha-blended quads. Collect reads the active scene
 * objects and the log of recent bursts into lists of world-space segments and particles; Draw
 * filters those lists by culling mask, expands them into one vertex array and submits it in a
 * single call. Init must succeed before Draw, and Collect must run before it to refresh the lists,
 * which Draw leaves intact so that several cameras can share them. Particles are not simulated:
 * their places follow from the time and their index.
 */
#include "platform/render/effect_renderer.h"

#include <cmath>

#include <glm/gtc/type_ptr.hpp>

#include "platform/engine/runtime.h"
#include "platform/engine/transform.h"
#include "platform/media/line_renderer.h"
#include "platform/media/particle_system.h"

namespace kora::render {

namespace {

// Positions arrive in world space, so the view-projection matrix is the only transform. Locations
// 0 and 1 must match the attributes set up in Init.
const char* kVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

const char* kFragment = R"(
in vec4 vColor;
out vec4 fragColor;
void main() {
    fragColor = vColor;
}
)";

// A repeatable spread in [-1, 1] for particle `i` of emission `seed`, so particles keep their place between
// frames without any state.
float Spread(uint32_t seed, uint32_t i) {
    // The unsigned products wrap around by design, mixing both inputs into the low bits used
    // below.
    uint32_t h = seed * 2654435761u ^ (i + 0x9E3779B9u) * 40503u;
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    // The low 16 bits map 0 to -1 and 65535 to 1.
    return static_cast<float>(h & 0xFFFF) / 32767.5f - 1.0f;
}

}  // namespace

EffectRenderer::~EffectRenderer() {
    if (vao_ != 0) gl_.DeleteVertexArrays(1, &vao_);
    if (vbo_ != 0) gl_.DeleteBuffers(1, &vbo_);
}

// If the program fails to build, no buffers are created and the destructor finds both names still
// zero.
bool EffectRenderer::Init(std::string* error) {
    if (!program_.Build(gl_, kVertex, kFragment, error)) return false;
    uViewProj_ = program_.Uniform("uViewProj");
    gl_.GenVertexArrays(1, &vao_);
    gl_.GenBuffers(1, &vbo_);
    gl_.BindVertexArray(vao_);
    gl_.BindBuffer(GL_ARRAY_BUFFER, vbo_);
    gl_.EnableVertexAttribArray(0);
    // The attribute pointers capture the buffer bound at this moment, so vbo_ must be bound first.
    // They expect Vertex to hold three position floats followed by four colour floats.
    gl_.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(0));
    gl_.EnableVertexAttribArray(1);
    gl_.VertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                            reinterpret_cast<void*>(3 * sizeof(float)));
    gl_.BindVertexArray(0);
    segments_.reserve(256);
    particles_.reserve(1024);
    vertices_.reserve(6 * 1024);
    return true;
}

void EffectRenderer::Collect(Runtime& runtime) {
    segments_.clear();
    particles_.clear();
    const float now = runtime.time().time;
    runtime.scenes().ForEachObject([&](GameObject& go) {
        if (!go.activeInHierarchy() || go.destroyRequested()) return;
        const int layerBit = 1 << (go.layer() & 31);
        if (const LineRenderer* line = go.GetComponent<LineRenderer>(); line != nullptr && line->enabled()) {
            // Fewer than two points give no segment, which also keeps n - 1 below from being zero.
            const int n = line->positionCount();
            // Colours and widths run from start to end over the points' share of the count.
            for (int i = 0; i + 1 < n; ++i) {
                Vector3 a = line->positions[static_cast<size_t>(i)],
                        b = line->positions[static_cast<size_t>(i + 1)];
                if (!line->useWorldSpace) {
                    a = go.transform().TransformPoint(a);
                    b = go.transform().TransformPoint(b);
                }
                // With three points the first segment covers 0 to 0.5 and the second 0.5 to 1, so
                // neighbours meet with equal width and colour.
                const float ta = static_cast<float>(i) / static_cast<float>(n - 1);
                const float tb = static_cast<float>(i + 1) / static_cast<float>(n - 1);
                segments_.push_back({a, b, line->startWidth + (line->endWidth - line->startWidth) * ta,
                                     line->startWidth + (line->endWidth - line->startWidth) * tb,
                                     Color::Lerp(line->startColor, line->endColor, ta),
                                     Color::Lerp(line->startColor, line->endColor, tb), layerBit});
            }
        }
        if (const ParticleSystem* ps = go.GetComponent<ParticleSystem>();
            ps != nullptr && ps->enabled() && ps->isPlaying()) {
            // The floor keeps the divisions by life below valid when the lifetime is zero.
            const float life = ps->startLifetime > 0.05f ? ps->startLifetime : 0.05f;
            // Rate times lifetime is the number alive at once: 10 per second for 2 seconds gives
            // 20, up to kMaxStream.
            const int count = std::min(kMaxStream, static_cast<int>(ps->emissionRate * life));
            const Vector3 origin = go.transform().position();
            for (int i = 0; i < count; ++i) {
                // Each particle loops over its lifetime from its own phase, drifting up and out.
                const float age =
                    std::fmod(now + life * static_cast<float>(i) / static_cast<float>(count), life);
                // With life 2 and four particles, the ages at time 0 are 0, 0.5, 1 and 1.5, so the
                // stream looks steady from the first frame.
                const float t = age / life;
                const Vector3 drift(Spread(static_cast<uint32_t>(i), 1), 1.0f,
                                    Spread(static_cast<uint32_t>(i), 2));
                Color c = ps->startColor;
                c.a *= 1.0f - t;
                particles_.push_back({origin + drift * (t * 0.8f), 0.15f + 0.2f * t, c, layerBit});
            }
        }
    });
    if (const ParticleLog* log = runtime.FindService<ParticleLog>()) {
        // Walks from the newest record back, so the first expired one ends the search.
        for (size_t r = log->records.size(); r-- > 0;) {
            const ParticleRecord& rec = log->records[r];
            const float age = now - rec.time;
            if (age > kBurstLife) break;  // records are in time order
            // A record dated ahead of now is skipped rather than ending the loop, since older ones
            // may still be showing.
            if (rec.kind != ParticleRecord::Kind::Emit || age < 0) continue;
            const float t = age / kBurstLife;
            const int count = std::min(rec.count, 64);
            for (int i = 0; i < count; ++i) {
                // The record's index is the seed, so a burst keeps its shape only while that index
                // stays the same. Each particle takes three numbers of its own: particle 2 uses 6,
                // 7 and 8.
                const Vector3 dir(Spread(static_cast<uint32_t>(r), static_cast<uint32_t>(i * 3)),
                                  Spread(static_cast<uint32_t>(r), static_cast<uint32_t>(i * 3 + 1)),
                                  Spread(static_cast<uint32_t>(r), static_cast<uint32_t>(i * 3 + 2)));
                // A layerBit of -1 has all bits set, so bursts pass any culling mask except 0.
                particles_.push_back(
                    {rec.position + dir * (t * 1.5f), 0.12f, Color(1, 0.85f, 0.5f, 1 - t), -1});
            }
        }
    }
}

// Corners must go around the quad, with c0 on the first two and c1 on the last two. The two
// triangles share the diagonal from 0 to 2.
void EffectRenderer::Quad(const Vector3 (&p)[4], Color c0, Color c1) {
    const Vertex v[4] = {{p[0].x, p[0].y, p[0].z, c0.r, c0.g, c0.b, c0.a},
                         {p[1].x, p[1].y, p[1].z, c0.r, c0.g, c0.b, c0.a},
                         {p[2].x, p[2].y, p[2].z, c1.r, c1.g, c1.b, c1.a},
                         {p[3].x, p[3].y, p[3].z, c1.r, c1.g, c1.b, c1.a}};
    for (int i : {0, 1, 2, 0, 2, 3})
        vertices_.push_back(v[i]);
}

void EffectRenderer::Draw(const glm::mat4& viewProj, Vector3 eye, Quaternion rotation, int cullingMask) {
    drawCalls_ = 0;
    if (segments_.empty() && particles_.empty()) return;
    vertices_.clear();
    for (const Segment& s : segments_) {
        if ((s.layerBit & cullingMask) == 0) continue;
        // The quad turns about the segment to face the eye.
        const Vector3 along = s.b - s.a;
        Vector3 side = Vector3::Cross(along, eye - s.a).normalized();
        // Seen end on, or with zero length, a segment has no usable cross product, so the camera's
        // right is taken instead.
        if (side.sqrMagnitude() < 0.5f) side = rotation * Vector3::right;
        const Vector3 ha = side * (s.widthA * 0.5f), hb = side * (s.widthB * 0.5f);
        Quad({s.a - ha, s.a + ha, s.b + hb, s.b - hb}, s.colorA, s.colorB);
    }
    const Vector3 right = rotation * Vector3::right, up = rotation * Vector3::up;
    for (const Particle& p : particles_) {
        if ((p.layerBit & cullingMask) == 0 || p.color.a <= 0) continue;
        const Vector3 r = right * (p.size * 0.5f), u = up * (p.size * 0.5f);
        Quad({p.position - r - u, p.position + r - u, p.position + r + u, p.position - r + u}, p.color,
             p.color);
    }
    if (vertices_.empty()) return;
    gl_.Enable(GL_DEPTH_TEST);
    // Depth is tested but not written: solid geometry hides the effects, while overlapping quads
    // do not cut holes in each other.
    gl_.DepthMask(GL_FALSE);
    gl_.Enable(GL_BLEND);
    gl_.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl_.UseProgram(program_.id());
    gl_.UniformMatrix4fv(uViewProj_, 1, GL_FALSE, glm::value_ptr(viewProj));
    gl_.BindVertexArray(vao_);
    gl_.BindBuffer(GL_ARRAY_BUFFER, vbo_);
    // The whole store is replaced on each draw, so its size follows the vertex count.
    gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                   vertices_.data(), GL_STREAM_DRAW);
    gl_.DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
    ++drawCalls_;
    gl_.BindVertexArray(0);
    // Depth writes must come back on, as the mask also governs depth clears.
    gl_.DepthMask(GL_TRUE);
    gl_.Disable(GL_BLEND);
}

}  // namespace kora::render
