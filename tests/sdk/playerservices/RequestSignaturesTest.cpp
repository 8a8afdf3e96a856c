// The header set of a request and the signature recipes, checked against openssl's MD5 of the
// lower-cased concatenations.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "FakePlatform.h"
#include "SdkTestFixture.h"
#include "platform/linux/DeviceModel.h"
#include "platform/linux/Reachability.h"
#include "platform/linux/URLConnection.h"
#include "playerservices/IntegrationSettings.h"
#include "playerservices/ServiceStandIns.h"
#include "playerservices/ZQDataStore.h"
#include "playerservices/ZQPrivateSession.h"
#include "playerservices/ZQRequestSignatures.h"
#include "playerservices/ui/ZQTheming.h"

namespace {

// Has to equal the secret the fixture's session starts with, since the header tests compare the
// session's signatures with ones made from it here.
constexpr const char* kSecret = "abcdefghijklmnopqrstuvwxyz0123";

class RequestSignaturesTest : public SdkTest {
 protected:
  // Set in the constructor so that the salts are in place before a test body starts its session.
  // Their mixed case makes the lower-casing count. The recipe test spells the same values out
  // again, so a change here has to be made there as well.
  RequestSignaturesTest() {
    IntegrationSettings& settings = GetIntegrationSettings();
    settings.salt1 = "Qwertyuiopa";
    settings.salt2 = "Ab3!cd";
    settings.salt3 = "Zx9Cv8B";
    settings.salt4 = "Mn7Bv6Cx5Za4Sd3F";
  }
  // openssl's MD5 of the text's bytes, lower-case hex.
  std::string OpensslMd5(const std::string& text) {
    const std::string path = platform.GetRoot() + "/md5-input";
    // The temporary stream is closed at the end of this statement, so the bytes are on disk before
    // openssl opens the file. Binary mode keeps them unchanged.
    std::ofstream(path, std::ios::binary) << text;
    // With -r the digest comes first on the line, before the file name, which is why the first 32
    // characters are the result.
    FILE* pipe = popen(("openssl dgst -md5 -r '" + path + "'").c_str(), "r");
    char line[128] = {0};
    // When openssl can't be run or prints nothing the line is emptied, and the empty result makes
    // the comparison fail instead of matching leftover bytes.
    if (pipe == nullptr || fgets(line, sizeof line, pipe) == nullptr) line[0] = '\0';
    if (pipe != nullptr) pclose(pipe);
    return std::string(line).substr(0, 32);
  }
  std::string Lower(std::string text) {
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which the UTF-8 bytes of é would be where char is signed.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  }
  std::vector<std::pair<std::string, std::string>> Headers() {
    // A new request each time, so the list holds what this one call added and can be compared as a
    // whole, order included.
    URLRequest request;
    request.url = *URL::Parse("https://services.lantrel.example/lite/x.cuid");
    ZQPrivateSession::sharedInstance()->addHeadersToURLRequest(request);
    return request.headers;
  }
};

TEST_F(RequestSignaturesTest, TheHashIsMd5InUpperCaseUpToTheFirstZeroByte) {
  EXPECT_EQ(ZQHexHashForString(""), "D41D8CD98F00B204E9800998ECF8427E");
  for (const std::string text : {"abc", "Lantrel \xc3\xa9t\xc3\xa9", "x-lantrel-secret"})
    EXPECT_EQ(Lower(ZQHexHashForString(text)), OpensslMd5(text)) << text;
  // The explicit length of 5 keeps the zero byte and "cd" in the string; built from the plain
  // literal it would already end at "ab" and the check would prove nothing.
  EXPECT_EQ(ZQHexHashForString(std::string("ab\0cd", 5)), ZQHexHashForString("ab"));
}

TEST_F(RequestSignaturesTest, EveryRecipeIsTheMd5OfItsLowerCasedConcatenation) {
  const std::string app = "1234567890", s1 = "Qwertyuiopa", s2 = "Ab3!cd";
  // The common end of the recipes: app id, secret, first and second salt. The analytics signature
  // is the exception, with the app id and the other two salts and no secret.
  const std::string tail = app + kSecret + s1 + s2;
  // The number formats are part of the hashed text: a challenge result of 12.5 enters as
  // 12.500000, an achievement value of -3 without decimals. The score 16777217 is one more than
  // single precision can hold exactly, so a detour through float would change the digest.
  const std::pair<std::string, std::string> recipes[] = {
      {ZQSessionSignature("USER-ID", app, kSecret), "USER-ID" + tail},
      {ZQGameCenterSignature("G:1", "USER-ID", app, kSecret), "G:1USER-ID" + tail},
      {ZQChallengeResultSignature(12.5, app, kSecret), "12.500000" + tail},
      {ZQLeaderboardScoreSignature(16777217.0, app, kSecret), "16777217.000000" + tail},
      {ZQAchievementSignature(-3, app, kSecret), "-3" + tail},
      {ZQOfferSignature(app, kSecret), "1" + tail},
      {ZQConfigurationSignature(app, kSecret), tail},
      {ZQAnalyticsSignature(app), app + "Zx9Cv8B" + "Mn7Bv6Cx5Za4Sd3F"},
  };
  for (const auto& [signature, concatenation] : recipes)
    EXPECT_EQ(signature, OpensslMd5(Lower(concatenation))) << concatenation;
  // Lower-casing covers the secret and the user id alike, so their spelling in capitals gives the
  // same signature.
  EXPECT_EQ(ZQSessionSignature("USER-ID", app, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"),
            ZQSessionSignature("user-id", app, kSecret));
}

TEST_F(RequestSignaturesTest, TheHeaderSetInItsOrder) {
  StartSession();
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  // Taken from the running session, because the signature expected below has to be built from the
  // same id that goes out in the header.
  const std::string user = *session->userID();
  auto headers = Headers();
  std::vector<std::string> names;
  for (const auto& header : headers) names.push_back(header.first);
  // The names are compared before the pairs, so a missing or misplaced header shows up without the
  // values around it.
  EXPECT_EQ(names, (std::vector<std::string>{
                       "x-lantrel-appid", "x-lantrel-userid", "x-lantrel-uname", "x-lantrel-secret",
                       "x-lantrel-appversion", "x-lantrel-sdkname", "x-lantrel-lantrelversion",
                       "x-lantrel-themecaps", "x-lantrel-connection"}));
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"x-lantrel-appid", "1234567890"},
      {"x-lantrel-userid", user},
      {"x-lantrel-uname", GetDevice().profile.machine},
      {"x-lantrel-secret", ZQSessionSignature(user, "1234567890", kSecret)},
      {"x-lantrel-appversion", "1.0000"},
      {"x-lantrel-sdkname", "lantrel-zorbane"},
      {"x-lantrel-lantrelversion", "0.3 build 77"},
      // The test theme has the gifting and challenges tabs, the two-line switch and the
      // find-friends images, and no group footer.
      {"x-lantrel-themecaps",
       "form_switchpicturetwoline,giftingtab,challengestab,findfriendsimages"},
      {"x-lantrel-connection", "wifi"}};
  EXPECT_EQ(headers, expected);

