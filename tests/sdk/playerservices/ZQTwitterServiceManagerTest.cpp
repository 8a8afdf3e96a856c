// The SDK's Twitter service manager asks the same system composer as the game's binding: only
// a composer that exists and whose user can post answers yes.

#include <gtest/gtest.h>

#include <string>

#include "playerservices/ServiceStandIns.h"
#include "plugins/SocialService.h"

namespace {

TEST(ZQTwitterServiceManagerTest, CanSendTweetFollowsTheSystemComposer) {
  struct Case {
    const char* script;
    bool canSend;
  } const cases[] = {
      {R"({"twitter": {"composer": false, "can_tweet": true}})", false},
      {R"({"twitter": {"composer": true, "can_tweet": false}})", false},
      {R"({"twitter": {"composer": true, "can_tweet": true}})", true},
  };
  for (const Case& c : cases) {
    std::string error;
    ASSERT_TRUE(socialservice::ConfigureSocial(c.script, &error)) << error;
    EXPECT_EQ(c.canSend, ZQTwitterServiceManager::canSendTweet()) << c.script;
  }
  socialservice::ResetSocial();
  EXPECT_FALSE(ZQTwitterServiceManager::canSendTweet());
}

}  // namespace
