// Requests of server-data objects against the local services server over HTTPS: the status
// table, bodies and headers as the server received them, redirects, certificates, cookies and
// bad answers from the server, each ending in exactly one delegate call.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "PythonOracle.h"
#include "SdkTestFixture.h"
#include "ServicesServerTest.h"
#include "platform/linux/CookieStorage.h"
#include "platform/linux/DeviceModel.h"
#include "platform/linux/TimeSource.h"
#include "playerservices/IntegrationSettings.h"
#include "playerservices/ZQPrivateSession.h"
#include "playerservices/ZQRequestSignatures.h"
#include "playerservices/ZQServerDataClasses.h"
#include "playerservices/ZQUIDescription.h"

namespace {

// Keeps each status but only the latest body and URL. The growing list is what lets the tests see
// a second delegate call; body and finalUrl are copied during the call, so they stay readable
// after the data object changes or is gone.
struct Recorder : ZQServerDataHTTPDelegate {
  void serverDataFinishedNetworkOpWithStatus(ZQAbstractServerData& data, int status) override {
    statuses.push_back(status);
    // Both the received bytes and the response may be absent, for example when the request fails
    // before a connection exists; they are then recorded as empty strings.
    body = data._receivedData ? std::string(data._receivedData->begin(), data._receivedData->end())
                              : std::string();
    finalUrl = data._urlResponse ? data._urlResponse->url.absoluteString() : std::string();
  }
  std::vector<int> statuses;
  std::string body, finalUrl;
};

class TransportTest : public ServicesServerTest {
 protected:
  // Turns the loop until the recorder has its call (or 20 s pass), then a little longer, so a
  // second call would show.
  void Finish(Recorder& recorder) {
    // Waiting for a non-empty list and not for a size of 1 matters: the three short turns that
    // follow can then add an unwanted second entry, which the callers' size check reports.
    RunUntil([&] { return !recorder.statuses.empty(); });
    for (int i = 0; i < 3; ++i) loop.RunOnce(0.01);
  }
  // Runs one whole GET and returns its status, or -1 when no delegate call came. The recorder is
  // local and is handed over by address, so the wait in Finish has to come before the return. The
  // optional out receives a copy for tests that also look at the body or the final URL.
  int Get(const std::shared_ptr<ZQAbstractServerData>& data, Recorder* out = nullptr) {
    Recorder recorder;
    data->initiateGetWithDelegate(&recorder);
    Finish(recorder);
    EXPECT_EQ(recorder.statuses.size(), 1u) << data->_url->absoluteString();
    if (out != nullptr) *out = recorder;
    return recorder.statuses.empty() ? -1 : recorder.statuses[0];
  }
  // The POST counterpart of Get, with the same waiting, the same check for a single call and the
  // same -1.
  int Post(const std::shared_ptr<ZQAbstractServerData>& data, Recorder* out = nullptr) {
    Recorder recorder;
    data->initiatePostWithDelegate(&recorder);
    Finish(recorder);
    EXPECT_EQ(recorder.statuses.size(), 1u) << data->_url->absoluteString();
    if (out != nullptr) *out = recorder;
    return recorder.statuses.empty() ? -1 : recorder.statuses[0];
  }
  // A stopped connection, for calling a delegate's connection events directly.
  std::shared_ptr<URLConnection> IdleConnection() {
    // Static because the connection is given its address and is returned to the caller, so the
    // delegate has to outlive this function.
    static URLConnectionDelegate idle;
    URLRequest request;
    request.url = *At("/");
    std::shared_ptr<URLConnection> connection = URLConnection::Start(request, &idle, &loop);
    // Cancelled before the loop turns again, so the connection delivers no events of its own to
    // disturb those a test sends by hand.
    connection->Cancel();
    return connection;
  }
};

TEST_F(TransportTest, TheStatusTable) {
  // The server's answers are scripted by path. The two "reset" entries announce 4000 bytes and
  // break off early, so the client has seen a status but not a complete body; "short" promises 50
  // bytes and sends 3.
  s_Server->SetScenarios(R"({
    "/lite/s200": {"status": 200}, "/lite/s201": {"status": 201}, "/lite/s202": {"status": 202},
    "/lite/s203": {"status": 203}, "/lite/s404": {"status": 404, "body": "missing"},
    "/lite/s410": {"status": 410}, "/lite/s400": {"status": 400}, "/lite/s500": {"status": 500},
    "/lite/reset404": {"status": 404, "body_size": 4000, "reset_after": 10},
    "/lite/reset200": {"status": 200, "body_size": 4000, "reset_after": 10},
    "/lite/short": {"status": 200, "body": "abc", "content_length": 50},
    "/lite/huge": {"status": 200, "body_size": 300000},
    "/lite/malformed": {"status": 200, "body_hex": "00ff7b22"}})");
  // Only 200, 201 and 202 are success; 203 already counts as a server error. A 404 that arrives
  // whole is a server error as well, while one cut off in its body is reported as not found, and a
  // cut-off 200 as failed. The malformed body still succeeds, because the status says nothing
  // about whether the envelope can be read.
  const std::pair<const char*, int> table[] = {
      {"/lite/s200", ZQNetworkOpSuccess},      {"/lite/s201", ZQNetworkOpSuccess},
      {"/lite/s202", ZQNetworkOpSuccess},      {"/lite/s203", ZQNetworkOpServerError},
      {"/lite/s404", ZQNetworkOpServerError},  {"/lite/s410", ZQNetworkOpGone},
      {"/lite/s400", ZQNetworkOpServerError},  {"/lite/s500", ZQNetworkOpServerError},
      {"/lite/reset404", ZQNetworkOpNotFound}, {"/lite/reset200", ZQNetworkOpFailed},
      {"/lite/short", ZQNetworkOpFailed},      {"/lite/malformed", ZQNetworkOpSuccess},
  };
  for (const auto& [path, status] : table) {
    // A new object for each row, so no response or attempt count carries over from the row before.
    auto data = std::make_shared<ZQNullPost>(At(path));
    EXPECT_EQ(Get(data), status) << path;
    EXPECT_FALSE(data->_networkOpInProgress) << path;
  }
  // The body of an error response stays for the delegate; a malformed envelope is no object.
  Recorder recorder;
  auto missing = std::make_shared<ZQNullPost>(At("/lite/s404"));
  // The result is not looked at here, since the table has covered it; this call is made for the
  // recorded body.
  Get(missing, &recorder);
  EXPECT_EQ(recorder.body, "missing");
  auto malformed = std::make_shared<ZQPlayerData>(At("/lite/malformed"));
  Get(malformed);
  // Getting the same pointer back means that the bytes did not parse.
  EXPECT_EQ(malformed->serverDataFromUpdatedData(), malformed);
  // A body over the limit fails.
  GetIntegrationSettings().maxResponseBytes = 100000;
  // The scripted body of 300000 bytes exceeds the limit of 100000 just set. With a status of 200,
  // only the size can turn this into a failure.
  EXPECT_EQ(Get(std::make_shared<ZQNullPost>(At("/lite/huge"))), ZQNetworkOpFailed);
  // 400 is a bad request only on a 2.x system.
  GetDevice().profile.systemVersion = "2.2";
  // The same path gave a server error in the table above; only the system version has changed.
  EXPECT_EQ(Get(std::make_shared<ZQNullPost>(At("/lite/s400"))), ZQNetworkOpBadRequest);
  // The device profile is reached through a global accessor, so the version is moved off 2.x again
  // before the test ends.
  GetDevice().profile.systemVersion = "5.1";
}

