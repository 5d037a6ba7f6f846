/*
 * Turns kills into timed streak notices. NewKill raises the streak and queues a copy of a ladder
 * entry; Update shows the entry at Current, counts its time down and closes it, and Pause holds
 * back the next one. A separate one-second timer, StreakCountDown, ends the streak, so notices and
 * streak expire independently.
 */
#include "hud/kill_notifier_manager.h"

#include "hud/kill_notifier.h"
#include "hud/kill_notifier_data.h"
#include "match/match_instance.h"
#include "platform/engine/component_registry.h"
#include "platform/engine/engine.h"

namespace kora {

KORA_COMPONENT(gx_KillNotifierManager) {
    d.Field("Notifier", &gx_KillNotifierManager::Notifier);
}

gx_KillNotifierManager* gx_KillNotifierManager::Instance() {
    return FindMatchInstance<gx_KillNotifierManager>();
}

void gx_KillNotifierManager::Awake() {
    data = gx_KillNotifierData::Instance();
    ASource = GetComponent<AudioSource>();
    // Without the asset both values keep their defaults of 7 seconds.
    if (data != nullptr) timeToReset = CacheTFL = data->TimeToReset;
}

void gx_KillNotifierManager::Update() {
    if (Notifier.get() == nullptr) return;
    if (Kills.empty()) {
        Current = 0;
        return;
    }
    if (Current < 0 || Current >= static_cast<int>(Kills.size())) Current = 0;
    // A reference into Kills, which must not be used after Closet erases the entry.
    gx_KillInfo& notice = Kills[Current];
    if (!notice.AlredyShow && Avaible) {
        notice.AlredyShow = true;
        Notifier->NewKill(notice.KillLogo, notice.KillName);
        Debug::Log("Kill streak: " + notice.KillName);
        if (AudioSource* source = ASource.get(); source != nullptr && !notice.KillClip.empty())
            source->PlayOneShot(notice.KillClip);
    }
    if (notice.TimeToShow > 0)
        notice.TimeToShow -= Time::deltaTime();
    else
        Closet(false);
}

void gx_KillNotifierManager::NewKill(bool heatshot) {
    // Tested before Streak changes, so one countdown runs per streak: a later kill only refills
    // the time.
    if (Streak > -1)
        timeToReset = CacheTFL;
    else
        InvokeRepeating("StreakCountDown", 1, 1, [this] { StreakCountDown(); });
    const gx_KillNotifierData* ladder = data.get();
    // With nine entries the streak climbs from 0 to 7 and stays there, leaving index 8, the
    // default HeatShotID, outside the count.
    const int count = ladder != nullptr ? static_cast<int>(ladder->KillsStreaks.size()) : 0;
    // The top step repeats; a ladder under two entries has only step 0.
    if (count < 2)
        Streak = 0;
    else if (Streak < count - 2)
        ++Streak;
    else
        Streak = count - 2;
    // A null ladder also gives a count of 0, so this return protects the dereferences below.
    if (count == 0) {
        Debug::LogWarning("The kill streak ladder (KillNotifierData) has no entries: no notice shown");
        return;
    }
    // A head-shot entry the ladder does not have falls back to the streak's own step.
    const int id =
        heatshot && ladder->HeatShotID >= 0 && ladder->HeatShotID < count ? ladder->HeatShotID : Streak;
    gx_KillInfo notice = ladder->KillsStreaks[static_cast<size_t>(id)];
    // The ladder's common display time replaces the entry's own.
    notice.TimeToShow = ladder->TimeToShow;
    notice.AlredyShow = false;
    if (ladder->OverrideOnNewStreak && !Kills.empty()) Closet(true);
    Kills.push_back(std::move(notice));
}

void gx_KillNotifierManager::Closet(bool byOverride) {
    if (gx_KillNotifier* notifier = Notifier.get()) notifier->Hide();
    // Current is left alone, so after the erase it points at the entry that followed.
    if (Current >= 0 && Current < static_cast<int>(Kills.size())) Kills.erase(Kills.begin() + Current);
    if (!byOverride) StartSequence(Pause());
}

// With 7 seconds, the seventh tick without a new kill reaches 0 and ends the streak.
void gx_KillNotifierManager::StreakCountDown() {
    timeToReset -= 1;
    if (timeToReset > 0) return;
    CancelInvoke("StreakCountDown");
    Streak = -1;
    // Refilled here because the kill that opens the next streak starts the timer without setting
    // the time.
    timeToReset = CacheTFL;
}

Sequence gx_KillNotifierManager::Pause() {
    Avaible = false;
    co_await WaitForSeconds(data != nullptr ? data->Delay : 1.0f);
    Avaible = true;
}

}  // namespace kora
