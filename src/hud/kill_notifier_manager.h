#pragma once
// The local player's kill streak: each kill climbs the ladder of content/KillNotifierData.json and queues a
// notice; the streak ends `TimeToReset` whole seconds after the last kill ("StreakCountDown").
#include <memory>
#include <vector>

#include "hud/kill_info.h"
#include "platform/engine/component.h"
#include "platform/media/audio_source.h"

namespace kora {

class gx_KillNotifier;
struct gx_KillNotifierData;

class gx_KillNotifierManager : public Component {
  public:
    static gx_KillNotifierManager* Instance();

    Ref<gx_KillNotifier> Notifier;
    std::vector<gx_KillInfo> Kills;  // pending notices; the one shown is at `Current`
    int Current = 0;
    bool Avaible = true;
    int Streak = -1;  // -1: no streak
    float CacheTFL = 7.0f;
    float timeToReset = 7.0f;
    std::shared_ptr<const gx_KillNotifierData> data;
    Ref<AudioSource> ASource;

    void Awake() override;
    void Update() override;

    // The local player killed someone (players and bots alike).
    void NewKill(bool heatshot);
    void Closet(bool byOverride);

  private:
    void StreakCountDown();
    Sequence Pause();
};

}  // namespace kora
