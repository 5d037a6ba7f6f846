#pragma once
// Token bucket: `rate` messages per second on average, bursts up to `burst`.

namespace kora::net {

class RateLimiter {
  public:
    RateLimiter() = default;
    RateLimiter(double rate, double burst) : rate_(rate), burst_(burst), tokens_(burst) {}

    // Takes one token at time `now`; false when the bucket is empty.
    bool Take(double now);

  private:
    double rate_ = 0.0;
    double burst_ = 0.0;
    double tokens_ = 0.0;
    double last_ = 0.0;
    bool started_ = false;
};

}  // namespace kora::net
