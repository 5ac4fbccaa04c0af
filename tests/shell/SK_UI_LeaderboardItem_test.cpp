/*
 * Checks how Set turns a leaderboard entry into the texts of a row: the place comes in counted
 * from zero and is shown from one, name and points are shown as given, and the marker object is
 * active only on the player's own row. The fixture wires the row by hand.
 */
#include "shell/SK_UI_LeaderboardItem.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/Text.h"
#include "tests/shell/ShellTest.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

class SK_UI_LeaderboardItemTest : public shell_tests::ShellTest {
protected:
    SK_UI_LeaderboardItemTest() {
        auto& row = engine::GameObject::Create("Row");
        item = &row.AddComponent<SK_UI_LeaderboardItem>();
        item->placeText = &engine::GameObject::Create("Place", &row.transform()).AddComponent<ui::Text>();
        item->nameText = &engine::GameObject::Create("Name", &row.transform()).AddComponent<ui::Text>();
        item->pointsText = &engine::GameObject::Create("Points", &row.transform()).AddComponent<ui::Text>();
        you = &engine::GameObject::Create("You", &row.transform());
        item->youIndication = you;
    }
    SK_UI_LeaderboardItem* item = nullptr;
    engine::GameObject* you = nullptr;
};

TEST_F(SK_UI_LeaderboardItemTest, SetFillsTheRow) {
    // INT_MAX as the place needs a wider type before one is added: 2147483647 becomes
    // "2147483648". All cases fill the same row, so a marker left on by the second must be
    // switched off by the third.
    struct Case {
        int place;
        const char* name;
        int points;
        bool isMine;
        const char* placeShown;
        const char* pointsShown;
    } cases[] = {
        {0, "Ahmed", 1500, false, "1", "1500"},
        {4, "<size=500>Big</size>", -3, true, "5", "-3"},
        {19, "", 0, false, "20", "0"},
        {INT_MAX, "x", INT_MIN, false, "2147483648", "-2147483648"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        item->Set(c.place, c.name, c.points, c.isMine);
        EXPECT_EQ(item->placeText->text(), c.placeShown);
        EXPECT_EQ(item->nameText->text(), c.name);
        EXPECT_EQ(item->pointsText->text(), c.pointsShown);
        EXPECT_EQ(you->activeSelf(), c.isMine);
    }
}

TEST_F(SK_UI_LeaderboardItemTest, TheMarkerIsOptional) {
    // The row is marked as the player's own, the case in which the missing marker would be wanted;
    // the texts must still be filled.
    item->youIndication = nullptr;
    item->Set(1, "Sara", 10, true);
    EXPECT_EQ(item->placeText->text(), "2");
}

} // namespace
