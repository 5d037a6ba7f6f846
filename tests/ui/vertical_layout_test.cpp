#include "ui_fixture.h"

namespace kora::test {
namespace {

class VerticalLayoutTest : public UiTest {
  protected:
    // A 200x300 list at (100, 100) with three rows of heights 20, 30 and 40.
    VerticalLayoutTest() {
        list = Element("List", Rect(100, 100, 200, 300));
        group = list->AddComponent<VerticalLayoutGroup>();
        group->spacing = 5;
        group->padding = RectOffset{10, 20, 8, 4};
        for (float h : {20.0f, 30.0f, 40.0f})
            rows.push_back(Element("Row" + std::to_string(rows.size()), Rect(0, 0, 50, h), list));
    }
    Rect RectOf(GameObject* go) { return go->GetComponent<RectTransform>()->worldRect(); }

    GameObject* list = nullptr;
    VerticalLayoutGroup* group = nullptr;
    std::vector<GameObject*> rows;
};

TEST_F(VerticalLayoutTest, StacksActiveChildrenBySiblingOrderWithSpacingAndPadding) {
    rt.Tick(0.02f);
    // Top of the list is y = 400; rows span x 110..280 (padding 10 left, 20 right).
    EXPECT_EQ(RectOf(rows[0]), Rect(110, 400 - 8 - 20, 170, 20));
    EXPECT_EQ(RectOf(rows[1]), Rect(110, 400 - 8 - 20 - 5 - 30, 170, 30));
    EXPECT_EQ(RectOf(rows[2]), Rect(110, 400 - 8 - 20 - 5 - 30 - 5 - 40, 170, 40));
    EXPECT_FLOAT_EQ(group->preferredHeight(), 8 + 20 + 5 + 30 + 5 + 40 + 4);

    // Reordering, hiding and adding rows re-stacks them after the next frame.
    rows[2]->GetComponent<RectTransform>()->SetAsFirstSibling();
    rows[1]->SetActive(false);
    GameObject* added = Element("Added", Rect(0, 0, 50, 10), list);
    rt.Tick(0.02f);
    EXPECT_EQ(RectOf(rows[2]), Rect(110, 400 - 8 - 40, 170, 40));
    EXPECT_EQ(RectOf(rows[0]), Rect(110, 400 - 8 - 40 - 5 - 20, 170, 20));
    EXPECT_EQ(RectOf(added), Rect(110, 400 - 8 - 40 - 5 - 20 - 5 - 10, 170, 10));

    // A destroyed row closes its gap.
    rt.Destroy(rows[0]);
    rt.Tick(0.02f);
    rt.Tick(0.02f);
    EXPECT_EQ(RectOf(added), Rect(110, 400 - 8 - 40 - 5 - 10, 170, 10));
}

TEST_F(VerticalLayoutTest, StackedRowsAreWhatThePointerHits) {
    rt.Tick(0.02f);
    const Rect r = RectOf(rows[1]);
    EXPECT_EQ(events().Raycast(Vector2(r.x + r.width / 2, r.y + r.height / 2)), rows[1]);
}

}  // namespace
}  // namespace kora::test