TEST_F(TransportTest, FailuresWithoutAServerEndAtOnceOrAsFailed) {
  // No URL: failed before initiate returns.
  auto nowhere = std::make_shared<ZQNullPost>();
  Recorder recorder;
  // The loop is not turned between this call and the check, which proves that the delegate is
  // called from inside initiate. Callers must be ready for that. The attempt is counted although
  // no connection was opened.
  nowhere->initiatePostWithDelegate(&recorder);
  EXPECT_EQ(recorder.statuses, std::vector<int>{ZQNetworkOpFailed});
  EXPECT_EQ(nowhere->_networkOpAttemptCount, 1);
  // A closed port.
  const int probe = socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed address leaves the port at 0, so the system picks a free one on bind. getsockname
  // reads it back, and closing the socket leaves a port on which nothing listens.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), length), 0);
  getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
  const int closedPort = ntohs(address.sin_port);
  close(probe);
  auto refused = std::make_shared<ZQNullPost>(
      URL::Parse("https://localhost:" + std::to_string(closedPort) + "/lite/x"));
  EXPECT_EQ(Get(refused), ZQNetworkOpFailed);
  // The same object is used twice on purpose: a failed request can be started again, and the
  // attempt count goes on to 2 instead of starting over.
  EXPECT_EQ(Get(refused), ZQNetworkOpFailed);
  EXPECT_EQ(refused->_networkOpAttemptCount, 2);
  // A response without an HTTP status counts as success.
  auto plain = std::make_shared<ZQNullPost>(At("/lite/x"));
  // No initiate call is made here, so the delegate is set by hand and the connection events are
  // sent directly.
  plain->_httpDelegate = &recorder;
  // The recorder still holds the failure from the start of the test, which would spoil the
  // comparison with a single status.
  recorder.statuses.clear();
  URLResponse response;
  response.url = *plain->_url;
  response.isHttp = false;
  std::shared_ptr<URLConnection> idle = IdleConnection();
  // The response has to come before the finish event, since the status is decided from the stored
  // response once loading ends.
  plain->connectionDidReceiveResponse(*idle, response);
  plain->connectionDidFinishLoading(*idle);
  EXPECT_EQ(recorder.statuses, std::vector<int>{ZQNetworkOpSuccess});
}

