#pragma once
// A component that streams state through its object's NetView: the owner writes at the serialization rate,
// the other clients read in the same order.

#include "platform/net/message_info.h"
#include "platform/net/net_stream.h"

namespace kora::net {

class IObserved {
  public:
    virtual ~IObserved() = default;
    virtual void OnSerializeView(NetStream& stream, const MessageInfo& info) = 0;
};

}  // namespace kora::net
