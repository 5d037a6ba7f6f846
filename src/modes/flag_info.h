#pragma once
// A team's flag. An enemy who touches it at home carries it; the carrier scores by bringing it within 5 of
// his own flag while that one is at home. A carrier who dies or quits drops it where he was (the master
// decides); a dropped flag returns home after `ReturnTime` or when a player of its team touches it. Every
// change is a buffered call on the flag's view; "OnPickup" runs when the service echoes it, so of two
// simultaneous pick-ups every client takes the first. Offline the same changes apply locally.
#include <string>

#include "modes/flag_base.h"
#include "platform/engine/math.h"
#include "platform/engine/ref.h"
#include "platform/net/message_info.h"
#include "platform/net/player.h"

namespace kora {

class Collider;
class SphereCollider;
class gx_PlayerSettings;

class gx_FlagInfo : public gx_FlagBase {
  public:
    static constexpr float kCaptureDistance = 5;

    // The scene's flag of `team`: Recon's, or the other slot for any other team.
    static gx_FlagInfo* FlagOf(kora::Team team);

    Color IconColor = Color::white;
    std::string FlagIcon;
    Ref<Transform> IconTarget;
    Vector2 IconSize = Vector2(7, 7);
    kora::Team Team = kora::Team::Delta;
    float ReturnTime = 15;
    float m_ReturnTimer = -1;
    Vector3 m_HomePosition;
    Ref<gx_PlayerSettings> m_CarryingPlayer;
    Ref<SphereCollider> SpheCollider;

    // Neither carried nor dropped (a carrier standing on the home spot does not make it home).
    bool AtHome() const;
    // The actor number of the carrier, 0 when nobody carries it (and offline).
    int CarrierActor() const { return carried_ ? carrierActor_ : 0; }

    bool CanBePickedUpBy(gx_PlayerSettings& player) override;
    void OnPickup(gx_PlayerSettings& player) override;

    // Remote calls ("OnPickup" is registered for RpcOnPickup).
    void RpcOnPickup(net::Player player, int view, const net::MessageInfo& info);
    void OnDrop(Vector3 position, const net::MessageInfo& info);
    void OnReturn(const net::MessageInfo& info);
    void OnCapture(net::Player player, const net::MessageInfo& info);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void LateUpdate() override;
    void OnGUI() override;
    void OnTriggerEnter(Collider& other) override;

  private:
    bool Online() const;
    void Drop(Vector3 position, float returnIn);
    void Return();
    void Capture();
    void GoHome();
    void Captured(bool local);
    void OnPlayerLeft(net::Player player);
    void ObtainedLine();

    bool wasFinished_ = false;  // the round timer's finish flag last frame
    bool home_ = true;          // neither carried nor lying where it was dropped
    bool carried_ = false;
    int carrierActor_ = 0;
    Vector3 lastCarrierPosition_;
    bool dropSent_ = false;
    bool captureSent_ = false;
};

}  // namespace kora
