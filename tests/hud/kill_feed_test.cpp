// The kill feed over several clients: who sees which line in which colours, who may send one, and the
// local kill display in both modes.
#include <gtest/gtest.h>

#include "core/event_handler.h"
#include "core/game_data.h"
#include "hud/kill_cam_ui.h"
#include "hud/kill_notifier.h"
#include "hud_view.h"
#include "platform/net/net_view.h"
#include "platform/ui/rich_text.h"
#include "player_cluster.h"

namespace kora::test {
namespace {

// Raises kills in small rooms and reads what each client's feed makes of them: texts, colours,
// order, icon, expiry and the right to send a line. Raise goes through the event handler of one
// client and then steps a few frames, so the line can reach the others before it is read. Start
// has to run first in the team tests, since the colours depend on the joined teams and on each
// client's self colour. The LocalKill tests send kills to one client's own display, as a queue in
// a single panel and then as a list of entries.
constexpr int kAll = 0, kDelta = 1, kRecon = 2;
const Color kSelf(1, 1, 0, 1);  // distinct from both team colours
const Color kWhite = Color::white;

// The team goes in as text and need not be the killer's real one, which the Recon and All cases
// below rely on.
void Raise(MatchCluster& c, int i, const std::string& kl, const std::string& kd, const std::string& team,
           int hs = 0) {
    c.With(i, [&] { gx_EventHandler::KillEvent(kl, kd, "Killed [Kestrel AR]", team, 0, hs); });
    c.Step(5);
}

// Three clients in a room of `mode`, each in its team, the self colour set apart from the team colours.
void Start(MatchCluster& c, const std::string& mode, std::vector<int> teams) {
    RoomSetup setup;
    setup.mode = mode;
    // ASSERT_TRUE leaves through a bare return, so a helper that uses it has to be void.
    ASSERT_TRUE(c.StartAll(setup));
    for (int i = 0; i < c.size(); ++i) {
        c.JoinTeam(i, teams[static_cast<size_t>(i)]);
        // Each client colours lines for its own viewer, so the self colour is set on every feed
        // and not just on the sender's.
        Feed(c, i).SelfColor = kSelf;
    }
    c.Step(5);
}

TEST(KillFeed, LineColoursByTeamAndViewer) {
    // In the cases below, team1 (blue) is Delta's colour and team2 (green) is Recon's. A viewer's
    // own name takes kSelf in place of its team colour.
    const Color team1 = Color(0, 0, 1, 1), team2 = Color(0, 1, 0, 1);
    struct Case {
        const char* mode;
        const char* team;  // the killer's team as the line names it
        // Indexed by viewing client. In the first case client 0 sees its own name in kSelf and
        // player1 in green, client 1 sees blue and kSelf, and client 2, who is neither of the two,
        // sees blue and green.
        Color left[3], right[3];
    } cases[] = {
        // Delta's player0 kills Recon's player1: killer green for himself, victim green for himself.
        {"TDM", "Delta", {kSelf, team1, team1}, {team2, kSelf, team2}},
        // The same names under Recon swap the team colours.
        {"TDM", "Recon", {kSelf, team2, team2}, {team1, kSelf, team1}},
        {"TDM", "All", {kWhite, kWhite, kWhite}, {kWhite, kWhite, kWhite}},
        {"FFA", "Delta", {kWhite, kWhite, kWhite}, {kWhite, kWhite, kWhite}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.mode) + " " + k.team);
        // A new room for each case, as the mode is chosen at the start and lines from one case
        // would otherwise stay in the next.
        MatchCluster c(3);
        Start(c, k.mode,
              k.mode == std::string("FFA") ? std::vector<int>{kAll, kAll, kAll}
                                           : std::vector<int>{kDelta, kRecon, kDelta});
        Raise(c, 0, "player0", "player1", k.team);
        for (int i = 0; i < 3; ++i) {
            auto lines = FeedLines(c, i);
            ASSERT_FALSE(lines.empty()) << i;
            // Only the newest line is compared, because older join notices may lie below it.
            EXPECT_EQ(lines[0]->KillerText->text, "player0");
            EXPECT_EQ(lines[0]->KilledText->text, "player1");
            EXPECT_EQ(lines[0]->WeaponText->text, "Killed [Kestrel AR]");
            EXPECT_EQ(lines[0]->KillerText->color, k.left[i]) << "client " << i;
            EXPECT_EQ(lines[0]->KilledText->color, k.right[i]) << "client " << i;
        }
    }
}

TEST(KillFeed, NewestLineOnTopFadesAfterTenSecondsAndGoes) {
    MatchCluster c(2);
    Start(c, "TDM", {kDelta, kRecon});
    Raise(c, 0, "player0", "player1", "Delta");
    Raise(c, 1, "player1", "player0", "Recon");
    auto lines = FeedLines(c, 0);
    // At least two and not exactly two: join notices may still be on the panel.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0]->KillerText->text, "player1");
    EXPECT_EQ(lines[1]->KillerText->text, "player0");
    // Measured from the second kill, the checks fall at about 9.5 s, still opaque, 10.4 s, in the
    // middle of the fade, and 11.6 s, gone.
    c.StepSeconds(9.5f);
    EXPECT_EQ(FeedLines(c, 0)[0]->Alpha->alpha, 1.0f);
    c.StepSeconds(0.9f);
    const float alpha = FeedLines(c, 0)[0]->Alpha->alpha;
    EXPECT_GT(alpha, 0.1f);
    EXPECT_LT(alpha, 1.0f);
    c.StepSeconds(1.2f);
    EXPECT_TRUE(FeedLines(c, 0).empty()) << "the kill lines (and the older join lines) are gone";
}

TEST(KillFeed, HeadShotIconOnlyForHeadShotKills) {
    PlayerCluster c({kDelta, kRecon, kRecon});
    ASSERT_TRUE(c.Play());
    c.Hit(0, 1, 200, "Head");
    // Lets the first kill reach every feed before the second, which fixes the order: the head shot
    // is lines[1] and the body shot lines[0].
    c.Step(20);
    c.Hit(0, 2, 200, "Spine");
    c.Step(20);
    for (int i = 0; i < 3; ++i) {
        auto lines = FeedLines(c, i);
        ASSERT_GE(lines.size(), 2u) << i;
        EXPECT_EQ(lines[1]->KilledText->text, "player1");
        EXPECT_TRUE(lines[1]->KillTypeImage->gameObject().activeSelf()) << "head shot, client " << i;
        EXPECT_EQ(lines[0]->KilledText->text, "player2");
        EXPECT_FALSE(lines[0]->KillTypeImage->gameObject().activeSelf()) << "body shot, client " << i;
    }
    // A notice line keeps its own code and shows no icon.
    Raise(c, 1, "player1", "", "Recon", 20);
    EXPECT_FALSE(FeedLines(c, 2)[0]->KillTypeImage->gameObject().activeSelf());
}

TEST(KillFeed, JoinNoticeForTheOthersOnlyAndLeaveNoticeForThoseWhoStay) {
    MatchCluster c(3);
    RoomSetup setup;
    ASSERT_TRUE(c.StartAll(setup));
    c.Step(5);
    // Searches the stored lines for the whole text, not the panel, so the position of a notice
    // does not matter.
    auto has = [&](int i, const std::string& line) {
        const auto& lines = Feed(c, i).Lines;
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    // Whoever comes in tells the others, never itself.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(has(i, "player" + std::to_string(j) + " Joined in the match"), i != j) << i << " " << j;
    c.With(2, [&] { c.client(2).LeaveRoom(); });
    c.Step(10);
    EXPECT_TRUE(has(0, "player2 Left of match"));
    EXPECT_TRUE(has(1, "player2 Left of match"));
    // On screen the notice is split: the name goes in the killer's place and the rest in the
    // weapon's.
    EXPECT_EQ(FeedLines(c, 1)[0]->KillerText->text, "player2");
    EXPECT_EQ(FeedLines(c, 1)[0]->WeaponText->text, "Left of match");
}

TEST(KillFeed, LinesOnlyFromTheirKillerKilledOrTheMasterAndEscaped) {
    MatchCluster c(3);
    Start(c, "TDM", {kDelta, kRecon, kDelta});
    auto send = [&](int from, const std::string& kl, const std::string& kd) {
        c.With(from, [&] {
            // Calls the networked method directly, so a client can name whichever players it
            // likes. With RpcTarget::All the sender receives the line too, so its own copy has to
            // be refused as well.
            Feed(c, from).networkView()->RPC("AddNewKillFeed", net::RpcTarget::All, kl, kd,
                                             std::string("Killed [Pike 9]"), std::string("Delta"), 0, 0);
        });
        c.Step(5);
    };
    // Join notices are already stored, so the test counts from here and not from zero.
    const size_t before = Feed(c, 0).Lines.size();
    send(1, "player0", "player2");  // a bystander naming two others
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Feed(c, i).Lines.size(), before) << "forged line shown on client " << i;
    // Client 1 is actor 2, as actor numbers start at 1.
    EXPECT_GE(c.LogCount(0, "AddNewKillFeed from actor 2 refused"), 1u);
    send(1, "player2", "player1");  // the victim reports its own death
    send(2, "player2", "player0");  // the killer
    // Client 0 is the master and may report a death without a killer; the killer's place then
    // shows [Server]. Together with the two lines above, this makes before + 3.
    send(0, "", "<color=red>Bob");  // the master, without a killer
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(Feed(c, i).Lines.size(), before + 3) << i;
        gx_KillFeedUI* server = FeedLines(c, i)[0];
        EXPECT_EQ(server->KillerText->text, "[Server]");
        // PlainText gives back the name with its tag as typed. One run without a colour then shows
        // that the tag was never applied as formatting.
        EXPECT_EQ(RichText::PlainText(server->KilledText->text), "<color=red>Bob");
        ASSERT_EQ(server->KilledText->runs().size(), 1u);
        EXPECT_FALSE(server->KilledText->runs()[0].hasColor()) << "the tag is read as text";
    }
}