TEST_F(TransportTest, BodiesAndHeadersAsTheServerReceivedThem) {
  // The result in the URL and the result in the signature must be the same 2.5: the server
  // compares them, as the forged request at the end of the test shows.
  auto post = std::make_shared<ZQNullPost>(
      At("/lite/challenge_result?challengeID=7&result=" + ZQFormatDecimal(2.5) + "&sig=" +
         ZQChallengeResultSignature(2.5, ServicesServer::kAppId, ServicesServer::kSecretKey)));
  post->_fetchPriority = 3;
  EXPECT_EQ(Post(post), ZQNetworkOpSuccess);
  auto form = std::make_shared<ZQNullPost>(At("/lite/j_spring_security_check"));
  // Bytes set in _postData go out as they are, in place of the JSON envelope that the first post
  // sends.
  form->_postData = std::vector<uint8_t>{'a', '=', '1'};
  EXPECT_EQ(Post(form), ZQNetworkOpSuccess);
  // This page is built with 2 as its last argument and fetched by GET; the next is built with 1
  // and posted. The first must carry the view header "lantrel-tab", the second must have none.
  auto tab = std::make_shared<ZQUIDescription>(At("/lite/news.cuid"), 10, 0, 2);
  EXPECT_EQ(Get(tab), ZQNetworkOpSuccess);
  auto page = std::make_shared<ZQUIDescription>(At("/lite/home.cuid"), 10, 0, 1);
  EXPECT_EQ(Post(page), ZQNetworkOpSuccess);
  EXPECT_TRUE(page->doNotCache());
  // No scenario is scripted in this test, so the server's standard answer for this path has to be
  // an envelope of type "uidesc".
  std::shared_ptr<ZQAbstractServerData> parsed = tab->serverDataFromUpdatedData();
  EXPECT_TRUE(dynamic_cast<ZQUIDescription*>(parsed.get()));

  const std::vector<ServicesServer::Request> received = Received();
  // Each request ends before the next begins, so the indexes below follow the order of the calls
  // above. It is an assertion because a shorter list would make that indexing invalid.
  ASSERT_EQ(received.size(), 4u);
  const std::string user = *ZQPrivateSession::sharedInstance()->userID();
  EXPECT_EQ(received[0].method, "POST");
  EXPECT_EQ(received[0].body, post->JSONRepresentation());  // the envelope without "internal"
  EXPECT_EQ(received[0].body.find("internal"), std::string::npos);
  EXPECT_EQ(*received[0].Header("Content-Type"), "application/json");
  EXPECT_EQ(*received[1].Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(received[1].body, "a=1");
  EXPECT_EQ(*received[2].Header("Content-Type"), "application/json");
  EXPECT_EQ(*received[2].Header("x-lantrel-uiview"), "lantrel-tab");
  EXPECT_EQ(received[3].Header("x-lantrel-uiview"), nullptr);
  for (const ServicesServer::Request& request : received) {
    EXPECT_EQ(*request.Header("User-Agent"), "KorvaPlayer/1.0 gzip");
    EXPECT_EQ(*request.Header("x-lantrel-userid"), user);
    // The expected value is computed again from the current user id, so the header must belong to
    // the same user as x-lantrel-userid.
    EXPECT_EQ(*request.Header("x-lantrel-secret"),
              ZQSessionSignature(user, ServicesServer::kAppId, ServicesServer::kSecretKey));
    // Collects the session headers by their ten-character prefix. The view header is left out
    // because only one of the four requests has it. The lists are compared in order, so a missing,
    // extra or moved header fails.
    std::vector<std::string> lantrel;
    for (const auto& header : request.headers)
      if (header.first.compare(0, 10, "x-lantrel-") == 0 && header.first != "x-lantrel-uiview")
        lantrel.push_back(header.first);
    EXPECT_EQ(lantrel,
              (std::vector<std::string>{"x-lantrel-appid", "x-lantrel-userid", "x-lantrel-uname",
                                        "x-lantrel-secret", "x-lantrel-appversion",
                                        "x-lantrel-sdkname", "x-lantrel-lantrelversion",
                                        "x-lantrel-themecaps", "x-lantrel-connection"}));
  }
  // Without a URL a post is a form post.
  URLRequest request;
  ZQNullPost().addContentTypeToHeaders(request);
  EXPECT_EQ(*request.Header("Content-Type"), "application/x-www-form-urlencoded");
  // A wrong signature is refused by the server: the URL's "sig" of another value.
  auto forged = std::make_shared<ZQNullPost>(
      At("/lite/challenge_result?challengeID=7&result=" + ZQFormatDecimal(9.0) + "&sig=" +
         ZQChallengeResultSignature(2.5, ServicesServer::kAppId, ServicesServer::kSecretKey)));
  // The signature was made for 2.5 while the URL claims 9, so the request arrives but is turned
  // down, and the refusal reaches the delegate as a server error.
  EXPECT_EQ(Post(forged), ZQNetworkOpServerError);
}

TEST_F(TransportTest, OtherHostsGetNoSessionHeaders) {
  // The server under a port that is not the service host's: an image host, say.
  IntegrationSettings& settings = GetIntegrationSettings();
  // Both configured hosts keep the name "localhost" and differ only in the port, so a comparison
  // by host name alone would still add the session headers and fail this test.
  settings.serviceHost = "localhost:1";
  settings.telemetryHost = "localhost:2";
  EXPECT_EQ(Get(std::make_shared<ZQImageData>(At("/img/banner.png"))), ZQNetworkOpSuccess);
  const std::vector<ServicesServer::Request> received = Received();
  ASSERT_EQ(received.size(), 1u);
  for (const auto& header : received[0].headers)
    EXPECT_NE(header.first.compare(0, 10, "x-lantrel-"), 0) << header.first;
  // The general headers do not depend on the host and are still sent.
  EXPECT_EQ(*received[0].Header("User-Agent"), "KorvaPlayer/1.0 gzip");
  EXPECT_EQ(*received[0].Header("Content-Type"), "application/json");
}

TEST_F(TransportTest, Redirects) {
  // Two chains: one ends in a page that can be read, the other in a 500. The first redirect also
  // has a body of its own, to show that it is not mixed into the final one.
  s_Server->SetScenarios(R"({
    "/lite/moved": {"status": 302, "headers": {"Location": "/lite/final.cuid"}, "body": "old"},
    "/lite/final.cuid": {"status": 200, "body": "{\"meta\":{\"type\":\"uidesc\"}}"},
    "/lite/gone-after": {"status": 302, "headers": {"Location": "/lite/s500"}},
    "/lite/s500": {"status": 500}})");
  auto post = std::make_shared<ZQNullPost>(At("/lite/gone-after"));
  // The redirect decides the status here: the 500 at the end of the chain is not reported as a
  // server error.
  EXPECT_EQ(Post(post), ZQNetworkOpRedirected);
  auto page = std::make_shared<ZQUIDescription>(At("/lite/moved"), 10, 0);
  // Cleared so that the cache calls checked below can only come from the page request and not from
  // the post before it.
  trace.Clear();
  Recorder recorder;
  EXPECT_EQ(Get(page, &recorder), ZQNetworkOpSuccess);
  EXPECT_EQ(recorder.finalUrl, s_Server->Url("/lite/final.cuid"));
  EXPECT_EQ(recorder.body, "{\"meta\":{\"type\":\"uidesc\"}}");  // not the redirect's body
  // The object takes over the final address, so whatever uses its URL later, the cache included,
  // works with the place the data came from.
  EXPECT_EQ(page->_url->absoluteString(), s_Server->Url("/lite/final.cuid"));
  // Exactly one cache entry is dropped, the one for the final address and not the one for the
  // address first asked for.
  EXPECT_EQ(Calls("ZQFetchManager.clearUrlFromCache"),
            std::vector<std::string>{"ZQFetchManager.clearUrlFromCache " +
                                     s_Server->Url("/lite/final.cuid")});
  // A POST redirected by 302 arrives as a GET, signed again.
  const std::vector<ServicesServer::Request> received = Received();
  // Two requests for each chain: 0 and 1 belong to the post, 2 and 3 to the page.
  ASSERT_EQ(received.size(), 4u);
  EXPECT_EQ(received[1].method, "GET");
  EXPECT_EQ(received[1].path, "/lite/s500");
  EXPECT_TRUE(received[1].Header("x-lantrel-secret"));
}

