#include "mode_cluster.h"

#include "platform/engine/engine.h"

namespace kora::test {

void ModeCluster::MoveTo(int i, Vector3 at) {
    With(i, [&] {
        if (GameObject* me = gm(i).OurPlayer.get()) me->transform().SetPosition(at);
    });
}

Vector3 ModeCluster::PositionOf(int i, const std::string& path) {
    return With(i, [&] {
        GameObject* go = GameObject::Find(path);
        return go != nullptr ? go->transform().position() : Vector3();
    });
}

void ModeCluster::HoldAction(int i, bool down) {
    With(i, [&] {
        TouchDriver touch(runtime(i));
        if (!down) {
            touch.Up(4);
            return;
        }
        GameObject* button = GameObject::Find("ActionControls/Action");
        ASSERT_NE(button, nullptr) << "no action button on client " << i;
        touch.Press(4, *button->GetComponent<RectTransform>());
    });
}

}  // namespace kora::test
