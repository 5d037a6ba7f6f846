#pragma once
// The scene's weapon pick-up manager, on the match object's networked view. "TrowGunRPC" makes a thrown
// weapon appear on every client; "PickUp" confirms a take. Both travel through the service to everyone, the
// sender included, so every client sees the calls in one order: of two players taking one pick-up in the
// same frame, the first call to arrive takes it everywhere and the second finds it gone.
#include <string>
#include <vector>

#include "core/network_helper.h"
#include "platform/engine/math.h"
#include "platform/engine/ref.h"
#include "platform/net/message_info.h"
#include "weapons/gun_pick_up.h"

namespace kora {

class gx_PickGunManager : public gx_NetworkHelper {
  public:
    static gx_PickGunManager* Instance();

    float ForceImpulse = 350;
    Ref<gx_GunPickUp> LastTrigger;

    // Thrower's client: drops weapon `id` at `point` with info = [clips, bullets].
    void TrownGun(int id, Vector3 point, const std::vector<int>& info, bool AutoDestroy);
    void SendPickUp(const std::string& n, int id, const m_Info& gp);

    // Remote calls. TrowGunRPC's info is [clips, bullets, the thrower's view id]; PickUp's is [clips,
    // bullets].
    void TrowGunRPC(int id, Vector3 point, std::string prefix, std::vector<int> info, bool AutoDestroy,
                    const net::MessageInfo& msg);
    void PickUp(std::string mName, int id, std::vector<int> info, const net::MessageInfo& msg);

  private:
    int thrown_ = 0;  // per-thrower counter of the names of thrown pick-ups
};

}  // namespace kora