TEST_F(TransportTest, OnlyTheConfiguredCertificateIsTrustedAndOnlyForItsName) {
  EXPECT_EQ(Get(std::make_shared<ZQNullPost>(At("/lite/a"))), ZQNetworkOpSuccess);
  GetIntegrationSettings().caFile.clear();  // the system's authorities do not know it
  EXPECT_EQ(Get(std::make_shared<ZQNullPost>(At("/lite/a"))), ZQNetworkOpFailed);
  // Puts the test server's certificate back in the settings, so that the next failure can only be
  // due to the name.
  s_Server->Configure(GetIntegrationSettings());
  auto byAddress = std::make_shared<ZQNullPost>(
      URL::Parse("https://127.0.0.1:" + std::to_string(s_Server->ServicePort()) + "/lite/a"));
  // This reaches the same server on the same port, but the certificate does not cover the address
  // 127.0.0.1.
  EXPECT_EQ(Get(byAddress), ZQNetworkOpFailed);
  EXPECT_EQ(Received().size(), 1u);  // the refused ones never sent a request
  ZQNullPost data;
  std::shared_ptr<URLConnection> idle = IdleConnection();
  // The delegate offers to handle the check of the server's certificate, but declines a password
  // challenge.
  EXPECT_TRUE(
      data.connectionCanAuthenticateAgainstProtectionSpace(*idle, ProtectionSpace::kServerTrust));
  EXPECT_FALSE(
      data.connectionCanAuthenticateAgainstProtectionSpace(*idle, ProtectionSpace::kHttpBasic));
}

