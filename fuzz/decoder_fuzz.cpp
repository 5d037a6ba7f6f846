// libFuzzer target: any bytes through the message and value decoders. A decoded message must re-encode to
// bytes that decode to the same message; what the relay path's scan accepts the decoder must accept too;
// nothing may crash, hang or leak.

#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/net/codec.h"
#include "platform/net/message_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    auto message = kora::net::DecodeMessage(bytes);
    kora::net::MessageScan scan;
    if (scan.Scan(bytes, {}) && !message.ok()) std::abort();
    if (message.ok()) {
        auto again = kora::net::DecodeMessage(kora::net::EncodeMessage(message.value));
        if (!again.ok() || !(again.value == message.value)) std::abort();
    }
    auto value = kora::net::DecodeValue(bytes);
    if (value.ok()) {
        std::vector<uint8_t> out;
        kora::net::EncodeValue(value.value, out);
        auto again = kora::net::DecodeValue(out);
        if (!again.ok() || !(again.value == value.value)) std::abort();
    }
    return 0;
}
