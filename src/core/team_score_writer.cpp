#include "core/team_score_writer.h"

#include "core/properties_keys.h"
#include "core/property_values.h"
#include "core/room_connection.h"
#include "platform/engine/log.h"
#include "platform/engine/runtime.h"

namespace kora {

std::string_view TeamScoreWriter::KeyOf(Team team) {
    return team == Team::Delta ? PropertiesKeys::Team1Score : PropertiesKeys::Team2Score;
}

void TeamScoreWriter::Add(Team team, int amount) {
    SlotOf(team).pending += amount;
    if (SlotOf(team).inFlight == 0) Send(team);
}

int TeamScoreWriter::pending(Team team) const {
    const Slot& s = slots_[team == Team::Delta ? 0 : 1];
    return s.pending + s.inFlight;
}

void TeamScoreWriter::Send(Team team) {
    Slot& slot = SlotOf(team);
    RoomConnection* connection = RoomConnection::Current();
    if (connection == nullptr || !connection->inRoom()) {
        Debug::LogWarning("Team score not written: not in a room");
        slot.pending = 0;
        return;
    }
    const std::string key(KeyOf(team));
    const net::ValueTable& room = connection->RoomProperties();
    auto it = room.find(key);
    net::ValueTable expected;
    expected[key] = it == room.end() ? net::Value() : it->second;
    const int current = PropertyValues::Int(room, key, 0);
    net::ValueTable props;
    props[key] = net::Value(static_cast<int32_t>(current + slot.pending));
    slot.inFlight = slot.pending;
    slot.pending = 0;
    // The writer lives as long as its runtime; the callback finds it again through the runtime.
    Runtime* runtime = &Runtime::Get();
    connection->SetRoomProperties(props, expected, [runtime, team](bool ok) {
        Runtime::Scope scope(*runtime);
        runtime->Service<TeamScoreWriter>().OnDone(team, ok);
    });
}

void TeamScoreWriter::OnDone(Team team, bool ok) {
    Slot& slot = SlotOf(team);
    if (ok) {
        slot.refusals = 0;
    } else if (++slot.refusals > kMaxRetries) {
        Debug::LogError(Format("Team score of {0}: {1} increases given up after {2} refusals", NameOf(team),
                               slot.inFlight, kMaxRetries));
        slot.refusals = 0;
    } else {
        slot.pending += slot.inFlight;
    }
    slot.inFlight = 0;
    if (slot.pending != 0) Send(team);
}

}  // namespace kora