  // The UUID when enabled, the Game Center trio with setting 5 and a player, the capabilities.
  session->activateLantrelSetting(-1002, PlatformValue::String("SPOOFED-UUID"));
  ZQDataStore::sharedInstance().setUUIDEnabled(true);
  // The player alone adds nothing: the nine headers from before plus the UUID make ten. Setting 5
  // then brings the three Game Center headers, thirteen in all, and the positions read below count
  // on that order.
  session->setGameCenterPlayer(std::string("G:42"), std::string("Ann & Bo"));
  ZQTheming::sharedInstance().SetCapsForTests("giftingtab,challengestab");
  EXPECT_EQ(Headers().size(), 10u);  // no Game Center headers without setting 5
  session->activateLantrelSetting(5, PlatformValue::String("YES"));
  // Status 1 is reported as "cell" and 0 as "none"; the session started out with "wifi".
  session->getReachability()->SetStatus(1);
  headers = Headers();
  names.clear();
  for (const auto& header : headers) names.push_back(header.first);
  EXPECT_EQ(names, (std::vector<std::string>{
                       "x-lantrel-appid", "x-lantrel-uuid", "x-lantrel-userid", "x-lantrel-uname",
                       "x-lantrel-secret", "x-lantrel-appversion", "x-lantrel-sdkname",
                       "x-lantrel-lantrelversion", "x-lantrel-gcid", "x-lantrel-gcalias",
                       "x-lantrel-gcsecret", "x-lantrel-themecaps", "x-lantrel-connection"}));
  EXPECT_EQ(headers[1].second, "SPOOFED-UUID");
  // The alias has its space escaped but keeps the "&", unlike a value in a form body, where "&"
  // becomes %26.
  EXPECT_EQ(headers[9].second, "Ann%20&%20Bo");
  EXPECT_EQ(headers[10].second, ZQGameCenterSignature("G:42", user, "1234567890", kSecret));
  EXPECT_EQ(headers[11].second, "giftingtab,challengestab");
  EXPECT_EQ(headers[12].second, "cell");
  // The connection is looked up for each request, so the change shows in the very next header set,
  // where it stands last.
  session->getReachability()->SetStatus(0);
  EXPECT_EQ(Headers().back().second, "none");
}

