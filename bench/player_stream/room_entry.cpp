/*
 * Turns the shared network client's message queue off on joining a room.
 */
#include "room_entry.h"

#include "platform/net/network_client.h"

namespace kora::bench {

void RoomEntry::OnJoinedRoom() {
    net::NetworkClient::Get().SetMessageQueueRunning(false);
}

}  // namespace kora::bench
