#pragma once
// Legacy clip player: named clips with lengths, played, cross-faded and stopped by name; clip events call
// named methods on this object's components (animation_events.h), once per pass. Event times are
// normalised (0..1 of the clip). Content form:
//   {"clip": "Idle", "clips": [{"name": "Fire", "length": 0.3, "events": [{"time": 0.5, "function":
//   "Eject"}]}]}

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/component.h"
#include "platform/media/animator_controller.h"

namespace kora {

struct AnimationClipDef {
    std::string name;
    float length = 1.0f;
    bool loop = false;
    std::vector<AnimationEventDef> events;
};

// The playing side of one clip; game code reads and changes speed and time.
struct AnimationState {
    std::string name;
    float length = 0;
    float speed = 1;
    float time = 0;  // seconds into the clip
    bool enabled = false;
    float weight = 0;
    float normalizedTime() const { return length > 0 ? time / length : 1.0f; }
};

class Animation : public Component {
  public:
    std::string clip;  // played on start when playAutomatically
    bool playAutomatically = true;
    std::vector<AnimationClipDef> clips;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    // Restarts the clip from its beginning and stops the others; false (logged) for an unknown clip.
    bool Play(std::string_view name);
    bool Play() { return Play(clip); }
    // Starts the clip and fades the others out over `fadeLength` seconds.
    bool CrossFade(std::string_view name, float fadeLength = 0.3f);
    void Stop();
    void Stop(std::string_view name);
    bool IsPlaying(std::string_view name) const;
    bool isPlaying() const;
    // The state of a clip, or null; stays valid while the clip list is unchanged.
    AnimationState* GetState(std::string_view name);
    AnimationState* operator[](std::string_view name) { return GetState(name); }
    int GetClipCount() const { return static_cast<int>(clips.size()); }
    // Adds or replaces a clip at run time (not from inside one of this player's clip events).
    void AddClip(AnimationClipDef clip);

    void Step(float dt);

  private:
    struct Fade {
        float remaining = 0;  // seconds until a fading clip stops; 0: not fading
    };
    int Find(std::string_view name) const;
    void Rebuild();
    void Advance(size_t index, float dt);

    std::vector<AnimationState> states_;
    std::vector<Fade> fades_;
    std::vector<std::string> silentEvents_;
    bool stepping_ = false;
};

}  // namespace kora
