/*
 * Checks the animator state machine by setting parameters or requesting states, advancing time in
 * small steps, and then reading the state of each layer. The fixture tests share one machine built
 * from a test controller and one event list, and time moves only when a test updates the machine.
 * Fired clip events pile up in that list until a test clears it. The remaining tests skip the
 * machine and feed JSON straight to the controller parser, checking which errors it reports and
 * that the authored files load.
 */
#include "platform/media/animator_machine.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kora {
namespace {

std::shared_ptr<const AnimatorControllerDef> LoadSoldier() {
    std::ifstream in(std::string(KORA_SOURCE_DIR) + "/tests/media/content/animators/TestSoldier.json");
    // This form of parse throws when the stream is missing or holds malformed JSON, so such a
    // failure shows up before FromJson runs.
    nlohmann::json j = nlohmann::json::parse(in);
    std::string error;
    auto def = AnimatorControllerDef::FromJson(j, error);
    EXPECT_TRUE(def) << error;
    return def;
}

class AnimatorMachineTest : public ::testing::Test {
  protected:
    // Runs as many fixed updates as fit in the given time. Summing a float dt drifts, so the bound
    // is pulled in by 1e-5 to avoid one extra update: 0.2 s at 0.02 s should give 10 updates, not
    // 11.
    void Step(float seconds, float dt = 0.02f) {
        for (float t = 0; t < seconds - 1e-5f; t += dt)
            machine_.Update(dt, events_);
    }
    // Counts by function name over everything collected since the list was last cleared, whichever
    // layer fired it.
    int CountEvents(std::string_view function) const {
        int n = 0;
        for (const FiredAnimationEvent& e : events_)
            n += e.event->function == function ? 1 : 0;
        return n;
    }
    // GoogleTest builds a new fixture for each test, so parameters, states and layer times start
    // fresh from the controller.
    AnimatorMachine machine_{LoadSoldier()};
    std::vector<FiredAnimationEvent> events_;
};

TEST_F(AnimatorMachineTest, ParametersByNameAndType) {
    // Nothing has been set yet, so 2 and true are the starting values that the controller
    // supplies.
    EXPECT_EQ(machine_.GetInteger("GunType"), 2);
    EXPECT_TRUE(machine_.GetBool("isGround"));
    EXPECT_TRUE(machine_.SetFloat("Speed", 3.5f));
    EXPECT_FLOAT_EQ(machine_.GetFloat("Speed"), 3.5f);
    EXPECT_TRUE(machine_.SetInteger("GunType", 4));
    EXPECT_EQ(machine_.GetInteger("GunType"), 4);
    EXPECT_TRUE(machine_.SetBool("isGround", false));
    EXPECT_FALSE(machine_.GetBool("isGround"));
    // Wrong type or unknown name: refused, nothing changes.
    EXPECT_FALSE(machine_.SetFloat("GunType", 1.0f));
    EXPECT_EQ(machine_.GetInteger("GunType"), 4);
    EXPECT_FALSE(machine_.SetBool("Missing", true));
    EXPECT_FALSE(machine_.SetTrigger("Speed"));
    // Reading an unknown name gives zero rather than an error.
    EXPECT_FLOAT_EQ(machine_.GetFloat("Missing"), 0.0f);
}

TEST_F(AnimatorMachineTest, TriggerIsConsumedByTheTransitionItFires) {
    ASSERT_TRUE(machine_.SetTrigger("Hit"));
    // One update is enough to take the transition and use up the trigger. GetBool also reads
    // triggers, which is how the test sees that it has been reset.
    machine_.Update(0.02f, events_);
    EXPECT_TRUE(machine_.GetCurrentStateInfo(0).IsName("Hit"));
    EXPECT_FALSE(machine_.GetBool("Hit"));
    // At most 0.32 s of the 0.5 s clip has passed by now, so a time below 1 is expected. A trigger
    // left set could have started the state again.
    Step(0.3f);
    EXPECT_TRUE(machine_.GetCurrentStateInfo(0).IsName("Hit"));
    EXPECT_LT(machine_.GetCurrentStateInfo(0).normalizedTime, 1.0f);  // not re-entered from the start
    Step(0.3f);                                                       // exit time 1.0 of a 0.5 s clip
    EXPECT_TRUE(machine_.GetCurrentStateInfo(0).IsName("Idle"));
    // A further second in Idle shows that the used trigger does not fire again later.
    Step(1.0f);
    EXPECT_TRUE(machine_.GetCurrentStateInfo(0).IsName("Idle"));
}

TEST_F(AnimatorMachineTest, ConditionStartsACrossFadeThatEndsAfterItsDuration) {
    machine_.SetFloat("Speed", 2.0f);
    machine_.Update(0.02f, events_);
    // While fading, the source is still the current state and the target is only the next one.
    // They swap roles when the fade ends.
    EXPECT_TRUE(machine_.IsInTransition(0));
    EXPECT_TRUE(machine_.GetCurrentStateInfo(0).IsName("Idle"));
    EXPECT_TRUE(machine_.GetNextStateInfo(0).IsName("Run"));
    Step(0.26f);
    EXPECT_FALSE(machine_.IsInTransition(0));
    AnimatorStateInfo run = machine_.GetCurrentStateInfo(0);
    EXPECT_TRUE(run.IsName("Run"));
    EXPECT_FLOAT_EQ(run.length, 0.8f);
    EXPECT_TRUE(run.loop);
    machine_.SetFloat("Speed", 0.0f);
    Step(0.3f);
    EXPECT_TRUE(machine_.GetCurrentStateInfo(0).IsName("Idle"));
}

TEST_F(AnimatorMachineTest, PlayFindsTheLayerAndKeepsOrRestartsTime) {
    EXPECT_TRUE(machine_.Play("RifleFire"));  // only the upper layer has it
    EXPECT_TRUE(machine_.GetCurrentStateInfo(1).IsName("RifleFire"));
    EXPECT_TRUE(machine_.GetCurrentStateInfo(0).IsName("Idle"));
    // 0.1 s of a 0.4 s clip is a normalized time of 0.25.
    machine_.Update(0.1f, events_);
    EXPECT_NEAR(machine_.GetCurrentStateInfo(1).normalizedTime, 0.25f, 1e-5f);
    EXPECT_TRUE(machine_.Play("RifleFire", 1));  // already playing: keeps its time
    EXPECT_NEAR(machine_.GetCurrentStateInfo(1).normalizedTime, 0.25f, 1e-5f);
    EXPECT_TRUE(machine_.Play("RifleFire", 1, 0.0f));  // explicit start
    EXPECT_NEAR(machine_.GetCurrentStateInfo(1).normalizedTime, 0.0f, 1e-5f);
    EXPECT_FALSE(machine_.Play("RifleFire", 0));
    EXPECT_FALSE(machine_.Play("NoSuchState"));
    EXPECT_FALSE(machine_.Play("Idle", 7));
    EXPECT_EQ(machine_.FindLayer("Upper"), 1);
    EXPECT_FLOAT_EQ(machine_.GetStateLength("RifleFire"), 0.4f);
    // Layer 0 does not hold this state, so its length reads as 0. Without a layer argument the
    // lookup found it on layer 1.
    EXPECT_FLOAT_EQ(machine_.GetStateLength("RifleFire", 0), 0.0f);
    EXPECT_TRUE(machine_.HasState("Hit", 0));
    // The upper layer has weight 0, yet its state advanced above, so playback time does not depend
    // on weight.
    EXPECT_FLOAT_EQ(machine_.GetLayerWeight(1), 0.0f);
}

TEST_F(AnimatorMachineTest, CrossFadeByCodeBlendsIntoTheTargetFromItsTime) {
    // The arguments are the target, a 0.2 s fade, the layer, and a normalized start time halfway
    // through the clip.
    EXPECT_TRUE(machine_.CrossFade("Run", 0.2f, 0, 0.5f));
    EXPECT_TRUE(machine_.IsInTransition(0));
    EXPECT_NEAR(machine_.GetNextStateInfo(0).normalizedTime, 0.5f, 1e-5f);
    Step(0.2f);
    EXPECT_TRUE(machine_.GetCurrentStateInfo(0).IsName("Run"));
    // The target's clock runs during the fade: 0.2 s of a 0.8 s clip adds 0.25 to the starting
    // 0.5, giving 0.75.
    EXPECT_NEAR(machine_.GetCurrentStateInfo(0).normalizedTime, 0.5f + 0.2f / 0.8f, 1e-4f);
}

TEST_F(AnimatorMachineTest, ClipEventsFireOncePerPass) {
    machine_.SetFloat("Speed", 2.0f);  // stays in Run
    machine_.Play("Run", 0, 0.0f);
    Step(0.8f * 3);  // three cycles, two footsteps each
    EXPECT_EQ(CountEvents("FootStep"), 6);
    events_.clear();
    machine_.Play("RifleFire", 1, 0.0f);
    // A single large update to 60% of the clip, 0.24 s, must still report an event that it jumps
    // over.
    machine_.Update(0.4f * 0.6f, events_);
    ASSERT_EQ(CountEvents("ThrowProjectile"), 1);
    // The assertion above guarantees that the loop finds a match. The pointer refers into events_,
    // which can reallocate as later updates add events, so it is read before the next Step.
    const FiredAnimationEvent* fire = nullptr;
    for (const FiredAnimationEvent& e : events_) {
        if (e.event->function == "ThrowProjectile") fire = &e;
    }
    EXPECT_EQ(fire->layer, 1);
    EXPECT_EQ(fire->event->intParameter, 3);
    Step(1.0f);  // plays out, fades back to Empty: no second throw
    EXPECT_EQ(CountEvents("ThrowProjectile"), 1);
    EXPECT_TRUE(machine_.GetCurrentStateInfo(1).IsName("Empty"));
}

TEST(AnimatorControllerTest, MalformedControllersNameTheField) {
    struct Case {
        const char* json;
        const char* field;
    };
    // Each entry breaks one rule and names the path expected in the message. The second entry also
    // has empty layers but expects the parameter error, so parameters are checked first. The fifth
    // shows that a transition with neither an exit time nor a condition is refused, and the last
    // that a duplicate name is reported at its second occurrence, index 1.
    const Case cases[] = {
        {R"({"layers": []})", "controller.layers"},
        {R"({"parameters": [{"name": "a", "type": "Double"}], "layers": []})", "parameters[0].type"},
        {R"({"layers": [{"name": "L", "states": [{"name": "A", "length": -1}]}]})",
         "layers[0].states[0].length"},
        {R"({"layers": [{"name": "L", "states": [{"name": "A", "transitions": [{"to": "B", "hasExitTime": true}]}]}]})",
         "layers[0].states[0].transitions[0].to"},
        {R"({"layers": [{"name": "L", "states": [{"name": "A", "transitions": [{"to": "A"}]}]}]})",
         "layers[0].states[0].transitions[0]"},
        {R"({"layers": [{"name": "L", "states": [{"name": "A"}],
             "anyState": [{"to": "A", "conditions": [{"parameter": "x"}]}]}]})",
         "layers[0].anyState[0].conditions[0].parameter"},
        {R"({"layers": [{"name": "L", "defaultState": "Z", "states": [{"name": "A"}]}]})",
         "layers[0].defaultState"},
        {R"({"layers": [{"name": "L", "states": [{"name": "A"}, {"name": "A"}]}]})",
         "layers[0].states[1].name"},
    };
    for (const Case& c : cases) {
        std::string error;
        auto def = AnimatorControllerDef::FromJson(nlohmann::json::parse(c.json), error);
        EXPECT_EQ(def, nullptr) << c.json;
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test. The colon stops a longer path from passing for a shorter one.
        EXPECT_EQ(error.rfind(std::string(c.field) + ":", 0), 0u) << "got: " << error;
    }
}

// Every authored controller must parse, so a typo in content fails here rather than in a match.
TEST(AnimatorControllerTest, EveryShippedControllerParses) {
    namespace fs = std::filesystem;
    // Counted so that a directory without any JSON files fails the test instead of passing with
    // nothing checked.
    int parsed = 0;
    for (const auto& entry : fs::directory_iterator(std::string(KORA_SOURCE_DIR) + "/content/animators")) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        std::string error;
        // With exceptions turned off, a syntax error yields a discarded JSON value instead of
        // throwing, so the outcome is left to FromJson.
        auto def = AnimatorControllerDef::FromJson(nlohmann::json::parse(in, nullptr, false), error);
        EXPECT_TRUE(def) << entry.path().filename() << ": " << error;
        ++parsed;
    }
    EXPECT_GE(parsed, 1);
}

}  // namespace
}  // namespace kora