TEST_F(TransportTest, CookiesComeBackAndSurviveARestart) {
  // The four cookies differ in what the checks below rely on: with or without a lifetime, with or
  // without a domain, with or without a leading dot, and one with a path outside /lite.
  s_Server->SetScenarios(R"({"/lite/login": {"status": 200, "set_cookie": [
      "JSESSIONID=s1; Path=/; HttpOnly",
      "REMEMBER_ME=r1; Max-Age=86400; Domain=localhost; Path=/lite",
      "SPRING_SECURITY_REMEMBER_ME_COOKIE=x1; Expires=Wed, 01 Jan 2031 00:00:00 GMT; Domain=.localhost",
      "Elsewhere=e1; Path=/other"]}})");
  const std::string file = platform.GetRoot() + "/Library/Cookies";
  // The file has to be set before the login, so that the cookies received there are written to it.
  GetSharedCookieStorage().SetFilePath(file);
  EXPECT_EQ(Get(std::make_shared<ZQNullPost>(At("/lite/login"))), ZQNetworkOpSuccess);
  EXPECT_EQ(s_Server->IssuedCookies().size() >= 4, true);
  EXPECT_EQ(Get(std::make_shared<ZQNullPost>(At("/lite/next"))), ZQNetworkOpSuccess);
  const std::vector<ServicesServer::Request> received = Received();
  ASSERT_EQ(received.size(), 2u);
  // The login request itself had nothing to send yet, so the cookies in the second request came
  // from the first answer.
  EXPECT_EQ(received[0].Header("Cookie"), nullptr);
  ASSERT_TRUE(received[1].Header("Cookie"));
  // "Elsewhere" is stored but not sent, since its path /other does not match /lite/next.
  EXPECT_EQ(*received[1].Header("Cookie"),
            "JSESSIONID=s1; REMEMBER_ME=r1; SPRING_SECURITY_REMEMBER_ME_COOKIE=x1");
  std::vector<std::string> forUrl;
  for (const HttpCookie& cookie : GetSharedCookieStorage().CookiesForURL(*At("/lite/z")))
    forUrl.push_back(cookie.name + "@" + cookie.domain);
  // A cookie without a Domain attribute keeps the bare host name. One with the attribute is stored
  // with a leading dot, whether the server wrote the dot or not.
  EXPECT_EQ(forUrl, (std::vector<std::string>{"JSESSIONID@localhost", "REMEMBER_ME@.localhost",
                                              "SPRING_SECURITY_REMEMBER_ME_COOKIE@.localhost"}));
  // A restart keeps the two with an expiry; the identity change deletes the sign-in cookies of
  // the service host, leading dot or not.
  CookieStorage restarted;
  restarted.SetFilePath(file);
  EXPECT_EQ(restarted.GetCookies().size(), 2u);
  ZQPrivateSession::sharedInstance()->clearDataForUniqueIDChangeAndClearCloudStores(true);
  std::vector<std::string> left;
  for (const HttpCookie& cookie : GetSharedCookieStorage().GetCookies())
    left.push_back(cookie.name);
  // "Elsewhere" belongs to the same host, so the deletion goes by cookie name as well as by host.
  EXPECT_EQ(left, std::vector<std::string>{"Elsewhere"});
}

