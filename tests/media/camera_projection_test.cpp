/*
 * Checks the camera maths on plain values, without any scene objects. A projection is built from a
 * lens, a position, a rotation and a pixel size, and then asked to map points between world,
 * viewport and screen space. Some tests compare with hand-computed pixels, while others go out and
 * back and expect to end where they began. Screen coordinates start at the bottom left, and z
 * carries the depth in front of the camera.
 */
#include "platform/media/camera_projection.h"

#include <cmath>

#include <gtest/gtest.h>

namespace kora {
namespace {

constexpr int kW = 1280, kH = 720;

// Compares each axis on its own, and the label tells which table row failed.
void ExpectNear(Vector3 actual, Vector3 expected, const char* what, float tol = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tol) << what;
    EXPECT_NEAR(actual.y, expected.y, tol) << what;
    EXPECT_NEAR(actual.z, expected.z, tol) << what;
}

CameraLens Perspective(float fov = 60) {
    CameraLens lens;
    lens.fieldOfView = fov;
    return lens;
}

// The size is half the view height: with size 5, a point 5 units up lands on the top edge at 720
// pixels.
CameraLens Ortho(float size) {
    CameraLens lens;
    lens.orthographic = true;
    lens.orthographicSize = size;
    return lens;
}

TEST(CameraProjectionTest, WorldToScreenTable) {
    // Half of the default 60 degree field of view. At depth d the view reaches d times this
    // tangent upwards, and that times the aspect ratio sideways, so these factors place points
    // exactly on an edge.
    const float t30 = std::tan(30.0f * Mathf::Deg2Rad);
    const float aspect = 1280.0f / 720.0f;
    struct Case {
        const char* what;
        CameraLens lens;
        Vector3 position;
        Quaternion rotation;
        Vector3 world;
        Vector3 screen;
    };
    // In the row behind the camera, dividing by a negative depth flips the sign: x is on the right
    // edge but comes out at -1 in the -1 to 1 range, which is pixel 0 instead of 1280. An
    // orthographic lens does not divide by depth, so its point behind keeps x and y.
    const Case cases[] = {
        {"centre in front", Perspective(), {}, {}, {0, 0, 10}, {640, 360, 10}},
        {"top edge", Perspective(), {}, {}, {0, t30 * 10, 10}, {640, 720, 10}},
        {"right edge", Perspective(), {}, {}, {t30 * aspect * 4, 0, 4}, {1280, 360, 4}},
        {"bottom-left corner", Perspective(), {}, {}, {-t30 * aspect * 2, -t30 * 2, 2}, {0, 0, 2}},
        {"behind: negative depth, mirrored", Perspective(), {}, {}, {t30 * aspect * 5, 0, -5}, {0, 360, -5}},
        {"moved and turned to +X",
         Perspective(),
         {1, 2, 3},
         Quaternion::Euler(0, 90, 0),
         {11, 2, 3},
         {640, 360, 10}},
        {"looking down", Perspective(), {0, 10, 0}, Quaternion::Euler(90, 0, 0), {0, 0, 0}, {640, 360, 10}},
        {"ortho centre", Ortho(5), {}, {}, {0, 0, 3}, {640, 360, 3}},
        {"ortho top-right", Ortho(5), {}, {}, {5 * aspect, 5, 50}, {1280, 720, 50}},
        {"ortho behind keeps x and y", Ortho(5), {}, {}, {0, -5, -2}, {640, 0, -2}},
    };
    for (const Case& c : cases) {
        CameraProjection p(c.lens, c.position, c.rotation, kW, kH);
        ExpectNear(p.WorldToScreenPoint(c.world), c.screen, c.what);
        Vector3 viewport = p.WorldToViewportPoint(c.world);
        // Going through the viewport must give the same pixel and depth as the direct call.
        ExpectNear(p.ViewportToScreenPoint(viewport), c.screen, c.what);
    }
}

TEST(CameraProjectionTest, ViewportRectMapsOntoItsPixels) {
    CameraLens lens = Perspective();
    // The right half of the screen: it starts at 0.5 times 1280, which is 640, and is 640 wide.
    // Its centre is therefore 640 plus 320, or 960, and the aspect ratio comes from the rectangle,
    // not the full screen.
    lens.rect = Rect(0.5f, 0, 0.5f, 1);
    CameraProjection p(lens, {}, {}, kW, kH);
    EXPECT_EQ(p.pixelRect(), Rect(640, 0, 640, 720));
    EXPECT_NEAR(p.aspect(), 640.0f / 720.0f, 1e-5f);
    ExpectNear(p.WorldToScreenPoint({0, 0, 7}), {960, 360, 7}, "centre of the right half");
    ExpectNear(p.WorldToViewportPoint({0, 0, 7}), {0.5f, 0.5f, 7}, "viewport centre");
}

TEST(CameraProjectionTest, ScreenPointToRayRoundTrips) {
    const CameraLens lenses[] = {Perspective(60), Perspective(90), Ortho(3)};
    // The last point lies outside the screen, and rays must work there too.
    const Vector3 screens[] = {{640, 360, 0}, {0, 0, 0}, {1280, 720, 0}, {100, 650, 0}, {1500, -40, 0}};
    for (const CameraLens& lens : lenses) {
        CameraProjection p(lens, {3, -1, 8}, Quaternion::Euler(20, -35, 0), kW, kH);
        for (Vector3 s : screens) {
            Ray ray = p.ScreenPointToRay(s);
            EXPECT_NEAR(ray.direction.magnitude(), 1.0f, 1e-5f);
            // Rays start on the near plane, not at the camera position.
            EXPECT_NEAR(p.WorldToViewportPoint(ray.origin).z, lens.nearClipPlane, 1e-4f);
            // Any point along the ray must project back to the same pixel, so one near and one far
            // distance are tried.
            for (float d : {1.0f, 25.0f}) {
                Vector3 back = p.WorldToScreenPoint(ray.GetPoint(d));
                EXPECT_NEAR(back.x, s.x, 0.05f) << "ortho=" << lens.orthographic << " d=" << d;
                EXPECT_NEAR(back.y, s.y, 0.05f) << "ortho=" << lens.orthographic << " d=" << d;
            }
        }
    }
}

TEST(CameraProjectionTest, ScreenToWorldInvertsWorldToScreen) {
    CameraProjection p(Perspective(50), {0, 1.6f, 0}, Quaternion::Euler(-10, 45, 0), kW, kH);
    Vector3 world(4, 2, 9);
    // The z of the screen point holds the depth, which is what makes the way back to a single
    // world point possible.
    Vector3 screen = p.WorldToScreenPoint(world);
    ExpectNear(p.ScreenToWorldPoint(screen), world, "round trip", 1e-3f);
}

TEST(CameraProjectionTest, PointOnTheCameraPlaneStaysFinite) {
    CameraProjection p(Perspective(), {}, {}, kW, kH);
    // Depth is 0 here, so a plain perspective divide would give infinity, or NaN for the centre
    // point below. The result must stay finite and still lie off to the right.
    Vector3 s = p.WorldToScreenPoint({1, 1, 0});
    EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y));
    EXPECT_GT(s.x, 1280.0f);
    Vector3 centre = p.WorldToScreenPoint({0, 0, 0});
    EXPECT_TRUE(std::isfinite(centre.x) && std::isfinite(centre.y));
}

TEST(CameraProjectionTest, ProjectionMatrixAgreesWithTheViewport) {
    CameraProjection p(Perspective(), {}, Quaternion::Euler(0, 30, 0), kW, kH);
    Vector3 world(2, 1, 12);
    Vector3 camera = p.worldToCameraMatrix().MultiplyPoint3x4(world);
    Vector3 viewport = p.WorldToViewportPoint(world);
    // The camera matrix keeps z positive in front of the camera, so it matches the viewport depth
    // directly.
    EXPECT_NEAR(camera.z, viewport.z, 1e-4f);
    // The matrix follows the GL convention (camera looks down -Z), so the presenter flips z first.
    Vector3 ndc = p.projectionMatrix().MultiplyPoint({camera.x, camera.y, -camera.z});
    // Normalized device coordinates run from -1 to 1, and halving then adding 0.5 brings them to
    // the viewport's 0 to 1.
    EXPECT_NEAR(ndc.x * 0.5f + 0.5f, viewport.x, 1e-4f);
    EXPECT_NEAR(ndc.y * 0.5f + 0.5f, viewport.y, 1e-4f);
}

}  // namespace
}  // namespace kora
