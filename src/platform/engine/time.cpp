/*
 * Answers clock queries from the state held by the current runtime, which is looked up again on
 * every call, so no clock value is kept here. Only the time scale can be written through this
 * code.
 */
#include "platform/engine/time.h"

#include "platform/engine/runtime.h"

namespace kora {

namespace {
TimeState& T() {
    return Runtime::Get().time();
}
}  // namespace

float Time::time() {
    return T().inFixedStep ? T().fixedTime : T().time;
}
float Time::deltaTime() {
    return T().inFixedStep ? T().fixedDeltaTime : T().deltaTime;
}
float Time::unscaledTime() {
    return T().unscaledTime;
}
float Time::unscaledDeltaTime() {
    return T().unscaledDeltaTime;
}
float Time::fixedDeltaTime() {
    return T().fixedDeltaTime;
}
float Time::fixedTime() {
    return T().fixedTime;
}
float Time::timeScale() {
    return T().timeScale;
}
void Time::SetTimeScale(float scale) {
    // A negative scale is stored as 0, so -1 stops scaled time rather than reversing it.
    T().timeScale = scale < 0 ? 0 : scale;
}
float Time::timeSinceLevelLoad() {
    // Uses the frame's scaled time even inside a fixed step, unlike time().
    return T().time - T().levelLoadTime;
}
float Time::realtimeSinceStartup() {
    return static_cast<float>(T().realtimeSinceStartup);
}
int Time::frameCount() {
    return static_cast<int>(T().frameCount);
}

}  // namespace kora