TEST_F(RequestSignaturesTest, TheSessionSignatureIsKeptUntilTheIdentityChanges) {
  StartSession();
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  const std::string first = session->sessionSignature();
  session->setGameCenterPlayer(std::string("G:1"), std::nullopt);
  EXPECT_EQ(session->sessionSignature(), first);  // a Game Center change keeps it
  // This setting replaces the user id, which is part of the signed text, so a signature kept from
  // before would no longer fit the id sent with it.
  session->activateLantrelSetting(-1005, PlatformValue::String("SPOOFED-USER"));
  const std::string spoofed = session->sessionSignature();
  EXPECT_NE(spoofed, first);
  EXPECT_EQ(spoofed, ZQSessionSignature("SPOOFED-USER", "1234567890", kSecret));
  // Nothing secret in the log.
  for (const std::string& line : LogLines()) {
    EXPECT_EQ(line.find(kSecret), std::string::npos) << line;
    EXPECT_EQ(line.find("Qwertyuiopa"), std::string::npos) << line;
  }
}

TEST_F(RequestSignaturesTest, OnlyHttpsToTheSdksHostsTakesTheSessionHeaders) {
  IntegrationSettings& settings = GetIntegrationSettings();
  // One host is set without a port and one with a port, because the two are matched differently:
  // the first accepts port 9000 as well, the second just 8443.
  settings.serviceHost = "services.example";
  settings.telemetryHost = "telemetry.example:8443";
  // The telemetry url without a port means 443 and is refused, as the setting names 8443. The host
  // is compared as a whole, so a longer name beginning with services.example doesn't match, and
  // https alone is not enough for the image host.
  const std::pair<const char*, bool> table[] = {
      {"https://services.example/lite/a.cuid", true},
      {"https://SERVICES.example:443/lite/", true},
      {"https://services.example:9000/lite/", true},  // a host setting without a port: any port
      {"http://services.example/lite/a.cuid", false},
      {"https://telemetry.example:8443/analytics/index.php", true},
      {"https://telemetry.example/analytics/index.php", false},
      {"https://images.example/banner.png", false},
      {"https://services.example.evil.example/", false},
  };
  for (const auto& [url, allowed] : table)
    EXPECT_EQ(ZQPrivateSession::isSessionHostUrl(*URL::Parse(url)), allowed) << url;
}

}  // namespace
