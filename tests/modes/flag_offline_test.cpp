// Flags without a room (the service's offline mode): the same pick-up, carry and capture apply locally.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/event_handler.h"
#include "core/update_manager.h"
#include "modes/flag_info.h"
#include "platform/engine/engine.h"
#include "platform/net/network_client.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/sphere_collider.h"
#include "player/player_settings.h"

namespace kora::test {
namespace {

// Plays one capture in a single runtime, with the network client in offline mode and the game's
// own content. Two flags and a Recon player are built by hand, and moving the body between them
// drives the pick-up and the capture over a few ticks. The kill feed is listened to from before
// the player exists, so its messages show that each step happened once and in order.
RuntimeOptions OfflineOptions() {
    RuntimeOptions o;
    o.name = "flag-offline";
    o.consoleLog = false;
    o.prefsPath = ":memory:";
    o.content = std::make_shared<ContentLibrary>(std::string(KORA_SOURCE_DIR) + "/content");
    return o;
}

// The object stays inactive until its place, trigger volume and team are set, so the flag becomes
// active with all of them in place. The place given here is the home it must later return to.
gx_FlagInfo* MakeFlag(Runtime& rt, const char* name, Team team, Vector3 at) {
    GameObject* go = rt.CreateGameObject(name);
    go->SetActive(false);
    go->transform().SetPosition(at);
    auto* volume = go->AddComponent<SphereCollider>();
    volume->isTrigger = true;
    volume->radius = 1.2f;
    auto* flag = go->AddComponent<gx_FlagInfo>();
    flag->Team = team;
    go->SetActive(true);
    return flag;
}

TEST(FlagOffline, PickUpCarryAndCaptureApplyLocally) {
    Runtime rt{OfflineOptions()};
    Runtime::Scope scope{rt};
    // Comes before the flags and the player are made, so they exist in offline mode from the
    // start.
    net::NetworkClient::Get().SetOfflineMode(true);
    rt.CreateGameObject("UpdateManager")->AddComponent<gx_UpdateManager>();
    gx_FlagInfo* delta = MakeFlag(rt, "FlagDelta", Team::Delta, Vector3(0, 0, -10));
    gx_FlagInfo* recon = MakeFlag(rt, "FlagRecon", Team::Recon, Vector3(0, 0, 10));
    std::vector<std::string> feed;
    Component* listener = rt.CreateGameObject("Feed")->AddComponent<gx_UpdateManager>();
    // Only the third argument is kept, because that is where the flag messages arrive.
    gx_EventHandler::OnKillFeed().Add(listener, [&](std::string, std::string, std::string hw, std::string,
                                                    int, int) { feed.push_back(hw); });

    GameObject* body = rt.CreateGameObject("Me");
    body->SetActive(false);
    body->SetTag("Player");
    // Ten units from either flag, so nothing is touched while the player settles in the first
    // tick.
    body->transform().SetPosition(Vector3(0, 0, 0));
    body->AddComponent<CharacterController>();
    body->AddComponent<gx_PlayerSettings>()->m_Team = Team::Recon;
    body->SetActive(true);
    rt.Tick(0.02f);

    body->transform().SetPosition(Vector3(0, 0, -10));
    // The pick-up comes from the body meeting the trigger, which needs ticks after the jump.
    for (int i = 0; i < 5; ++i)
        rt.Tick(0.02f);
    ASSERT_NE(delta->m_CarryingPlayer.get(), nullptr) << "taken";
    // Three units from the Recon flag is outside its 1.2 trigger radius but close enough to
    // capture, so being near is what counts here and not touching.
    body->transform().SetPosition(Vector3(3, 0, 10));
    for (int i = 0; i < 5; ++i)
        rt.Tick(0.02f);
    EXPECT_EQ(delta->m_CarryingPlayer.get(), nullptr);
    EXPECT_TRUE(delta->AtHome()) << "captured: home again";
    EXPECT_TRUE(recon->AtHome());
    // Exactly one message for the pick-up and one for the capture, in that order. A step applied
    // twice would add an entry.
    EXPECT_EQ(feed, (std::vector<std::string>{"Obtained at the Delta flag", "Has capture Flag"}));
}

}  // namespace
}  // namespace kora::test
