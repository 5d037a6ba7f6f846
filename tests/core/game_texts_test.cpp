/*
 * Pins the texts that players see by comparing whole results, so a moved placeholder, tag or line
 * break fails as well as a changed word. Odd spellings are compared as they stand, so a change to
 * one in the header has to be made here too.
 */
#include <gtest/gtest.h>

#include "core/game_texts.h"
#include "platform/engine/string_format.h"

namespace kora {
namespace {

TEST(GameTextsTest, PlaceholderTextsFormatAsThePlayerSeesThem) {
    EXPECT_EQ(std::string(gx_GameTexts::JoinIn) + "Delta", "Join in Delta");
    EXPECT_EQ(Format(gx_GameTexts::DisconnectCause, "Timeout"),
              "<size=25><b>OPPS!</b></size>\nCOULD NOT CONNECT TO THE SERVER.\nCAUSE: Timeout");
    EXPECT_EQ(Format(gx_GameTexts::GRPlayerWinning, "Ann", 4, 12),
              "PLAYER WINNING:\n<size=10><color=black>Ann | 4/12</color></size>");
    EXPECT_EQ(Format(gx_GameTexts::WaitingPlayers, 1, 2), "WAITING FOR PLAYERS <b>1 OF 2</b>");
    // The number becomes text before it is inserted: "F2" turns 4.5 into "4.50".
    EXPECT_EQ(Format(gx_GameTexts::AFKWarning, FormatNumber(4.5f, "F2")),
              "You are AFK, you will be kicked in: 4.50");
    EXPECT_EQ(Format(gx_GameTexts::PickUpWeapon, "Pike 9"),
              "Press [E] for pick up <color=#70ABFF>Pike 9</color>");
    // Compared without formatting, so {0} is still part of the expected text.
    EXPECT_EQ(gx_GameTexts::PlayerStart, "PLAYER STAR:\n<size=14><color=black>{0}</color></size>");
    EXPECT_EQ(gx_GameTexts::HeatShotBonus, "HeadShot Bonus");
    EXPECT_EQ(gx_GameTexts::ServerMesagge, "[Server]");
    EXPECT_EQ(gx_GameTexts::AntiStropicOptions[2], "Force Enable");
}

TEST(GameTextsTest, TheBotNamePoolHoldsEightySevenNamesInOrder) {
    // Adjacent literals are joined without a separator, so each piece but the last has to end in a
    // space or two names would run together.
    const char* expected =
        "John William Michael Jason Aaron Angie Benjamin Cody Dany Gao Jacob Jeese Katherin Lee Massimo "
        "Oliver "
        "Pride Sarah Thomas Tuan Johnson Tamo Patick Derek Felix Harry Ian Jani Petroske Kyler Marco Rosa "
        "Santos "
        "Astrid Elvis Mueller Ryan Komatsu Vladimir Yank Albert Maxwell Daria Ethan Jake Holm Tobiass Karen "
        "David "
        "Moly Charlie Bruno Dayanara Blanca Juan Jose Sthepen Tim Xuan Alex Jenskin Boris Morrison Blaga "
        "Umer Eva "
        "Grace Park Jesper Kim Karl Knut Rusell Elmer Ricardo Bertha Ferris Mateo Ronaldo Amy Ariana Marlene "
        "Alfred Andy Calvin Ron Bill";
    std::string joined;
    for (std::string_view name : gx_GameTexts::RandomNames) {
        // An empty name would add no more than a second space to the joined text, which is hard to
        // spot in a failure message.
        ASSERT_FALSE(name.empty());
        joined += (joined.empty() ? "" : " ") + std::string(name);
    }
    EXPECT_EQ(gx_GameTexts::RandomNames.size(), 87u);
    EXPECT_EQ(joined, expected);
}

}  // namespace
}  // namespace kora