TEST(KillFeed, EveryMapWiresTheFeedNotifierAndKillCameraPanels) {
    // The references are set up in each map's own content, so one map passing says nothing about
    // the other.
    for (const char* map : {"Harbor", "Foundry"}) {
        SCOPED_TRACE(map);
        MatchCluster c(1);
        RoomSetup setup;
        setup.map = map;
        ASSERT_TRUE(c.StartAll(setup));
        c.Step(2);
        gx_KillFeed* feed = c.Get<gx_KillFeed>(0);
        ASSERT_NE(feed, nullptr);
        EXPECT_NE(feed->networkView(), nullptr);
        EXPECT_NE(feed->setting.get(), nullptr);
        gx_UIKillFeed* ui = c.Get<gx_UIKillFeed>(0);
        ASSERT_NE(ui, nullptr);
        EXPECT_FALSE(ui->KillfeedTemplate.empty());
        EXPECT_FALSE(ui->LocalKillTemplate.empty());
        EXPECT_NE(ui->KillfeedPanel.get(), nullptr);
        EXPECT_NE(ui->LocalKillPanel.get(), nullptr);
        ASSERT_NE(ui->LocalKillIndividual.get(), nullptr);
        // The individual panel has to point back to this same feed, whose localKillsQueque holds
        // the kills it shows.
        EXPECT_EQ(ui->LocalKillIndividual->KillFeed.get(), feed);
        EXPECT_NE(ui->KillCamUI.get(), nullptr);
        gx_KillNotifierManager* notifier = c.Get<gx_KillNotifierManager>(0);
        ASSERT_NE(notifier, nullptr);
        EXPECT_NE(notifier->Notifier.get(), nullptr);
        EXPECT_NE(notifier->data, nullptr);
        EXPECT_NE(c.hud(0).KillCamPanel->GetComponent<gx_KillCamUI>(), nullptr);
    }
}

