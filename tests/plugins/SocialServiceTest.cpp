// The status network's request signing against RFC 5849's worked example and python3-oauthlib as
// an independent signer (a request changed by one byte no longer verifies), and what a status
// post's answer means.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "plugins/SocialService.h"

namespace {

using socialservice::Parameters;

TEST(SocialServiceTest, TheSignatureOfTheRfcExample) {
  const Parameters parameters = {{"file", "vacation.jpg"},
                                 {"size", "original"},
                                 {"oauth_consumer_key", "dpf43f3p2l4k3l03"},
                                 {"oauth_token", "nnpp935s01sl7vtp"},
                                 {"oauth_signature_method", "HMAC-SHA1"},
                                 {"oauth_timestamp", "137131202"},
                                 {"oauth_nonce", "chapoH"}};
  // The method goes in as lower case and the parameters unsorted. The base string must have the
  // method in capitals and the parameters ordered by name, which moves size from second place to
  // last.
  const std::string base =
      socialservice::SignatureBaseString("get", "http://photos.example.net/photos", parameters);
  // Only the two ampersands around the URL stay bare. The joined parameter list is encoded as a
  // whole, so its own "=" and "&" show up as %3D and %26.
  EXPECT_EQ(
      "GET&http%3A%2F%2Fphotos.example.net%2Fphotos&file%3Dvacation.jpg%26oauth_consumer_key%"
      "3Ddpf43f3p2l4k3l03%26oauth_nonce%3DchapoH%26oauth_signature_method%3DHMAC-SHA1%26oauth_"
      "timestamp%3D137131202%26oauth_token%3Dnnpp935s01sl7vtp%26size%3Doriginal",
      base);
  EXPECT_EQ("MdpQcU8iPSUjWoN/UDMsK2sui9I=",
            socialservice::Signature(base, "kd94hf93k423kf44", "pfsferu6ol9j7j98"));
  // A space becomes %20 and not a plus sign, the tilde stays as it is, and a character outside
  // ASCII is escaped byte by byte with capital hex digits.
  EXPECT_EQ("a%20b%2B%2A~%C3%A9%25", socialservice::PercentEncode("a b+*~\xc3\xa9%"));
}

// oauthlib signs the same request from the same parts; it verifies ours and refuses it once one
// byte of the status differs.
TEST(SocialServiceTest, OauthlibVerifiesAStatusSignatureAndRefusesATamperedOne) {
  // Mixes two- and three-byte characters with the signs that need escaping. The padding counts
  // bytes, not characters, and makes the last byte an x, which the script relies on when it swaps
  // that byte for a y.
  std::string status = "Rank up! \xc3\xa9\xe2\x9c\x93 & 100% = \"done\" <ok> ";
  while (status.size() < 280) status += "x";
  // The script below repeats these names and values by hand, apart from the status, so a change
  // here has to be made there too.
  const Parameters parameters = {
      {"status", status},         {"oauth_consumer_key", "ck-test"},
      {"oauth_nonce", "korva42"}, {"oauth_signature_method", "HMAC-SHA1"},
      {"oauth_timestamp", "42"},  {"oauth_token", "tok-1"},
      {"oauth_version", "1.0"}};
  const std::string url = "https://127.0.0.1:8443/1.1/statuses/update.json";
  // Both secrets hold characters that need escaping. The signing key joins the two with "&", so an
  // unescaped one inside the first secret would give a different key.
  const std::string signature = socialservice::Signature(
      socialservice::SignatureBaseString("POST", url, parameters), "cs~test&1", "ts/2");
  char path[] = "/tmp/korva-oauth-XXXXXX";
  // mkstemp fills in the X characters and creates the file. The descriptor is closed at once
  // because the script is written by name.
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  {
    // The inner block closes the stream, so the script is complete on disk before the interpreter
    // opens it.
    std::ofstream script(path);
    // Reads status, URL and signature from standard input and prints one word for the untouched
    // status and one for the changed status. The backslash before x00 is doubled so that Python
    // reads the escape; a real zero byte would cut the C++ literal short.
    script << "import sys\n"
              "from oauthlib.oauth1.rfc5849 import signature as s\n"
              "status, url, sig = sys.stdin.read().split('\\x00')\n"
              "def sign(text):\n"
              "    p = [('status', text), ('oauth_consumer_key', 'ck-test'), ('oauth_nonce', "
              "'korva42'), ('oauth_signature_method', 'HMAC-SHA1'), ('oauth_timestamp', '42'), "
              "('oauth_token', 'tok-1'), ('oauth_version', '1.0')]\n"
              "    base = s.signature_base_string('POST', url, s.normalize_parameters(p))\n"
              "    return s.sign_hmac_sha1(base, 'cs~test&1', 'ts/2')\n"
              "print('verified' if sign(status) == sig else 'refused')\n"
              "print('verified' if sign(status[:-1] + 'y') == sig else 'refused')\n";
  }
  // The separators are single chars, since appending "\0" as a C string would add nothing.
  std::string input = status + '\0' + url + '\0' + signature;
  const std::string command = std::string("/usr/bin/python3 ") + path + " > " + path + ".out";
  // A pipe opened for writing only feeds the child's input, so its output goes to a file that is
  // read back afterwards.
  FILE* pipe = popen(command.c_str(), "w");
  ASSERT_NE(pipe, nullptr);
  // Written by length, because the zero bytes between the fields would end a C string early.
  fwrite(input.data(), 1, input.size(), pipe);
  // pclose waits for the script to finish, so the output file is complete when it is read. A
  // missing interpreter or oauthlib also shows up here, as a nonzero status.
  ASSERT_EQ(0, pclose(pipe));
  std::ifstream out(std::string(path) + ".out");
  std::string first, second;
  out >> first >> second;
  EXPECT_EQ("verified", first);
  EXPECT_EQ("refused", second);
  std::remove(path);
  std::remove((std::string(path) + ".out").c_str());
}

// Success takes a status from 200 to 299 and a body that parses as a JSON object with an id.
// Otherwise the failure text is the error member if that is a string, and the raw body if not:
// {"error": 3} comes back whole.
TEST(SocialServiceTest, APostSucceedsOnlyForATwoHundredAnswerThatIsAPost) {
  struct Case {
    long status;
    const char* body;
    bool succeeded;
    const char* failure;
  } const cases[] = {
      {200, R"({"id": 1})", true, ""},
      {299, R"({"id": "7"})", true, ""},
      {200, R"({"error": "duplicate"})", false, "duplicate"},
      {200, R"({"error": 3})", false, R"({"error": 3})"},
      {200, R"([{"id": 1}])", false, R"([{"id": 1}])"},
      {404, R"({"id": 1})", false, R"({"id": 1})"},
      {500, "", false, ""},
      {200, "{\"id\": 1", false, "{\"id\": 1"},
  };
  for (const Case& c : cases) {
    std::string failure;
    EXPECT_EQ(c.succeeded, socialservice::PostAnswerSucceeded(c.status, c.body, &failure))
        << c.status << " " << c.body;
    if (!c.succeeded) EXPECT_EQ(c.failure, failure) << c.body;
  }
}

// The refusals cover each base address, an unknown key and an unknown login value. The https
// address accepted at the end shows that the scheme alone made the first one fail.
TEST(SocialServiceTest, AConfigurationWithAPlainHttpBaseOrAnUnknownKeyIsRefused) {
  std::string error;
  EXPECT_FALSE(socialservice::ConfigureSocial(R"({"twitter": {"rest_base": "http://x"}})", &error));
  EXPECT_NE(error.find("https"), std::string::npos);
  EXPECT_FALSE(
      socialservice::ConfigureSocial(R"({"facebook": {"graph_base": "http://x"}})", &error));
  EXPECT_FALSE(socialservice::ConfigureSocial(R"({"twitter": {"oauth_base": "ftp://x"}})", &error));
  EXPECT_FALSE(socialservice::ConfigureSocial(R"({"twitter": {"password": "x"}})", &error));
  EXPECT_FALSE(socialservice::ConfigureSocial(R"({"facebook": {"login": "maybe"}})", &error));
  EXPECT_TRUE(socialservice::ConfigureSocial(R"({"twitter": {"rest_base": "https://x"}})", &error));
  // The last configuration was accepted, so it is cleared here to keep it from later tests in the
  // same process.
  socialservice::ResetSocial();
}

}  // namespace
