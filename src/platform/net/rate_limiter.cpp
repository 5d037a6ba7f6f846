/*
 * Refills the bucket from the time passed since the last call, then spends one token for each
 * accepted message.
 */
#include "platform/net/rate_limiter.h"

#include <algorithm>

namespace kora::net {

bool RateLimiter::Take(double now) {
    if (!started_) {
        started_ = true;
        last_ = now;
    }
    // A time that doesn't advance adds nothing. With rate 10, half a second adds 5 tokens, capped
    // at the burst.
    if (now > last_) {
        tokens_ = std::min(burst_, tokens_ + (now - last_) * rate_);
        last_ = now;
    }
    if (tokens_ < 1.0) return false;
    tokens_ -= 1.0;
    return true;
}

}  // namespace kora::net