// The service redirects from HTTPS to plain HTTP on the same host: the plain request carries
// none of the stored cookies (nor the session's headers), though the cookie is not Secure.
TEST_F(TransportTest, APlainHttpRequestAfterARedirectCarriesNoCookie) {
  // The raw string is closed and opened again around the address, because the plain server's URL
  // is known only at run time.
  s_Server->SetScenarios(
      R"({"/lite/login": {"status": 200, "set_cookie": ["JSESSIONID=s1; Path=/"]},
      "/lite/to-plain": {"status": 302, "headers": {"Location": ")" +
      s_Server->PlainUrl("/lite/plain") + R"("}},
      "/lite/plain": {"status": 200, "body": "plain", "unsigned": true}})");
  EXPECT_EQ(Get(std::make_shared<ZQNullPost>(At("/lite/login"))), ZQNetworkOpSuccess);
  Recorder recorder;
  // The status is "redirected" even though the plain page answered 200, and the recorder still
  // gets that page's address.
  EXPECT_EQ(Get(std::make_shared<ZQNullPost>(At("/lite/to-plain")), &recorder),
            ZQNetworkOpRedirected);
  EXPECT_EQ(recorder.finalUrl, s_Server->PlainUrl("/lite/plain"));
  const std::vector<ServicesServer::Request> https = Received();
  // The plain request is listed separately, so only the login and the redirecting request appear
  // here.
  ASSERT_EQ(https.size(), 2u);
  ASSERT_TRUE(https[1].Header("Cookie"));  // HTTPS to the service still carries it
  EXPECT_EQ(*https[1].Header("Cookie"), "JSESSIONID=s1");
  const std::vector<ServicesServer::Request> plain = ReceivedOn("plain");
  ASSERT_EQ(plain.size(), 1u);
  std::vector<std::string> names;
  // All header names are compared, not just the absence of a cookie, so a new header on plain
  // requests fails this test until it is allowed here.
  for (const auto& header : plain[0].headers) names.push_back(header.first);
  // What libcurl itself sends, then the two the SDK's plain requests may carry.
  EXPECT_EQ(names, (std::vector<std::string>{"Host", "Accept", "Accept-Encoding", "Content-Type",
                                             "User-Agent"}));
}

