#pragma once
// Decides on every client whether a player object is the local player's own copy or a remote one and
// prepares it: the name (the owner's nick name, before anyone looks the object up by name), tag, layer, team,
// the objects shown on one kind of copy only and the components switched off on the other kind. The lists of
// components are designer data, each entry "<object path>:<component type>" ("" or "." for the root), e.g.
// "FirstPerson:gx_AutoWeaponFire".
#include <string>
#include <vector>

#include "core/match_types.h"
#include "core/network_helper.h"
#include "platform/media/camera.h"
#include "player/aim_team.h"

namespace kora {

class gx_PlayerSettings : public gx_NetworkHelper, public AimTeam {
  public:
    static constexpr const char* LocalTag = "Player";
    static constexpr const char* RemoteTag = "Remote";

    Team m_Team = Team::All;
    std::vector<Ref<GameObject>> LocalObjects;
    std::vector<Ref<GameObject>> RemoteObjects;
    std::vector<std::string> LocalOnlyScripts;   // disabled on remote copies
    std::vector<std::string> RemoteOnlyScripts;  // disabled on the owner's copy
    Ref<Transform> FlagPosition;                 // where a carried flag sits
    Ref<Camera> PlayerCamera;                    // the first-person camera the guns aim with

    bool isLocal() const;
    // The owner's team, so auto-fire never locks onto a team-mate.
    std::optional<Team> TeamOfBody() const override {
        return m_Team == Team::None ? std::nullopt : std::optional<Team>(m_Team);
    }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    // Disables every listed component it finds; a missing one is logged once.
    void DisableScripts(const std::vector<std::string>& list);

    bool announced_ = false;
};

}  // namespace kora
