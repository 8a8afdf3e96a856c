// The public API of the edition: the pull-tab activations and their usage events, the edge
// names, the public setting's mapping and the trace lines that only the debug log writes.
#include <gtest/gtest.h>

#include "SdkTestFixture.h"
#include "playerservices/LantrelZorbaneSession.h"
#include "playerservices/SdkRuntime.h"
#include "playerservices/ZQDataStore.h"

using PublicApiTest = SdkTest;

namespace {

// Sums up each usage record by its fields 1 and 6, for example "TAB_ACT newstab", in the order
// recorded. Without usage data the list is empty.
std::vector<std::string> UsageTypes() {
  std::vector<std::string> types;
  if (std::optional<PlatformValue> usage = ZQDataStore::sharedInstance().currentUsageData())
    for (const PlatformValue& record : usage->GetItems())
      types.push_back(record.GetItems()[1].StringValue() + " " +
                      record.GetItems()[6].StringValue());
  return types;
}

}  // namespace

TEST_F(PublicApiTest, ActivationsRecordUsageAndReachThePullTab) {
  StartSession();
  // Starting the session leaves trace entries too; only those of the calls below should be
  // compared.
  trace.Clear();
  EXPECT_FALSE(LantrelZorbaneSession::isLantrelUIActive());
  LantrelZorbaneSession::activateLantrelUI();
  LantrelZorbaneSession::activateLantrelUI();  // refused by the core: still recorded
  LantrelZorbaneSession::activateLantrelUIFromScreenEdge("top");
  LantrelZorbaneSession::activateLantrelUIFromScreenEdge("bottom");
  // Edge names are matched by exact case. This call is refused with the error counted below, and
  // adds neither a trace entry nor a usage record.
  LantrelZorbaneSession::activateLantrelUIFromScreenEdge("Bottom");
  LantrelZorbaneSession::activateLantrelPullTabUIFromScreenEdge(1);
  LantrelZorbaneSession::deactivateLantrelUI();
  LantrelZorbaneSession::closeLantrelSession();
  LantrelZorbaneSession::activateLantrelUI();  // the session is still there
  // Seven activations were asked for and six reach the session. "top" arrives as edge 2 and
  // "bottom" as 0, and the pull-tab variant asks for the closed state.
  EXPECT_EQ(Calls("session.activate"),
            (std::vector<std::string>{
                "session.activateLantrelPullTabOn lantrelzorbane edge 0 closed 0",
                "session.activateLantrelPullTabOn lantrelzorbane edge 0 closed 0",
                "session.activateLantrelPullTabOn lantrelzorbane edge 2 closed 0",
                "session.activateLantrelPullTabOn lantrelzorbane edge 0 closed 0",
                "session.activateLantrelPullTabOn lantrelzorbane edge 1 closed 1",
                "session.activateLantrelPullTabOn lantrelzorbane edge 0 closed 0"}));
  // Only deactivateLantrelUI shows up here: closeLantrelSession adds no deactivation entry and no
  // usage record.
  EXPECT_EQ(Calls("session.deactivate"),
            std::vector<std::string>{"session.deactivateLantrelPullTab"});
  EXPECT_EQ(
      log.Count("Lantrel Error:  Invalid screen edge requested for Lantrel Zorbane tab overlay"),
      1);
  const std::string pullTab = "UI_START LANTRELZORBANE_PULLTAB";
  // The first activation opens the pull tab on its first tab; the others find it open.
  EXPECT_EQ(UsageTypes(),
            (std::vector<std::string>{pullTab, "TAB_ACT newstab", pullTab, pullTab, pullTab,
                                      pullTab, "UI_START DEACTIVATED_PULLTAB", pullTab}));
}

TEST_F(PublicApiTest, PublicSettingOneIsTheDebugLogAndTracesNeedIt) {
  StartSession();
  // Public and private setting numbers are separate. Public 1 stands for private 8, and a number
  // without a mapping gives -1, so a private number can't be used from outside.
  EXPECT_EQ(LantrelZorbaneSession::mapZorbaneSettingToPrivateSetting(1), 8);
  EXPECT_EQ(LantrelZorbaneSession::mapZorbaneSettingToPrivateSetting(8), -1);
  // The call is traced although the setting is ignored, because the debug log is on at this point.
  LantrelZorbaneSession::activateLantrelSetting(2, PlatformValue::String("YES"));  // ignored
  EXPECT_TRUE(ZQDebugLogIsOn());
  EXPECT_FALSE(ZQPrivateSession::sharedInstance()->valueForWorkaroundSetting(2));
  EXPECT_TRUE(log.Contains("--> activateLantrelSetting: [set 2][val YES]"));

  LantrelZorbaneSession::lockToOrientationList({3, 4});
  LantrelZorbaneSession::willRotateToInterfaceOrientation(4, 0.0);
  LantrelZorbaneSession::didRotateFromInterfaceOrientation(3);
  LantrelZorbaneSession::activateLantrelUI();
  // Called just for its trace line, so the result is not used.
  LantrelZorbaneSession::isLantrelUIActive();
  const std::vector<std::string> traces = {
      "--> lockToOrientationList: [(3, 4)]",
      "--> willRotateToInterfaceOrientation: [to 4][duration 0.000000]",
      "--> didRotateFromInterfaceOrientation: [from 3]",
      "--> activateLantrelZorbaneUI [screenEdge 0][closed 0]", "--> isLantrelUIActive"};
  for (const std::string& line : traces) EXPECT_TRUE(log.Contains(line)) << line;

  // The setting works the other way round from its value: "YES" turns the debug log off, and "NO"
  // at the end turns it on again.
  LantrelZorbaneSession::activateLantrelSetting(1, PlatformValue::String("YES"));
  EXPECT_FALSE(ZQDebugLogIsOn());
  log.Clear();
  LantrelZorbaneSession::lockToOrientation(3);
  LantrelZorbaneSession::deactivateLantrelUI();
  LantrelZorbaneSession::closeLantrelSession();
  // The public call refuses "left", although the session itself has that edge as number 3.
  LantrelZorbaneSession::activateLantrelUIFromScreenEdge("left");
  // The whole log is compared, so a single trace line would fail the test. Errors are written even
  // with the debug log off.
  EXPECT_EQ(LogLines(),
            std::vector<std::string>{
                "Lantrel Error:  Invalid screen edge requested for Lantrel Zorbane tab overlay"});
  LantrelZorbaneSession::activateLantrelSetting(1, PlatformValue::String("NO"));
  EXPECT_TRUE(ZQDebugLogIsOn());
}
