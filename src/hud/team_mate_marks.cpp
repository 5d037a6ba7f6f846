/*
 * Polls on a timer whether the marks object should be active on this client, and switches it only
 * when the answer differs from its present state. Awake hides it, then OnUpdate asks ShouldShow at
 * most once per CheckInterval.
 */
#include "hud/team_mate_marks.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/engine.h"
#include "platform/net/net_view.h"

namespace kora {

KORA_COMPONENT(gx_TeamMateMarks) {
    d.Field("Marks", &gx_TeamMateMarks::Marks);
    d.Field("CheckInterval", &gx_TeamMateMarks::CheckInterval);
}

void gx_TeamMateMarks::Awake() {
    gx_ManagedBehaviour::Awake();
    // Hidden until a check says otherwise, so an enemy's marks never show for a frame.
    if (GameObject* marks = Marks.get()) marks->SetActive(false);
}

void gx_TeamMateMarks::OnUpdate() {
    if (Time::time() < nextCheck_) return;
    nextCheck_ = Time::time() + CheckInterval;
    GameObject* marks = Marks.get();
    if (marks == nullptr) return;
    const bool show = ShouldShow();
    if (marks->activeSelf() != show) marks->SetActive(show);
}

bool gx_TeamMateMarks::ShouldShow() {
    net::NetView* view = networkView();
    if (view == nullptr || isMine() || !isConnected() || isOneTeamMode()) return false;
    // Both teams must be known before they are compared, so two players who have no team yet do
    // not count as team-mates.
    const auto mine = myTeam();
    const auto theirs = GetTeam(view->Owner());
    return mine.has_value() && theirs.has_value() && *mine == *theirs &&
           GetTeamEnum(view->Owner()) != Team::All;
}

}  // namespace kora
