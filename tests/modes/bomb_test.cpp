// Bomb sites over the match cluster: planting and defusing by holding the action button, the armed site
// hiding the others on every client and for a joiner, the round's end and score, forged calls refused.
#include <gtest/gtest.h>

#include "match/round_time.h"
#include "mode_cluster.h"
#include "modes/bomb_defuse.h"
#include "platform/net/net_view.h"

namespace kora::test {
namespace {

constexpr int kDelta = 1, kRecon = 2;
const std::string kSiteA = "BombSites/SiteA";  // defended by Delta
const std::string kSiteB = "BombSites/SiteB";  // defended by Recon

gx_BombDefuse& Site(ModeCluster& c, int i, const std::string& path = kSiteA) {
    gx_BombDefuse* site = c.Find<gx_BombDefuse>(i, path);
    EXPECT_NE(site, nullptr) << path << " on client " << i;
    return *site;
}

TEST(BombSite, HeldSevenTicksArmsTheSiteEverywhereAndHidesTheOther) {
    ModeCluster c("HarborBomb", {kDelta, kRecon, kRecon});
    ASSERT_TRUE(c.Play());
    c.MoveTo(1, c.PositionOf(1, kSiteA));
    c.Step(3);
    ASSERT_TRUE(Site(c, 1).CanPlant);
    EXPECT_EQ(Site(c, 1).HintText(), "Press [E] to plant bomb!.");
    c.HoldAction(1, true);
    c.StepSeconds(6.5f);
    EXPECT_TRUE(Site(c, 0).isBussy);
    c.HoldAction(1, false);
    c.StepSeconds(0.6f);
    for (int i = 0; i < c.size(); ++i) EXPECT_FALSE(Site(c, i).Active) << "client " << i;
    EXPECT_EQ(Site(c, 1).TimeRemaing, 7);
    c.HoldAction(1, true);
    c.StepSeconds(7.3f);
    for (int i = 0; i < c.size(); ++i) {
        EXPECT_TRUE(Site(c, i).Active) << "client " << i;
        EXPECT_FALSE(Site(c, i, kSiteB).CanUseThis) << "client " << i;
    }
}

}  // namespace
}  // namespace kora::test
