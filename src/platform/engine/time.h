#pragma once
// Frame time of the current runtime. Values are read through static accessors so game code reads like
// `Time::deltaTime()`; each runtime has its own clock.

#include <cstdint>

namespace kora {

struct TimeState {
    float time = 0;       // scaled time at the start of this frame
    float deltaTime = 0;  // scaled duration of this frame
    float unscaledTime = 0;
    float unscaledDeltaTime = 0;
    float fixedDeltaTime = 0.02f;
    float fixedTime = 0;  // scaled time of the last fixed step
    float timeScale = 1;
    float levelLoadTime = 0;  // `time` when the active scene finished loading
    double realtimeSinceStartup = 0;
    int64_t frameCount = 0;
    int64_t fixedStepCount = 0;
    bool inFixedStep = false;
    float maximumDeltaTime = 0.3333333f;  // a long hitch runs at most this much simulated time
};

class Time {
  public:
    static float time();
    static float deltaTime();  // fixedDeltaTime while fixed-step hooks run
    static float unscaledTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static float fixedTime();
    static float timeScale();
    static void SetTimeScale(float scale);
    static float timeSinceLevelLoad();
    static float realtimeSinceStartup();
    static int frameCount();
};

}  // namespace kora