// The fixed weapon name is where the KESTREL AR in the expected texts comes from.
LocalKillInfo Kill(const std::string& name, bool headShot = false) {
    return LocalKillInfo{name, "Kestrel AR", headShot, 0};
}

TEST(LocalKill, IndividualShowsQueuedKillsOneAfterAnother) {
    MatchCluster c(1);
    Start(c, "TDM", {kDelta});
    c.With(0, [] {
        // All three arrive before a frame runs, so two of them have to wait their turn.
        gx_EventHandler::OnKillEvent(Kill("Ann", true));
        gx_EventHandler::OnKillEvent(Kill("Bob"));
        gx_EventHandler::OnKillEvent(Kill("Cid"));
    });
    gx_LocalKillUI& panel = *c.With(0, [] { return gx_UIKillFeed::Instance()->LocalKillIndividual.get(); });
    c.Step(1);
    EXPECT_TRUE(panel.gameObject().activeSelf());
    EXPECT_EQ(panel.NameText->text, "Ann");
    EXPECT_EQ(panel.ValueText->text, "HEADSHOT!");
    // A kill is worth 50, and the head shot adds a second line with its 25; Bob's text below has
    // the first line only.
    EXPECT_EQ(panel.ExtraText->text, "KESTREL AR <b>+50</b>\nHEADSHOT! +25");
    // The kill on screen stays in the queue until its time is over, so Ann still counts.
    EXPECT_EQ(Feed(c, 0).localKillsQueque.size(), 3u);
    // Each kill shows for 3 s. The extra 0.1 s puts the checks just after the changes, at about
    // 3.1, 6.1 and 9.1 s.
    c.StepSeconds(3.1f);
    EXPECT_EQ(panel.NameText->text, "Bob");
    EXPECT_EQ(panel.ValueText->text, "KILLED IN ACTION");
    EXPECT_EQ(panel.ExtraText->text, "KESTREL AR <b>+50</b>");
    c.StepSeconds(3.0f);
    EXPECT_EQ(panel.NameText->text, "Cid");
    c.StepSeconds(3.0f);
    EXPECT_FALSE(panel.gameObject().activeSelf());
    EXPECT_TRUE(Feed(c, 0).localKillsQueque.empty());
}

