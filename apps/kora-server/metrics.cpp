/*
 * Turns one snapshot of the server's figures into the text a Prometheus scrape expects.
 * RenderMetrics walks the snapshot from top to bottom and appends to a single Writer, one metric
 * family after another, with each family's header ahead of its samples. Per-kind counters are
 * arrays indexed by protocol code, and the two name tables turn those indexes into label values.
 * Tick durations are sorted into buckets as they happen, while the room histogram is worked out
 * anew from the room sizes on each render. Rendering touches nothing but its input, so it needs no
 * lock.
 */
#include "metrics.h"

#include <cstdio>

#include "platform/net/protocol.h"

namespace kora::server {

namespace {

// The position in the table is the operation's code, so a new name has to go at its own code and
// not in alphabetical order. Code 5 gives "JoinRoom"; 17 and above fall outside the table and give
// "Unknown".
const char* OpName(size_t code) {
    static const char* names[] = {
        "Unknown",    "Hello",      "JoinLobby",     "LeaveLobby",      "CreateRoom",  "JoinRoom",
        "JoinRandom", "LeaveRoom",  "SetProperties", "SetNickName",     "Instantiate", "Destroy",
        "Rpc",        "RaiseEvent", "Stream",        "SetMasterClient", "TimeSync"};
    return code < std::size(names) ? names[code] : "Unknown";
}

// Events are numbered apart from operations, so the two tables cannot be merged: "Rpc" is 10 here
// and 12 in OpName. Codes from 15 up give "Unknown".
const char* EventName(size_t code) {
    static const char* names[] = {"Unknown",
                                  "Response",
                                  "RoomList",
                                  "RoomListUpdate",
                                  "Join",
                                  "Leave",
                                  "MasterClientSwitched",
                                  "PropertiesChanged",
                                  "Instantiate",
                                  "Destroy",
                                  "Rpc",
                                  "CustomEvent",
                                  "Stream",
                                  "TimeSync",
                                  "NickNameChanged"};
    return code < std::size(names) ? names[code] : "Unknown";
}

// Builds the text by appending, so the order of calls is the order of the output. A family's
// Header has to come before its samples, and the samples of one family have to stay together, as
// the format asks.
class Writer {
  public:
    void Header(const char* name, const char* type, const char* help) {
        out += "# HELP ";
        out += name;
        out += ' ';
        out += help;
        out += "\n# TYPE ";
        out += name;
        out += ' ';
        out += type;
        out += '\n';
    }
    // The labels come without braces but with their quotes already in place, and nothing is
    // escaped here. The label what="join" with value 3 gives kora_refused_total{what="join"} 3.
    void Sample(const std::string& name, double value, const std::string& labels = {}) {
        char number[64];
        // Seventeen significant digits are enough to read back the same double, and whole numbers
        // come out plain, as in 4000. Counters arrive converted from integers, which is exact up
        // to 2^53.
        std::snprintf(number, sizeof number, "%.17g", value);
        out += name;
        if (!labels.empty()) out += "{" + labels + "}";
        out += ' ';
        out += number;
        out += '\n';
    }
    void One(const char* name, const char* type, const char* help, double value) {
        Header(name, type, help);
        Sample(name, value);
    }
    std::string out;
};

}  // namespace

// Raises every bucket whose bound is not below the duration, so the buckets are cumulative from
// the start, as Prometheus wants them. A tick of 0.002 s raises the five buckets from 0.0025 to
// 0.1. One of 0.2 s raises none and shows only in count and sum. There is no lock here;
// WorkerGroup calls this with its mutex held.
void TickTimes::Add(double seconds) {
    for (size_t i = 0; i < std::size(kBounds); ++i)
        if (seconds <= kBounds[i]) ++buckets[i];
    ++count;
    sum += seconds;
}

std::string RenderMetrics(const MetricsInput& in) {
    const auto& s = in.service;
    Writer w;
    w.One("kora_process_start_time_seconds", "gauge", "Start time of the process since the Unix epoch.",
          in.startTime);
    w.One("kora_peers", "gauge", "Connected peers.", static_cast<double>(s.peers));
    w.One("kora_peers_max", "gauge", "Peers the server accepts.", static_cast<double>(in.maxPeers));
    w.One("kora_rooms", "gauge", "Open rooms.", static_cast<double>(s.rooms));

    // Describes the rooms open at this moment, so unlike a running histogram its buckets can fall
    // when rooms close. Rooms of 1, 3 and 3 players give 1 for le="1", 1 for le="2", 3 for le="4"
    // and every bound above, a sum of 7 and a count of 3.
    w.Header("kora_room_players", "histogram", "Players per room.");
    const double bounds[] = {1, 2, 4, 8, 16, 32, 64, 128, 255};
    double total = 0;
    for (size_t n : in.roomPlayers)
        total += static_cast<double>(n);
    for (double b : bounds) {
        size_t below = 0;
        for (size_t n : in.roomPlayers)
            below += static_cast<double>(n) <= b;
        char le[32];
        // %g drops trailing zeros, so the labels read 1, 2, 4 and stay the same from one scrape to
        // the next, which keeps each bucket a single series.
        std::snprintf(le, sizeof le, "le=\"%g\"", b);
        w.Sample("kora_room_players_bucket", static_cast<double>(below), le);
    }
    // The +Inf bucket holds every room whatever its size and must equal the _count sample below.
    w.Sample("kora_room_players_bucket", static_cast<double>(in.roomPlayers.size()), "le=\"+Inf\"");
    w.Sample("kora_room_players_sum", total);
    w.Sample("kora_room_players_count", static_cast<double>(in.roomPlayers.size()));

    // The index is the operation code. Kinds still at zero are written too, so each series exists
    // before its first message and a rate over it has a starting point.
    w.Header("kora_messages_received_total", "counter", "Messages received, by operation.");
    for (size_t i = 0; i < s.messagesIn.size(); ++i)
        w.Sample("kora_messages_received_total", static_cast<double>(s.messagesIn[i]),
                 std::string("kind=\"") + OpName(i) + "\"");
    w.Header("kora_message_bytes_received_total", "counter", "Encoded message bytes received, by operation.");
    for (size_t i = 0; i < s.bytesIn.size(); ++i)
        w.Sample("kora_message_bytes_received_total", static_cast<double>(s.bytesIn[i]),
                 std::string("kind=\"") + OpName(i) + "\"");
    w.Header("kora_messages_sent_total", "counter", "Messages sent, one per recipient, by event.");
    for (size_t i = 0; i < s.messagesOut.size(); ++i)
        w.Sample("kora_messages_sent_total", static_cast<double>(s.messagesOut[i]),
                 std::string("kind=\"") + EventName(i) + "\"");
    w.Header("kora_message_bytes_sent_total", "counter", "Encoded message bytes sent, by event.");
    for (size_t i = 0; i < s.bytesOut.size(); ++i)
        w.Sample("kora_message_bytes_sent_total", static_cast<double>(s.bytesOut[i]),
                 std::string("kind=\"") + EventName(i) + "\"");
    w.One("kora_wire_bytes_received_total", "counter",
          "UDP payload bytes received, transport overhead included.",
          static_cast<double>(in.wireBytesReceived));
    w.One("kora_wire_bytes_sent_total", "counter", "UDP payload bytes sent, transport overhead included.",
          static_cast<double>(in.wireBytesSent));

    // The array is indexed by the numeric value of DisconnectCause, hence the cast back to get the
    // label.
    w.Header("kora_disconnects_total", "counter", "Peers gone, by cause (their own leaves included).");
    for (size_t i = 0; i < s.disconnects.size(); ++i)
        w.Sample(
            "kora_disconnects_total", static_cast<double>(s.disconnects[i]),
            std::string("cause=\"") + net::DisconnectCauseName(static_cast<net::DisconnectCause>(i)) + "\"");
    w.One("kora_peers_dropped_total", "counter", "Peers the server dropped for input, floods or limits.",
          static_cast<double>(s.peersDropped));
    // One family with two sources: the first three figures are counted by the service, the connect
    // requests by the UDP hosts.
    w.Header("kora_refused_total", "counter", "Requests refused by a bound, by what was refused.");
    w.Sample("kora_refused_total", static_cast<double>(s.writesRefused), "what=\"property_write\"");
    w.Sample("kora_refused_total", static_cast<double>(s.cacheRefused), "what=\"cache\"");
    w.Sample("kora_refused_total", static_cast<double>(s.joinsRefused), "what=\"join\"");
    w.Sample("kora_refused_total", static_cast<double>(in.transport.connectsIgnored), "what=\"connect\"");
    w.One("kora_handshakes_reset_total", "counter", "Handshakes not finished in time.",
          static_cast<double>(in.transport.handshakesTimedOut));

    w.Header("kora_tick_seconds", "histogram", "Duration of the service's ticks.");
    // Add has already made these counts cumulative, so they are copied as they stand; summing them
    // here would count ticks twice.
    for (size_t i = 0; i < std::size(TickTimes::kBounds); ++i) {
        char le[32];
        std::snprintf(le, sizeof le, "le=\"%g\"", TickTimes::kBounds[i]);
        w.Sample("kora_tick_seconds_bucket", static_cast<double>(in.ticks.buckets[i]), le);
    }
    w.Sample("kora_tick_seconds_bucket", static_cast<double>(in.ticks.count), "le=\"+Inf\"");
    w.Sample("kora_tick_seconds_sum", in.ticks.sum);
    w.Sample("kora_tick_seconds_count", static_cast<double>(in.ticks.count));
    w.Header("kora_worker_busy_seconds_total", "counter",
             "Time each worker spent handling traffic; its rate is the worker's load.");
    // The label is the worker's index in the group, in the order Snapshot pushed the values.
    for (size_t i = 0; i < in.workerBusy.size(); ++i)
        w.Sample("kora_worker_busy_seconds_total", in.workerBusy[i], "worker=\"" + std::to_string(i) + "\"");
    return w.out;
}

}  // namespace kora::server
