#pragma once
// The map's shared part of the cover points: the capture bar on the HUD, the capture sound and the name of
// the team holding each base.
#include <array>
#include <string>

#include "core/network_helper.h"
#include "platform/engine/ref.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace kora {

class AudioSource;

class gx_CoverPointRoom : public gx_NetworkHelper {
  public:
    static gx_CoverPointRoom* Instance();

    std::string CoverPointSound;
    Ref<GameObject> CoverBarUI;
    Ref<Image> BarImage;
    Ref<Text> BarText;
    // Base1 … Base5: the holding team's name, empty while nobody holds it.
    std::array<std::string, 5> Bases;
    Ref<AudioSource> Source;
    float StartTime = 0;

    // Shows or hides the capture bar at `percent` with `time` seconds left.
    void ShowBar(bool show, float percent, int time);
    // The capture sound, but not for the buffered captures a joiner replays as the scene opens.
    void OnCoverPoint();

    void Awake() override;

  private:
    int shownTime_ = -1;  // the bar's number, so its text is rebuilt only when it changes
};

}  // namespace kora