TEST(LocalKill, MultipleShowsEveryKillAtOnceAndQueuesNothing) {
    MatchCluster c(1);
    Start(c, "TDM", {kDelta});
    // Set before the first kill, so that none of them enters the queue.
    Feed(c, 0).m_LocalKillDisplay = gx_KillFeed::LocalKillDisplay::Multiple;
    c.With(0, [] {
        gx_EventHandler::OnKillEvent(Kill("Ann"));
        gx_EventHandler::OnKillEvent(Kill("Bob", true));
        gx_EventHandler::OnKillEvent(Kill("Cid"));
    });
    c.Step(1);
    auto entries = LocalEntries(c, 0);
    ASSERT_EQ(entries.size(), 4u) << "three kills and one head-shot bonus";
    EXPECT_EQ(entries[0]->NameText->text, "Cid");
    EXPECT_EQ(entries[1]->NameText->text, "Bob");
    // With the newest on top, the bonus below Bob means it was added before the kill it belongs
    // to.
    EXPECT_EQ(entries[2]->NameText->text, "HeadShot Bonus");
    EXPECT_EQ(entries[2]->ValueText->text, "25");
    EXPECT_EQ(entries[3]->NameText->text, "Ann");
    EXPECT_EQ(entries[3]->ValueText->text, "50");
    EXPECT_TRUE(Feed(c, 0).localKillsQueque.empty());
    c.StepSeconds(8.2f);
    EXPECT_TRUE(LocalEntries(c, 0).empty()) << "each entry goes after 7 s and its fade";
}

}  // namespace
}  // namespace kora::test
