/*
 * Adds to the two team scores of the room without losing increases that several clients make at
 * once. Add collects amounts in the team's slot and Send turns them into one compare-and-set
 * write. The next room update that settles it comes back through the listener component to
 * OnRoomPropertiesUpdate, which clears or requeues the amount and sends what is waiting. A slot
 * has at most one write in flight, and leaving the room empties both slots.
 */
#include "core/team_score_writer.h"

#include "core/properties_keys.h"
#include "core/property_values.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/resources.h"
#include "platform/engine/runtime.h"
#include "platform/net/callbacks.h"
#include "platform/net/network_client.h"

namespace kora {
namespace {

// Hears the room callbacks for the runtime's writer (the room client calls components only).
class TeamScoreListener : public Component,
                          public net::IInRoomCallbacks,
                          public net::IMatchmakingCallbacks,
                          public net::IConnectionCallbacks {
  public:
    void OnDisconnected(net::DisconnectCause /*cause*/) override {
        runtime().Service<TeamScoreWriter>().OnLeftRoom();
    }
    void OnRoomPropertiesUpdate(const net::ValueTable& changed) override {
        runtime().Service<TeamScoreWriter>().OnRoomPropertiesUpdate(changed);
    }
    void OnLeftRoom() override { runtime().Service<TeamScoreWriter>().OnLeftRoom(); }
};

}  // namespace

std::string_view TeamScoreWriter::KeyOf(Team team) {
    return team == Team::Delta ? PropertiesKeys::Team1Score : PropertiesKeys::Team2Score;
}

std::string TeamScoreWriter::TokenKey(std::string_view scoreKey) {
    return std::string(scoreKey) + ".by";
}

void TeamScoreWriter::Add(Team team, int amount) {
    if (team != Team::Delta) team = Team::Recon;
    if (!net::NetworkClient::Get().InRoom()) {
        // Also forgets a write that was in flight when the room was lost.
        OnLeftRoom();
        Debug::LogWarning("Team score not written: not in a room");
        return;
    }
    SlotOf(team).pending += amount;
    // With a write in flight the amount just waits; OnRoomPropertiesUpdate sends it once the
    // outcome is known.
    if (SlotOf(team).inFlight == 0) Send(team);
}

int TeamScoreWriter::pending(Team team) const {
    const Slot& s = slots_[team == Team::Delta ? 0 : 1];
    return s.pending + s.inFlight;
}

// Created on the first send and kept across scene loads, so that a write's outcome is still heard
// after a scene change.
void TeamScoreWriter::EnsureListener() {
    if (listener_) return;
    GameObject* holder = Runtime::Get().CreateGameObject("TeamScoreWriter");
    DontDestroyOnLoad(holder);
    auto* listener = holder->AddComponent<TeamScoreListener>();
    net::NetworkClient::Get().AddCallbackTarget(listener);
    listener_ = listener;
}

void TeamScoreWriter::Send(Team team) {
    Slot& slot = SlotOf(team);
    net::NetworkClient& client = net::NetworkClient::Get();
    if (!client.InRoom()) {
        Debug::LogWarning("Team score not written: not in a room");
        slot.pending = 0;
        return;
    }
    EnsureListener();
    const std::string key(KeyOf(team));
    const net::ValueTable& room = client.RoomProperties();
    auto it = room.find(key);
    // Nil stands for a key the room does not have yet, so the first score is also written
    // conditionally.
    slot.expected = it == room.end() ? net::Value() : it->second;
    const int current = PropertyValues::Int(room, key, 0);
    // The actor number tells clients apart and the sequence tells this client's writes apart, as
    // in "3:1" and "3:2".
    slot.token = Format("{0}:{1}", client.LocalActorNr(), ++sequence_);
    // The whole batch moves to inFlight before the write goes out. With a score of 5 and 2
    // pending, the write is 7 on the condition that the score is still 5.
    slot.inFlight = slot.pending;
    slot.pending = 0;
    client.SetRoomProperties({{key, net::Value(static_cast<int32_t>(current + slot.inFlight))},
                              {TokenKey(key), net::Value(slot.token)}},
                             {{key, slot.expected}});
}

void TeamScoreWriter::OnRoomPropertiesUpdate(const net::ValueTable& changed) {
    for (Team team : {Team::Delta, Team::Recon}) {
        Slot& slot = SlotOf(team);
        if (slot.inFlight == 0) continue;
        const std::string key(KeyOf(team));
        auto token = changed.find(TokenKey(key));
        const bool ours = token != changed.end() && token->second == net::Value(slot.token);
        if (!ours) {
            auto score = changed.find(key);
            // A change that leaves the expected value in place (a reset to the same value) decides nothing.
            if (score == changed.end() || score->second == slot.expected) continue;
            // If another client made that 5 a 6 first, the 2 returns to pending and joins later
            // increases; Send then writes 8, expecting 6.
            slot.pending += slot.inFlight;  // refused: another write came first
        }
        // Must be cleared before Send, which fills it again for the next batch.
        slot.inFlight = 0;
        if (slot.pending != 0) Send(team);
    }
}

void TeamScoreWriter::OnLeftRoom() {
    for (Slot& slot : slots_) {
        if (slot.pending + slot.inFlight != 0)
            Debug::LogWarning(
                Format("{0} team score increases dropped: left the room", slot.pending + slot.inFlight));
        // Resetting the token and expected value too keeps the next room's updates from being
        // matched against an old write.
        slot = Slot{};
    }
}

}  // namespace kora