// One answer sets 150 cookies of a kilobyte and one over the size limit: the storage keeps the
// newest 50 of the domain, refuses the oversized one, and the next request still goes through.
TEST_F(TransportTest, ManyCookiesKeepTheNewestWithinTheLimitsAndRequestsGoOn) {
  std::string cookies;
  for (int i = 0; i < 150; ++i)
    cookies +=
        "\"c" + std::to_string(i) + "=" + std::string(1000, char('a' + i % 26)) + "; Path=/\", ";
  // The value alone has the maximum size, so the name pushes the cookie over it. Being last, it
  // also ends the list without a trailing comma, which would not be valid JSON.
  cookies += "\"huge=" + std::string(CookieStorage::kMaxCookieBytes, 'h') + "; Path=/\"";
  s_Server->SetScenarios(R"({"/lite/many": {"status": 200, "set_cookie": [)" + cookies + "]}}");
  EXPECT_EQ(Get(std::make_shared<ZQNullPost>(At("/lite/many"))), ZQNetworkOpSuccess);
  EXPECT_EQ(Get(std::make_shared<ZQNullPost>(At("/lite/next"))), ZQNetworkOpSuccess);
  const std::vector<ServicesServer::Request> received = Received();
  ASSERT_EQ(received.size(), 2u);
  ASSERT_TRUE(received[1].Header("Cookie"));
  std::string expected;
  // Of c0 to c149 the first hundred are pushed out and c100 to c149 remain, sent oldest first.
  // Each pair is 1005 bytes, so with the separators the header has 50 × 1005 + 49 × 2 = 50348
  // bytes, and the server has to accept a line that long.
  for (int i = 100; i < 150; ++i)
    expected += (expected.empty() ? "" : "; ") + ("c" + std::to_string(i)) + "=" +
                std::string(1000, char('a' + i % 26));
  EXPECT_EQ(*received[1].Header("Cookie"), expected);
}

// Sign-in forms the test server cannot read are answered 400, not dropped: raw requests over
// TLS, each with the session signature, so the form itself is what is refused.
TEST_F(TransportTest, TheTestServerAnswersUnreadableSignInFormsWith400) {
  const std::string program =
      "import hashlib, socket, ssl\n"
      "sig = hashlib.md5(('" +
      std::string(ServicesServer::kAppId) + ServicesServer::kSecretKey + ServicesServer::kSalt1 +
      ServicesServer::kSalt2 +
      "').lower().encode()).hexdigest()\n"
      "context = ssl.create_default_context(cafile='" +
      s_Server->CertificateFile() +
      "')\n"
      "def post(body, length=None):\n"
      "    s = context.wrap_socket(socket.create_connection(('127.0.0.1', " +
      std::to_string(s_Server->ServicePort()) +
      "), timeout=10), server_hostname='localhost')\n"
      "    head = ('POST /lite/j_spring_security_check HTTP/1.1\\r\\nHost: localhost\\r\\n'\n"
      "            'x-lantrel-secret: ' + sig + '\\r\\nConnection: close\\r\\n'\n"
      "            'Content-Length: ' + (length or str(len(body))) + '\\r\\n\\r\\n')\n"
      "    s.sendall(head.encode() + body)\n"
      "    line = s.makefile('rb').readline().decode().split(' ')\n"
      "    s.close()\n"
      "    return line[1] if len(line) > 1 else 'none'\n"
      "form = b'j_username=a&j_password=b&_spring_security_remember_me=on&remember_seconds='\n"
      "print(' '.join([post(form + b'60'), post(form + b'abc'), post(form + b'9' * 30),\n"
      "                post(b'j_username=\\xff\\xfe&j_password=b'), post(b'a=1', 'abc')]))\n";
  // The first form is the control: with 60 seconds it is accepted, which shows that the signature
  // and the other fields are right. The rest fail on a lifetime that is not a number, one of
  // thirty digits, bytes that are not UTF-8, and a Content-Length that is not a number.
  EXPECT_EQ(RunPython(program), "200 400 400 400 400");
}

TEST_F(TransportTest, ClearingTheDelegateEndsSilently) {
  s_Server->SetScenarios(R"({"/lite/slow": {"status": 200, "delay": 0.5, "body": "late"}})");
  auto data = std::make_shared<ZQNullPost>(At("/lite/slow"));
  Recorder recorder;
  data->initiateGetWithDelegate(&recorder);
  EXPECT_TRUE(data->_networkOpInProgress);
  // A short turn lets the request get under way while the answer is still held back by its delay
  // of half a second.
  loop.RunOnce(0.05);
  // The recorder is a local object, so after this call the transfer must not reach it any more,
  // even if it finishes later.
  data->clearDelegate();
  // 900 milliseconds of real time go well past the server's delay, so a late call would have
  // arrived by the time the list is checked.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(900);
  while (std::chrono::steady_clock::now() < until) loop.RunOnce(0.05);
  EXPECT_TRUE(recorder.statuses.empty());
  EXPECT_TRUE(data->_networkOpInProgress);  // left as it was: the queues clear it
}

}  // namespace
