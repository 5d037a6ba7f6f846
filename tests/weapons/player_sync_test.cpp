// Player sync over the match cluster: remote copies follow their owners' stream smoothly on a poor link,
// replay shots without dealing damage, tell teammates from enemies, keep the round end, drop forged calls and
// show a joiner every player in place with the right weapon.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <limits>

#include "core/event_handler.h"
#include "core/game_data.h"
#include "platform/media/animator.h"
#include "platform/media/audio_source.h"
#include "platform/media/audio_system.h"
#include "platform/media/particle_system.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/physics.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rich_text.h"
#include "player/draw_name.h"
#include "player/first_person_controller.h"
#include "player/joystick.h"
#include "player/player_animations.h"
#include "player/player_settings.h"
#include "player_cluster.h"
#include "support/touch_driver.h"
#include "weapons/bullet.h"
#include "weapons/gun.h"
#include "weapons/gun_manager.h"
#include "weapons/network_gun.h"
#include "weapons/player_ik.h"
#include "weapons/player_sync.h"
#include "weapons/projectile.h"

namespace kora::test {
namespace {

// Team numbers for the list given to PlayerCluster, where entry i is client i's team. The
// free-for-all case and the late joiner of another test use 0 there instead.
constexpr int kDelta = 1, kRecon = 2;

// Client i's copy of player j's synchroniser.
gx_PlayerSync* Sync(PlayerCluster& c, int i, int j) {
    const int view = c.ViewOf(j);
    net::NetView* copy = view != 0 ? c.client(i).FindView(view) : nullptr;
    return copy != nullptr ? copy->GetComponent<gx_PlayerSync>() : nullptr;
}

// This is the object client j itself controls, not a copy. A respawn puts a new object behind
// OurPlayer, so call this again after a death instead of keeping the old pointer.
GameObject* Player(PlayerCluster& c, int j) {
    return c.gm(j).OurPlayer.get();
}

// The search runs inside With(i) so that it looks among client i's objects; several clients have
// controls of the same name. It returns null if no control has that name.
RectTransform* Control(PlayerCluster& c, int i, const char* name) {
    return c.With(i, [&] {
        for (RectTransform* r : FindObjectsOfType<RectTransform>())
            if (r->gameObject().name() == name) return r;
        // The cast gives both returns the type RectTransform*. A bare nullptr would have a type of
        // its own and the lambda's return type could not be deduced.
        return static_cast<RectTransform*>(nullptr);
    });
}

// Records where the owner was on each frame and compares the copy with that past position, because
// a streamed copy is late by design. A second phase releases the stick and times how long the copy
// takes to settle. Both phases run on the same worsened link.
TEST(PlayerSync, AWalkingCopyFollowsItsOwnerSmoothlyOnAPoorLinkAndRestsWhenItStops) {
    PlayerCluster c({kDelta, kRecon});
    ASSERT_TRUE(c.Play());
    c.SetConditions(net::LinkConditions{0.05, 0.01, 0.05});
    c.StepSeconds(1);
    GameObject* owner = Player(c, 0);
    gx_PlayerSync* copy = Sync(c, 1, 0);
    ASSERT_NE(copy, nullptr);
    auto* controller = owner->GetComponent<gx_FirstPersonController>();
    TouchDriver touch(c.runtime(0));
    RectTransform* stick =
        c.With(0, [] { return FindObjectOfType<gx_Joystick>()->GetComponent<RectTransform>(); });
    // The grab and the steer are split by one step, so the press is seen in a frame of its own
    // before the stick moves.
    c.With(0, [&] { touch.GrabStick(0, *stick); });
    c.Step();
    c.With(0, [&] { touch.Steer(0, *stick, Vector2(0, 0.6f)); });

    struct Sample {
        double t;
        Vector3 p;
    };
    // One sample of the owner per frame, stamped with cluster time. It starts empty and is filled
    // from the first walking frame, so a search for a moment before that would return the oldest
    // sample.
    std::deque<Sample> history;
    const Vector3 start = owner->transform().position();
    float ownerSpeed = 0, worstGap = 0, worstStep = 0;
    bool stateSeen = false;
    // Comes to 0.15 s. At 0.02 s a frame that is 7.5 frames, so the sample picked below lies 7 or
    // 8 frames back.
    const double lag = 0.1 + 0.05;  // one stream interval plus the latency
    Vector3 last = copy->transform().position();
    for (int f = 0; f < 150; ++f) {  // 3 s of walking
        c.Step();
        history.push_back({c.now(), owner->transform().position()});
        // The peak speed is kept, not the last one, because the limit on the copy's step is
        // derived from it after the loop.
        ownerSpeed = std::max(ownerSpeed, controller->VelocityMagnitude);
        const Vector3 now = copy->transform().position();
        // Measured from the first frame on, before the early continue, so a jump at the start of
        // the walk counts as well.
        worstStep = std::max(worstStep, Vector3::Distance(now, last));
        last = now;
        // Leaves out the first 0.8 s for the gap and the state. By then the history reaches back
        // well past the 0.15 s lag, so the nearest sample is a true match in time.
        if (f < 40) continue;  // under way and past the first samples
        const double then = c.now() - lag;
        // Picks the sample closest in time to the lagged moment. Samples are 0.02 s apart, so the
        // pick is at most about 0.01 s off, which at walking pace is far less than the 0.5 m
        // allowed.
        auto it = std::min_element(history.begin(), history.end(), [&](const Sample& a, const Sample& b) {
            return std::abs(a.t - then) < std::abs(b.t - then);
        });
        worstGap = std::max(worstGap, Vector3::Distance(now, it->p));
        stateSeen = stateSeen || copy->m_state == static_cast<int>(PlayerState::Walking);
    }
    EXPECT_GT(Vector3::Distance(start, owner->transform().position()), 4.0f) << "the owner walked";
    EXPECT_LE(worstGap, 0.5f) << "the copy stays near where its owner was " << lag << " s earlier";
    // This is what catches a copy that snaps to each stream message. At a steady 3 m/s the owner
    // moves 0.06 m a frame, so the limit is 0.12 m; a snap once per 0.1 s interval would cover 0.3
    // m in one frame and fail.
    EXPECT_LE(worstStep, 2 * ownerSpeed * 0.02f) << "no frame step beyond twice the owner's speed";
    EXPECT_TRUE(stateSeen) << "the movement state arrives";
    EXPECT_GT(copy->m_PlayerAnimation.get()->m_animator.get()->GetFloat("Speed"), 1.0f) << "the body walks";
    EXPECT_TRUE(copy->m_grounded);
    EXPECT_EQ(copy->CurNetGun, 0) << "the Assault primary";
    EXPECT_EQ(copy->FPState, PlayerFPState::Idle);
    const Transform* head = c.With(0, [&] { return owner->GetComponent<gx_PlayerSync>()->HeatTarget.get(); });
    ASSERT_NE(head, nullptr);
    // The streamed head point is compared with the owner's live one, so the tolerance of a metre
    // has to cover the lag between them.
    EXPECT_LT(Vector3::Distance(copy->HeadPos, head->position()), 1.0f) << "the head target arrives";

    // The owner lets go; the copy comes to rest within 0.3 s of the owner standing still.
    c.With(0, [&] { touch.Up(0); });
    // Minus one means not seen yet. The owner's stop is latched once, while the copy's rest can be
    // taken back.
    double stopped = -1, rested = -1;
    Vector3 before = owner->transform().position();
    last = copy->transform().position();
    for (int f = 0; f < 100; ++f) {
        c.Step();
        const Vector3 o = owner->transform().position(), p = copy->transform().position();
        if (stopped < 0 && Vector3::Distance(o, before) < 1e-4f) stopped = c.now();
        before = o;
        // The copy is allowed 1 mm of movement a frame against 0.1 mm for the owner, since it may
        // still be easing into place.
        const bool still = Vector3::Distance(p, last) < 1e-3f;
        if (stopped >= 0 && still && rested < 0) rested = c.now();
        // Any later movement cancels the rest, so the value left at the end is the start of the
        // last still stretch. If the owner stops at 1.00 s and the copy is still at 1.10, moves at
        // 1.14 and is still again from 1.20, rested ends as 1.20 and the difference is 0.20 s. A
        // mere pause between two messages therefore cannot pass as rest.
        if (!still) rested = -1;
        last = p;
    }
    ASSERT_GE(stopped, 0) << "the owner stopped";
    ASSERT_GE(rested, 0) << "the copy came to rest";
    EXPECT_LE(rested - stopped, 0.3) << "rests within 0.3 s of its owner";
    // Coming to rest is not enough: the copy must also end where its owner did, or a copy that
    // simply froze on the way would pass.
    EXPECT_LT(Vector3::Distance(copy->transform().position(), owner->transform().position()), 0.05f);
}

TEST(PlayerSync, WithNetworkFootStepsAWalkingCopyPlaysItsOwnSteps) {
    PlayerCluster c({kDelta, kRecon});
    // Set before the match starts and on the observing client alone, since that is where the
    // copy's steps are played.
    c.With(1, [] { gx_GameData::Instance()->CalculateNetworkFootSteps = true; });
    ASSERT_TRUE(c.Play());
    TouchDriver touch(c.runtime(0));
    RectTransform* stick =
        c.With(0, [] { return FindObjectOfType<gx_Joystick>()->GetComponent<RectTransform>(); });
    c.With(0, [&] { touch.GrabStick(0, *stick); });
    c.Step();
    c.With(0, [&] { touch.Steer(0, *stick, Vector2(0, 0.6f)); });
    // Remembers how many sounds the observer had already played, so those from the start of the
    // match stay out of the count.
    const size_t before = c.runtime(1).Service<AudioSystem>().plays().size();
    c.StepSeconds(3);
    c.With(0, [&] { touch.Up(0); });
    std::vector<std::string> steps;
    const auto& plays = c.runtime(1).Service<AudioSystem>().plays();
    // The list holds every sound of that client, so the source name picks out those of a player's
    // body.
    for (size_t k = before; k < plays.size(); ++k)
        if (plays[k].source == "Body") steps.push_back(plays[k].clip);
    ASSERT_GE(steps.size(), 3u) << "a step every metre or so";
    for (size_t k = 0; k < steps.size(); ++k) {
        // Searching backwards from position 0 can match at the very start only, which makes this a
        // prefix test: zero if the clip begins with the text, npos otherwise.
        EXPECT_EQ(steps[k].rfind("step_concrete_", 0), 0u) << steps[k] << ": Harbor's dock is concrete";
        if (k > 0) {
            EXPECT_NE(steps[k], steps[k - 1]) << "never the same clip twice in a row";
        }
    }
}

// Client 0 shoots, player 1 is hit and client 2 merely watches. The shot is followed from the
// owner's gun to the observer's weapon model, then to the victim's health on each of the three
// clients.
TEST(PlayerSync, ARemoteSniperShotShowsATracerFromTheMuzzleAndDealsNoDamage) {
    PlayerCluster c({kDelta, kRecon, kRecon});
    ASSERT_TRUE(c.Play());
    // The shooter takes the Longreach (id 8) and stands 10 m in front of player 1's chest, its camera level
    // with it, as the gun test does.
    gx_BodyPart* head = c.Part(0, 1, "Spine");
    ASSERT_NE(head, nullptr);
    gx_Gun* sniper = c.With(0, [&]() -> gx_Gun* {
        GameObject* me = Player(c, 0);
        auto* manager = me->GetComponentInChildren<gx_GunManager>(true);
        gx_Gun* gun = manager->GetGunOnListById(8);
        gun->Initialise();
        gun->Setup(true);
        manager->ChangeToInstant(8);
        const Vector3 target = head->transform().position();
        auto* settings = me->GetComponent<gx_PlayerSettings>();
        // Height of the camera above the player's root. Subtracting it from the target's height
        // puts the camera level with the chest: with an eye height of 1.6 and a chest at 1.3 the
        // root goes to -0.3 and the camera to 1.3. The shooter is not turned, so the shot depends
        // on it facing along +z.
        const float eye =
            settings->PlayerCamera.get()->transform().position().y - me->transform().position().y;
        me->transform().SetPosition(Vector3(target.x, target.y - eye, target.z - 10));
        return gun;
    });
    ASSERT_NE(sniper, nullptr);
    // The new weapon and position reach the observer through the stream, so both need time to
    // arrive before the checks and the shot.
    c.StepSeconds(2);
    gx_PlayerSync* seen = Sync(c, 2, 0);
    ASSERT_NE(seen, nullptr);
    ASSERT_NE(seen->CurrenGun.get(), nullptr);
    EXPECT_EQ(seen->CurrenGun.get()->GetWeaponID(), 8) << "the streamed weapon is shown";
    EXPECT_TRUE(seen->CurrenGun.get()->gameObject().activeInHierarchy());
    gx_NetworkGun* model = seen->CurrenGun.get();
    // The replay is detected as a rise above this count, so it does not matter what the model had
    // fired before.
    const int replayed = model->Shots;
    const float damage = static_cast<float>(sniper->Info.Damage);

    TouchDriver touch(c.runtime(0));
    RectTransform* fire = Control(c, 0, "Fire");
    ASSERT_NE(fire, nullptr);
    // A sniper fires on a tap of the fire button.
    c.With(0, [&] { touch.Press(2, *fire); });
    c.Step(2);
    c.With(0, [&] { touch.Up(2); });
    // The owner's shot is awaited first and the replay second, so a failure tells whether the gun
    // never fired or the call never reached the observer.
    ASSERT_TRUE(c.StepUntil([&] { return sniper->Shots > 0; }, 50));
    ASSERT_TRUE(c.StepUntil([&] { return model->Shots > replayed; }, 50)) << "the observer replays the shot";
    // A visual bullet leaves the third-person muzzle toward the chest the owner hit.
    const Vector3 muzzle = model->MuzzleFlash.get()->transform().position();
    EXPECT_LT(Vector3::Distance(model->bulletPosition, muzzle), 1e-3f);
    const Vector3 toHead = head->transform().position() - muzzle;
    // At 10 m an error of 3 degrees is about half a metre, so the tracer must point at the body
    // and not just roughly ahead. The angle is taken from the muzzle, which is not where the
    // owner's camera is.
    EXPECT_LT(Vector3::Angle(model->bulletRotation * Vector3::forward, toHead), 3.0f);
    const int tracers = c.With(2, [] {
        int n = 0;
        // Inactive objects are included, so a tracer that has already gone back to its pool can
        // still be found.
        for (gx_Bullet* b : FindObjectsOfType<gx_Bullet>(true))
            if (b->isNetwork) ++n;
        return n;
    });
    EXPECT_GE(tracers, 1) << "a pooled bullet set up as another client's";
    // Gives the bullets time to land and the resulting health time to reach the other clients.
    c.StepSeconds(1);
    // Only the owner's bullet hurt: the copies' tracers added nothing.
    const std::vector<float> health = c.HealthEverywhere(1);
    // The expected loss follows the body part's multiplier. If it came to 60, one hit would leave
    // 40, while a tracer that also dealt damage would bring the victim to zero, far outside the
    // tolerance of 2.
    const float hurt = damage * head->multiplier;
    ASSERT_LT(hurt, 100) << "one hit leaves the victim alive; a second would kill";
    EXPECT_NEAR(health[0], 100 - hurt, 2) << "one hit, once";
    EXPECT_GT(health[0], 0) << "alive: the tracers dealt nothing";
    EXPECT_EQ(health[0], health[1]);
    EXPECT_EQ(health[1], health[2]);
}

// Covers both sides of the launcher check on the observer: the same call is refused while the copy
// shows a machine gun and accepted once it shows a grenade. In between, a throw is replayed.
TEST(PlayerSync, ARemoteThrowFliesAVisualProjectileAndLauncherCallsNeedALauncher) {
    PlayerCluster c({kDelta, kRecon});
    ASSERT_TRUE(c.Play());
    gx_PlayerSync* owner = c.With(0, [&] { return Player(c, 0)->GetComponent<gx_PlayerSync>(); });
    c.With(0, [&] { owner->SetActiveGrenade(false); });
    c.Step(10);
    EXPECT_EQ(c.LogCount(1, "Gun type is not grenade, can't desactive it: Machinegun"), 1u);

    c.With(0, [&] {
        auto* manager = Player(c, 0)->GetComponentInChildren<gx_GunManager>(true);
        gx_Gun* frag = manager->GetGunOnListById(12);
        frag->Initialise();
        frag->Setup(true);
        manager->ChangeToInstant(12);
    });
    gx_PlayerSync* seen = Sync(c, 1, 0);
    // The observer has to show weapon 12 before the throw is sent, because the replay is counted
    // on whichever gun the copy holds at that moment.
    ASSERT_TRUE(
        c.StepUntil([&] { return seen->CurrenGun && seen->CurrenGun.get()->GetWeaponID() == 12; }, 100));
    const Vector3 from = seen->transform().position() + Vector3(0, 1.5f, 0.5f);
    // Calls the synchroniser directly instead of throwing with the gun, so the test chooses the
    // origin, the rotation and the velocity itself.
    c.With(0, [&] { owner->IsFireGrenade(0.5f, from, Quaternion::identity, Vector3(0, 5, 0)); });
    ASSERT_TRUE(c.StepUntil([&] { return seen->CurrenGun.get()->Shots > 0; }, 50));
    const bool visual = c.With(1, [&] {
        for (gx_Projectile* p : FindObjectsOfType<gx_Projectile>(true))
            if (p->isNetwork) return true;
        return false;
    });
    EXPECT_TRUE(visual) << "the observer's grenade is another client's copy";
    c.With(0, [&] { owner->SetActiveGrenade(true); });
    c.Step(10);
    // The log count runs over the whole test, and this text is also the beginning of the earlier
    // refusal. One therefore means that nothing was added; a second refusal would make it two.
    EXPECT_EQ(c.LogCount(1, "Gun type is not grenade"), 1u) << "a launcher takes it";
}

// Runs the same checks in a team mode and in free-for-all, each on a fresh cluster, with client 0
// judging player 1 and player 2. The hit comes before the round end, since afterwards damage is
// off for everybody and the free-for-all case could no longer show a loss.
TEST(PlayerSync, TeamsDecideDamageCapsuleAndNameTagAndTheRoundEndHolds) {
    struct Case {
        const char* mode;
        std::vector<int> teams;
        bool friendOfZero;  // player 1 as client 0 treats it
    };
    // In free-for-all all three share team 0 and are still enemies, so equal team numbers alone
    // must not make a friend.
    for (const Case& k : {Case{"TDM", {kDelta, kDelta, kRecon}, true}, Case{"FFA", {0, 0, 0}, false}}) {
        SCOPED_TRACE(k.mode);
        PlayerCluster c(k.teams, k.mode);
        ASSERT_TRUE(c.Play());
        c.Step(5);
        gx_PlayerSync* mate = Sync(c, 0, 1);
        gx_PlayerSync* other = Sync(c, 0, 2);
        ASSERT_NE(mate, nullptr);
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(c.Health(0, 1)->DamageEnabled, !k.friendOfZero) << "friendly fire is off";
        EXPECT_EQ(mate->m_CController.get()->enabled(), !k.friendOfZero)
            << "a teammate's capsule never blocks";
        EXPECT_EQ(mate->DrawName.get()->enabled(), k.friendOfZero) << "teammates carry name tags";
        EXPECT_TRUE(c.Health(0, 2)->DamageEnabled);
        EXPECT_FALSE(other->DrawName.get()->enabled()) << "enemies show no tag outside spectating";
        EXPECT_EQ(mate->DrawName.get()->m_PlayerName(), "player1");
        EXPECT_EQ(mate->gameObject().name(), "player1");
        const float before = c.Health(0, 1)->health;
        c.Hit(0, 1, 30);
        c.Step(10);
        // The health before is read on client 0 and the health after on the victim's own client. A
        // hit of 30 must lower it in free-for-all and leave it as it was between teammates.
        EXPECT_EQ(c.Health(1, 1)->health < before, !k.friendOfZero);

        // The round end stops all damage and nothing turns it back on.
        for (int i = 0; i < c.size(); ++i)
            c.With(i, [] { gx_EventHandler::OnRoundEndEvent(); });
        // The wait gives anything that runs later or repeatedly a chance to switch damage on
        // again, which a check straight after the event would miss.
        c.StepSeconds(1.5f);
        // Goes through each pair of viewer and player, including a client's own player: nine pairs
        // in each mode.
        for (int i = 0; i < c.size(); ++i)
            for (int j = 0; j < c.size(); ++j)
                EXPECT_FALSE(c.Health(i, j)->DamageEnabled) << i << " sees " << j;
        EXPECT_TRUE(mate->DrawName.get()->isFinish) << "no name tags over the final screen";
    }
}

TEST(PlayerSync, ATeammatesHitBoxesIgnoreEachNewLocalPlayer) {
    PlayerCluster c({kDelta, kDelta, kRecon});
    ASSERT_TRUE(c.Play());
    // Looks up the capsule and the hit boxes anew on each call. The ignore setting belongs to a
    // pair of colliders, and after a respawn the capsule is a different object.
    auto ignored = [&] {
        return c.With(0, [&] {
            auto* capsule = Player(c, 0)->GetComponent<CharacterController>();
            auto* body = c.Health(0, 1)->GetComponentInChildren<gx_BodyPartManager>(true);
            // Starts from whether there are hit boxes at all, so an empty list fails instead of
            // passing without a single check.
            bool all = !body->HitBoxs.empty();
            for (const auto& part : body->HitBoxs)
                all = all && Physics::GetIgnoreCollision(*capsule, *part.m_Collider.get());
            return all;
        });
    };
    c.Step(3);
    EXPECT_TRUE(ignored());
    const int first = c.ViewOf(0);
    c.With(0, [&] { c.Health(0, 0)->Suicide(); });
    // The changed view number is what proves a new player. HasPlayer alone could still be
    // answering for the one that is dying. The limit of 1500 steps is 30 s.
    ASSERT_TRUE(c.StepUntil([&] { return c.HasPlayer(0) && c.ViewOf(0) != first; }, 1500)) << "respawned";
    c.Step(3);
    EXPECT_TRUE(ignored()) << "the respawned player is not blocked by its teammate";
}

// Two separate refusals are tested: a call sent by someone other than the view's owner, and a call
// from the rightful owner with an unusable point. Each is checked by its missing effect and by the
// log line it leaves.
TEST(PlayerSync, CallsFromANonOwnerAndBrokenShotsAreDropped) {
    PlayerCluster c({kDelta, kRecon, kRecon});
    ASSERT_TRUE(c.Play());
    c.StepSeconds(1);
    gx_PlayerSync* target = Sync(c, 0, 1);
    ASSERT_NE(target, nullptr);
    ASSERT_NE(target->CurrenGun.get(), nullptr);
    const int shots = target->CurrenGun.get()->Shots;
    // Client 2 forges player 1's calls through its own copy of player 1's view.
    c.With(2, [&] {
        net::NetView* view = c.client(2).FindView(c.ViewOf(1));
        view->RPC("RPCSetWBlocked", net::RpcTarget::Others, true);
        // The gun type is sent as a 32-bit integer, hence the cast.
        view->RPC("FireSync", net::RpcTarget::Others, static_cast<int32_t>(GunType::Machinegun), Vector3());
    });
    c.Step(10);
    EXPECT_FALSE(target->isWeaponBlocked);
    EXPECT_EQ(target->CurrenGun.get()->Shots, shots);
    EXPECT_EQ(c.LogCount(0, "RPCSetWBlocked from actor"), 1u);
    EXPECT_EQ(c.LogCount(0, "FireSync from actor"), 1u);
    // The owner itself cannot send a shot toward a point that is not one.
    c.With(1, [&] {
        // Sent by the true owner, so the ownership check does not stop it and the refusal has to
        // come from the check of the value itself.
        const float nan = std::numeric_limits<float>::quiet_NaN();
        c.client(1)
            .FindView(c.ViewOf(1))
            ->RPC("FireSync", net::RpcTarget::Others, static_cast<int32_t>(GunType::Sniper),
                  Vector3(nan, 0, 0));
    });
    c.Step(10);
    EXPECT_EQ(target->CurrenGun.get()->Shots, shots);
    // The count carries on from the forged shot above, so two means that exactly one more call was
    // refused.
    EXPECT_EQ(c.LogCount(0, "FireSync from actor"), 2u) << "refused as not finite";
}

// The block was set before client 1 entered the room, so the joiner can learn of it only if it is
// sent again. Client 1 never picks a team here; it just watches player 0's copy.
TEST(PlayerSync, AJoinerDuringWaitingSeesWeaponsBlocked) {
    // Capture the flag waits for both teams; a lone Delta player spawns with its weapons blocked.
    PlayerCluster c({kDelta, kRecon}, "CTF");
    RoomSetup setup;
    setup.mode = "CTF";
    ASSERT_TRUE(c.StartAll(setup, 1));
    c.JoinTeam(0, kDelta);
    ASSERT_TRUE(c.StepUntil([&] { return c.HasPlayer(0); }, 500));
    EXPECT_EQ(c.gm(0).GameMatchState, MatchState::Waiting);
    c.Step(5);
    ASSERT_TRUE(c.Enter(1, setup));
    c.LoadMap(1);
    ASSERT_TRUE(c.StepUntil(
        [&] {
            // The copy may not exist yet in the first steps, so null counts as not ready and the
            // wait goes on.
            gx_PlayerSync* s = Sync(c, 1, 0);
            return s != nullptr && s->isWeaponBlocked;
        },
        500))
        << "the owner resends the block on each entry";
    gx_PlayerSync* seen = Sync(c, 1, 0);
    for (const auto& gun : seen->NetworkGuns)
        EXPECT_FALSE(gun.get()->gameObject().activeSelf()) << gun.get()->gameObject().name();
    // About two more stream messages arrive in these 0.2 s. They must not bring a weapon back onto
    // the blocked copy.
    c.Step(10);
    EXPECT_EQ(seen->CurrenGun.get(), nullptr) << "no weapon is taken up while blocked";
    gx_PlayerAnimations* body = seen->m_PlayerAnimation.get();
    EXPECT_TRUE(body->isWeaponsBlocked());
    EXPECT_EQ(body->m_animator.get()->GetInteger("GunType"), -1) << "the body holds no weapon";
    EXPECT_EQ(seen->GetComponentInChildren<gx_PlayerIK>(true)->leftHandWeight, 0) << "and no grip";
}

TEST(PlayerSync, AJoinerSeesEveryPlayerNamedInPlaceWithTheirWeapon) {
    PlayerCluster c({kDelta, kRecon, kRecon, 0});
    // Starts the match with the first three clients; the fourth enters later.
    ASSERT_TRUE(c.Play(3));
    // Player 1 draws its secondary (the Pike9, id 10) and walks off the spawn point.
    c.With(1, [&] {
        GameObject* me = Player(c, 1);
        me->GetComponentInChildren<gx_GunManager>(true)->TakeSlot(1);
        // The move takes the player about 2.8 m from its spawn point. A joiner that placed it at
        // the spawn would miss the 0.3 m tolerance below by far.
        me->transform().SetPosition(me->transform().position() + Vector3(2, 0, 2));
    });
    c.StepSeconds(2);
    RoomSetup setup;
    ASSERT_TRUE(c.Enter(3, setup));
    c.LoadMap(3);
    ASSERT_TRUE(c.StepUntil([&] { return Sync(c, 3, 0) && Sync(c, 3, 1) && Sync(c, 3, 2); }, 500));
    // Half a second leaves room for around five stream messages, so position and weapon come from
    // the stream and not just from the moment of creation.
    c.StepSeconds(0.5f);
    for (int j = 0; j < 3; ++j) {
        gx_PlayerSync* seen = Sync(c, 3, j);
        EXPECT_EQ(seen->gameObject().name(), "player" + std::to_string(j));
        EXPECT_LT(Vector3::Distance(seen->transform().position(), Player(c, j)->transform().position()), 0.3f)
            << "player " << j << " in place";
        // The expected weapon is read from its owner, so this loop holds for any loadout; the
        // fixed id of the drawn secondary is checked separately afterwards.
        const int held = c.With(
            j, [&] { return Player(c, j)->GetComponentInChildren<gx_GunManager>(true)->GetCurrentGunID(); });
        ASSERT_NE(seen->CurrenGun.get(), nullptr) << j;
        EXPECT_EQ(seen->CurrenGun.get()->GetWeaponID(), held) << j;
        EXPECT_TRUE(seen->CurrenGun.get()->gameObject().activeSelf()) << j;
    }
    EXPECT_EQ(Sync(c, 3, 1)->CurNetGun, 10);
    // The body's left hand holds the shown weapon's grip.
    auto* ik = Sync(c, 3, 1)->GetComponentInChildren<gx_PlayerIK>(true);
    ASSERT_NE(ik, nullptr);
    EXPECT_TRUE(ik->hasLeftHandGoal);
    EXPECT_LT(Vector3::Distance(ik->leftHandPosition,
                                Sync(c, 3, 1)->CurrenGun.get()->LeftHandPosition.get()->position()),
              1e-3f);
    EXPECT_GT(ik->leftHandWeight, 0.5f);
}

TEST(PlayerSync, TheStreamCarriesTheActionStateAndStaysSmall) {
    PlayerCluster c({kDelta, kRecon});
    ASSERT_TRUE(c.Play());
    c.StepSeconds(2);
    const auto& bySender = c.client(1).StreamsReceivedBySender();
    // The statistics are keyed by actor number, which need not equal the client's index in the
    // cluster.
    auto it = bySender.find(c.client(0).LocalPlayer().ActorNumber());
    ASSERT_NE(it, bySender.end());
    // Two seconds at ten a second make 20 messages, so 15 leaves slack for timing while a clearly
    // slower stream still fails.
    EXPECT_GE(it->second.messages, 15u) << "ten a second";
    EXPECT_LE(it->second.maxBytes, 110u);
    // The owner's action state reaches the copies: a reload.
    c.With(0, [&] {
        gx_Gun* gun = Player(c, 0)->GetComponentInChildren<gx_GunManager>(true)->GetCurrentWeapon();
        // One round left means the magazine has something to refill when the reload is asked for.
        gun->bulletsLeft = 1;
        gun->Reload(0);
    });
    // The state is tested after each step for up to 0.6 s, so a reload that is over by the end of
    // the wait would still be noticed.
    EXPECT_TRUE(c.StepUntil([&] { return Sync(c, 1, 0)->FPState == PlayerFPState::Reloading; }, 30));
}

TEST(PlayerSync, NameTagsDrawNamesLiterally) {
    gx_DrawName tag;
    // Mixes tags and an ampersand. The stored name must stay as typed, while the drawn string must
    // read the same once parsed as rich text; tags that took effect would leave just "boss & co".
    tag.SetName("<color=red>boss</color> & co");
    EXPECT_EQ(tag.m_PlayerName(), "<color=red>boss</color> & co");
    EXPECT_EQ(RichText::PlainText(tag.DrawnName()), tag.m_PlayerName());
}

}  // namespace
}  // namespace kora::test
