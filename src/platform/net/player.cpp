/*
 * Resolves a player handle against the NetworkClient singleton on every call, so that nothing but
 * the actor number is stored. A number the client no longer knows gives empty values instead of an
 * error.
 */
#include "platform/net/player.h"

#include "platform/net/network_client.h"

namespace kora::net {

namespace {
const NetworkClient::PlayerData* Data(int32_t actor) {
    return NetworkClient::Get().FindPlayerData(actor);
}
}  // namespace

bool Player::Exists() const {
    return Data(actorNumber_) != nullptr;
}

std::string Player::NickName() const {
    const auto* d = Data(actorNumber_);
    return d ? d->nickName : std::string();
}

std::string Player::UserId() const {
    const auto* d = Data(actorNumber_);
    return d ? d->userId : std::string();
}

// Actor number 0 marks a default-constructed handle, so it is ruled out before the comparison and
// can't match a client whose local number is 0.
bool Player::IsLocal() const {
    return actorNumber_ != 0 && actorNumber_ == NetworkClient::Get().LocalActorNr();
}

bool Player::IsMasterClient() const {
    return actorNumber_ != 0 && NetworkClient::Get().MasterClient().ActorNumber() == actorNumber_;
}

// Returns a reference, so the fallback table is static and outlives the call. Copy the result to
// keep it beyond later changes to the player's data.
const ValueTable& Player::CustomProperties() const {
    static const ValueTable kEmpty;
    const auto* d = Data(actorNumber_);
    return d ? d->properties : kEmpty;
}

bool Player::SetCustomProperties(const ValueTable& properties, const ValueTable& expected) const {
    return NetworkClient::Get().SetPlayerProperties(actorNumber_, properties, expected);
}

}  // namespace kora::net
