#pragma once
// One bomb site of the search-and-destroy rounds. An attacker (any team but the site's `BombTeam`) holds
// the action key or button inside the site's volume for `TimeToActive` seconds to arm it; a defender holds
// it as long to defuse. The explosion scores for the attackers, the defuse for the defenders, and either
// ends the round through the round timer after `TimeForNextRound`. Arming one site hides every other one.
//
// Every change travels as a buffered call on the site's view. A replayed call (a joiner) restores the
// site's state only: no countdown ticks, sequences, effects or score.
#include <string>
#include <string_view>
#include <vector>

#include "core/managed_behaviour.h"
#include "platform/engine/math.h"
#include "platform/engine/ref.h"
#include "platform/engine/sequence.h"
#include "platform/net/message_info.h"
#include "platform/net/player.h"

namespace kora {

class AudioSource;
class Collider;
class Light;
class Renderer;
class gx_RoundTime;

class gx_BombDefuse : public gx_ManagedBehaviour {
  public:
    GX_MANAGED_TICKS(gx_BombDefuse)

    int ID = 0;
    Team BombTeam = Team::All;
    float TimeToExplote = 20;
    float TimeToActive = 7;
    float TimeForNextRound = 5;
    int XPForExplote = 200;
    std::string ActorPlant;
    // Who holds the defuse at this site; the defuse's counterpart of ActorPlant.
    std::string ActorDesactive;
    Ref<GameObject> BombObject;
    std::string ExplosionEffect;  // template made at each blast
    std::string BipSound;
    std::string ExplosionSound;
    Ref<AudioSource> Source;
    Ref<Light> RedLight;
    AnimationCurve LightCurve;
    Ref<Renderer> ColorRender;
    bool isBussy = false;
    float TimeRemaing = 7;
    float TimeRemaingDesactive = 7;
    float countdown = 20;
    bool CanPlant = false;
    bool CanDesactive = false;
    float BarProgress = 7;
    float BarProgressDesactive = 7;
    bool Active = false;
    bool BombDone = false;
    bool RoundFinish = false;
    std::string lastWinner;
    bool CanUseThis = true;
    std::vector<Ref<gx_BombDefuse>> AllBombs;
    bool NetStart = false;
    float lightAlpha = 0;
    float curveTime = 0;
    bool StartDesactive = false;
    bool isStart = false;

    // The texts the GUI pass draws this frame, for the touch HUD and tests: empty when none shows.
    std::string_view HintText() const;
    const std::string& ProgressText();
    const std::string& CountdownText();
    bool CountdownRed() const { return Active && countdown <= 5; }
    const std::string& WinnerText();

    // Remote calls.
    void StartPlantBomb(bool enter, const net::MessageInfo& info);
    void StartDesactiveBomb(bool enter, const net::MessageInfo& info);
    void BombActive(bool act, int site, const net::MessageInfo& info);
    void DesactiveBomb(const net::MessageInfo& info);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;
    void OnGUI() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

  private:
    void PlantHandling();
    void DefuseHandling();
    void CountDown();
    void CountDownDesactive();
    void ArmedCountdown();
    void UpdateLight();
    void OnLocalDeath();
    void OnPlayerLeft(net::Player player);
    void Send(const char* method, bool enter);
    void ResetSite();
    void ResetForRound();
    void Explode();
    Sequence ExplosionSequence();
    Sequence DefuseSequence();
    Sequence EndRound(bool faded);
    void Blast();
    // The winner name of the round's end; the master also scores it.
    void RoundWinner(bool detonated);
    Team SenderTeam(const net::MessageInfo& info) const;

    bool active_ = false;  // connected and in a room when created
    int plantActor_ = 0;   // actor numbers of ActorPlant and ActorDesactive, for a quit
    int defuseActor_ = 0;
    std::string teamName_;  // the defending team's name, for the countdown text
    std::string progressText_, countdownText_, winnerText_;
    bool plantMine_ = false;     // this client's plant holds the site
    bool defuseMine_ = false;    // this client's defuse holds the site
    bool wasFinished_ = false;   // the round timer's finish flag last frame
    Ref<GameObject> localBody_;  // the local player's body inside the volume
};

}  // namespace kora
