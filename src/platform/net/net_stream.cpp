/*
 * Walks the received values with one cursor; the end yields a static nil.
 */
#include "platform/net/net_stream.h"

namespace kora::net {

const Value& NetStream::ReceiveNext() {
    static const Value kNil;
    if (!values_ || next_ >= values_->size()) return kNil;
    return (*values_)[next_++];
}

}  // namespace kora::net
