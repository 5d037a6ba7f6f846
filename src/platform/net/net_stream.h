#pragma once
// The ordered typed stream of a view's observed components: the owner writes, every other client reads the
// values back in the same order.

#include <cstddef>

#include "platform/net/value_convert.h"

namespace kora::net {

class NetStream {
  public:
    // A writing stream.
    NetStream() = default;
    // A reading stream over received values.
    explicit NetStream(const ValueArray* values) : values_(values) {}

    bool IsWriting() const { return values_ == nullptr; }
    bool IsReading() const { return values_ != nullptr; }

    template <typename T>
    void SendNext(const T& v) {
        written_.push_back(ToValue(v));
    }
    // The next value, nil past the end.
    const Value& ReceiveNext();
    // Typed read; false (and `out` unchanged) when the next value has another type or the stream ended.
    template <typename T>
    bool ReceiveNext(T& out) {
        auto v = ValueConvert<T>::From(ReceiveNext());
        if (!v) return false;
        out = *v;
        return true;
    }
    // Writes or reads `value` depending on the direction.
    template <typename T>
    void Serialize(T& value) {
        if (IsWriting())
            SendNext(value);
        else
            ReceiveNext(value);
    }

    size_t Count() const { return values_ ? values_->size() : written_.size(); }
    ValueArray& written() { return written_; }

  private:
    const ValueArray* values_ = nullptr;
    size_t next_ = 0;
    ValueArray written_;
};

}  // namespace kora::net
