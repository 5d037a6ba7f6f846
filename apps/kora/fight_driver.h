#pragma once
// `kora --fight`: plays one headless player's fights as a thumb on the touch controls would. Each frame it
// turns the view toward the nearest enemy in sight with a look finger on the free screen, and holds a finger
// on the fire button while the camera's ray meets a body part. It acts only through the input model (fingers
// at pixel places of the controls' rectangles); it reads the game's state but never writes it.
#include <string>

#include "platform/engine/math.h"

namespace kora {

class Camera;
class GameObject;

class FightDriver {
  public:
    static constexpr float kMaxTurnPerFrame = 6;  // degrees, so the view swings like a thumb, not a snap
    static constexpr float kGain = 0.4f;          // share of the remaining turn asked for per frame
    static constexpr int kLookFinger = 1, kFireFinger = 2;

    // One frame of play; call it once per frame while the map is loaded.
    void Step();
    // Lifts every finger (death, round end).
    void Release();
    // "<nick>: N shots, M hits", once the player has fired.
    std::string Figures() const;

  private:
    GameObject* NearestEnemyInSight(Camera& camera, Vector3& aimAt) const;
    bool FreeSpot(Vector2& at) const;
    void Look(float yaw, float pitch, float sensitivity);
    void Fire(bool hold);

    bool lookDown_ = false;
    bool fireDown_ = false;
    bool moved_ = false;
    Vector2 lookAt_;
    Vector2 lookStart_;
    int shots_ = 0;
    int hits_ = 0;
    int lastShots_ = 0;
};

}  // namespace kora
