#include "plugins/SocialService.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>

#include "core/Logging.h"
#include "platform/PlatformServices.h"
#include "platform/linux/AtomicFile.h"
#include "plugins/PluginStandIn.h"

#define KORVA_EXPORT extern "C" __attribute__((visibility("default")))

// Configuration (ConfigureSocial), every key optional:
//   {"facebook": {"login": "succeed" | "fail" | "wait", "name": "...", "friends": "<answer>",
//                 "custom": "<answer>", "request_error": "<error>" (every request fails),
//                 "dialog": "complete" | "not" | "url:<address>" | "error:<text>",
//                 "expiry": <seconds since 1970>},
//    "twitter": {"login": "succeed" | "fail" | "cancel" | "wait", "screen_name": "...",
//                "login_failure": "<answer>", "post_status": <HTTP status>,
//                "post_body": "<answer>", "timeline": "<answer>", "request": "<answer>",
//                "request_error": "<error>", "composer": bool, "can_tweet": bool,
//                "rest_base": "https://..."}}
// A plain-http REST base is refused: the signed requests and the password would cross the
// network in the clear.

namespace socialservice {

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

constexpr const char* kManager = "SocialNetworkingManager";
constexpr const char* kNotLoggedIn = "User is not logged in";
constexpr const char* kDialogName = "stream.publish";

struct GraphScript {
  std::string login = "succeed", name = "Korva Player", friends = "{\"data\":[]}", custom = "{}";
  std::string requestError, dialog = "complete";
  long long expiry = 0;
};

struct StatusScript {
  std::string login = "succeed", screenName = "korva_player";
  std::string loginFailure = "Invalid user name or password";
  long postStatus = 200;
  bool postBodySet = false;  // else the service answers with the post it made
  std::string postBody, timeline = "[]", request = "{}", requestError;
  bool composer = false, canTweet = false;
  std::string restBase = "https://127.0.0.1/1.1";
};

struct SocialState {
  std::mutex mutex;
  GraphScript graph;
  StatusScript status;
  std::string appId;
  bool graphLoaded = false, statusLoaded = false;
  json graphSession;   // {"token", "expiry"} while signed in, else null
  json statusSession;  // the access answer while signed in, else null
  json consumer;       // {"key", "secret"}
  bool graphWaiting = false, statusWaiting = false;
  std::string statusWaitingUser;
  long long nextId = 1;
};

SocialState& State() {
  static SocialState* state = new SocialState;
  return *state;
}

std::string GraphSessionPath() { return GetUserLibraryFolder() + "/SocialGraphSession.json"; }
std::string StatusSessionPath() { return GetUserLibraryFolder() + "/SocialStatusSession.json"; }
std::string ConsumerPath() { return GetUserLibraryFolder() + "/SocialStatusConsumer.json"; }

std::string Text(const char* text) { return text == nullptr ? std::string() : std::string(text); }
std::string Presence(const char* text) { return text == nullptr ? "null" : std::string(text); }
// What the journal keeps of a secret: that it came, never what it is.
std::string Withheld(const char* text) {
  return text == nullptr ? "null" : "<withheld, " + std::to_string(std::strlen(text)) + " bytes>";
}

json ReadJsonFile(const std::string& path) {
  std::string bytes;
  if (!ReadWholeFile(path, &bytes)) return nullptr;
  json value = json::parse(bytes, nullptr, false);
  return value.is_object() ? value : json(nullptr);
}

// A session file: written whole and readable by the owner only; removed when value is null.
void KeepFile(const std::string& path, const json& value) {
  if (value.is_null()) {
    std::error_code ignored;
    fs::remove(path, ignored);
    return;
  }
  std::string error;
  if (!WriteFileAtomically(path, value.dump(), &error))
    LogError("The social service could not keep its session: " + error);
}

// With the lock held.
json& GraphSession(SocialState& state) {
  if (!state.graphLoaded) {
    state.graphSession = ReadJsonFile(GraphSessionPath());
    state.graphLoaded = true;
  }
  return state.graphSession;
}

json& StatusSession(SocialState& state) {
  if (!state.statusLoaded) {
    state.statusSession = ReadJsonFile(StatusSessionPath());
    state.consumer = ReadJsonFile(ConsumerPath());
    state.statusLoaded = true;
  }
  return state.statusSession;
}

bool GraphSignedIn(SocialState& state) {
  const json& session = GraphSession(state);
  return session.is_object() && session.value("token", std::string()).size() > 0;
}

bool StatusSignedIn(SocialState& state) {
  const json& session = StatusSession(state);
  return session.is_object() && session.value("screen_name", std::string()).size() > 0;
}

void Answer(const char* method, const std::string& text = std::string()) {
  SendPluginAnswer(kManager, method, text);
}

bool IsFile(const std::string& path) {
  std::error_code ignored;
  return !path.empty() && fs::is_regular_file(path, ignored);
}

std::string EndsWithPath(const std::string& path) {
  for (const char* known : {"me/friends", "me/feed", "me/photos"}) {
    const size_t n = std::strlen(known);
    if (path.size() >= n && path.compare(path.size() - n, n, known) == 0) return known;
  }
  if (path.size() >= 2 && path.compare(path.size() - 2, 2, "me") == 0) return "me";
  return std::string();
}

// One graph request of the signed-in session, answered as the path asks.
void GraphAnswer(const std::string& path, const std::string& method, const json& parameters) {
  SocialState& state = State();
  std::string error, name, friends, custom;
  bool signedIn;
  long long id;
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    signedIn = GraphSignedIn(state);
    error = state.graph.requestError;
    name = state.graph.name;
    friends = state.graph.friends;
    custom = state.graph.custom;
    id = state.nextId++;
  }
  if (!signedIn && error.empty()) error = "The session is not open";
  PluginEntryPointCalled("graphRequest", {method, path, parameters.dump()});
  const std::string kind = EndsWithPath(path);
  if (kind == "me") {
    if (error.empty())
      Answer("facebookDidReceiveUsername", name);
    else
      Answer("facebookUsernameRequestDidFail", error);
  } else if (kind == "me/feed") {
    if (error.empty())
      Answer("facebookPostSucceeded");
    else
      Answer("facebookPostDidFail", error);
  } else if (kind == "me/friends") {
    if (error.empty())
      Answer("facebookDidReceiveFriends", friends);
    else
      Answer("facebookFriendRequestDidFail", error);
  } else if (error.empty()) {
    Answer("facebookDidReceiveCustomRequest",
           kind == "me/photos" ? json{{"id", std::to_string(id)}}.dump() : custom);
  } else {
    Answer("facebookCustomRequestDidFail", error);
  }
}

json DecodeObject(const char* text) {
  if (text == nullptr) return nullptr;
  json value = json::parse(text, nullptr, false);
  return value.is_object() ? value : json(nullptr);
}

void ShowDialog(const std::string& dialog, json parameters) {
  std::string outcome;
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    parameters["api_key"] = State().appId;
    outcome = State().graph.dialog;
  }
  PluginEntryPointCalled("dialog", {dialog, parameters.dump()});
  if (outcome.rfind("url:", 0) == 0)
    Answer("facebookDialogDidCompleteWithUrl", outcome.substr(4));
  else if (outcome.rfind("error:", 0) == 0)
    Answer("facebookDialogDidFailWithError", outcome.substr(6));
  else if (outcome == "not")
    Answer("facebookDialogDidNotComplete");
  else
    Answer("facebookDialogDidComplete");
}

void FinishGraphLogin(bool succeed) {
  SocialState& state = State();
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    state.graphWaiting = false;
    GraphSession(state) = succeed ? json{{"token", "graph-token-" + std::to_string(state.nextId++)},
                                         {"expiry", state.graph.expiry}}
                                  : json(nullptr);
    KeepFile(GraphSessionPath(), state.graphSession);
  }
  if (succeed)
    Answer("facebookLoginSucceeded");
  else
    Answer("facebookLoginDidFail");
}

void GraphLogin() {
  SocialState& state = State();
  std::string mode;
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    if (GraphSignedIn(state))
      mode = "signed in";
    else
      mode = state.graph.login;
    if (mode == "wait") state.graphWaiting = true;
  }
  if (mode == "signed in")
    Answer("facebookLoginSucceeded");
  else if (mode != "wait")
    FinishGraphLogin(mode == "succeed");
}

void FinishStatusLogin(bool succeed, const std::string& user) {
  SocialState& state = State();
  std::string failure;
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    state.statusWaiting = false;
    if (succeed) {
      const long long id = state.nextId++;
      StatusSession(state) = json{{"oauth_token", "status-token-" + std::to_string(id)},
                                  {"oauth_token_secret", "status-secret-" + std::to_string(id)},
                                  {"screen_name", user.empty() ? state.status.screenName : user},
                                  {"user_id", std::to_string(id)}};
      KeepFile(StatusSessionPath(), state.statusSession);
    }
    failure = state.status.loginFailure;
  }
  if (succeed)
    Answer("twitterLoginSucceeded");
  else
    Answer("twitterLoginDidFail", failure);
}

void StatusLogin(const std::string& user, bool page) {
  SocialState& state = State();
  std::string mode;
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    mode = state.status.login;
    if (mode == "wait") {
      state.statusWaiting = true;
      state.statusWaitingUser = user;
    }
  }
  if (mode == "wait") return;
  if (mode == "cancel" && page) {
    Answer("twitterLoginDidFail", "cancelled");
    return;
  }
  FinishStatusLogin(mode == "succeed", user);
}

// Signs a status request with the consumer credentials and the session's token and journals what
// goes out (never the token, the secrets or the signature). False, answered, when nobody is
// signed in.
bool SignedStatusRequest(const std::string& method, const std::string& path,
                         const Parameters& parameters, const std::string& journalNote) {
  SocialState& state = State();
  std::string consumerKey, consumerSecret, token, tokenSecret, base;
  long long nonce;
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!StatusSignedIn(state)) {
      nonce = -1;
    } else {
      consumerKey = state.consumer.is_object() ? state.consumer.value("key", "") : "";
      consumerSecret = state.consumer.is_object() ? state.consumer.value("secret", "") : "";
      token = state.statusSession.value("oauth_token", "");
      tokenSecret = state.statusSession.value("oauth_token_secret", "");
      base = state.status.restBase;
      nonce = state.nextId++;
    }
  }
  if (nonce < 0) {
    Answer("twitterPostDidFail", kNotLoggedIn);
    return false;
  }
  const std::string url = base + path;
  Parameters signedParameters = parameters;
  signedParameters.insert(signedParameters.end(), {{"oauth_consumer_key", consumerKey},
                                                   {"oauth_nonce", "korva" + std::to_string(nonce)},
                                                   {"oauth_signature_method", "HMAC-SHA1"},
                                                   {"oauth_timestamp", std::to_string(nonce)},
                                                   {"oauth_token", token},
                                                   {"oauth_version", "1.0"}});
  const std::string signature =
      Signature(SignatureBaseString(method, url, signedParameters), consumerSecret, tokenSecret);
  std::string names;
  for (const auto& [name, value] : parameters) names += (names.empty() ? "" : "&") + name;
  PluginEntryPointCalled("statusRequest", {method, url, names, journalNote,
                                           signature.empty() ? "unsigned" : "signed"});
  return true;
}

void StatusPost(const std::string& status, const std::string& note) {
  if (!SignedStatusRequest("POST", "/statuses/update.json", {{"status", status}}, note)) return;
  long code;
  std::string body;
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    code = State().status.postStatus;
    body = State().status.postBodySet ? State().status.postBody
                                      : json{{"id", State().nextId++}, {"text", status}}.dump();
  }
  std::string failure;
  if (PostAnswerSucceeded(code, body, &failure))
    Answer("twitterPostSucceeded");
  else
    Answer("twitterPostDidFail", failure);
}

std::string Base64(const unsigned char* bytes, size_t length) {
  std::string out(4 * ((length + 2) / 3), '\0');
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes,
                                      static_cast<int>(length));
  out.resize(written < 0 ? 0 : static_cast<size_t>(written));
  return out;
}

}  // namespace

std::string PercentEncode(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string SignatureBaseString(const std::string& method, const std::string& url,
                                const Parameters& parameters) {
  Parameters encoded;
  for (const auto& [name, value] : parameters)
    if (name != "oauth_signature") encoded.emplace_back(PercentEncode(name), PercentEncode(value));
  std::sort(encoded.begin(), encoded.end());
  std::string normalized;
  for (const auto& [name, value] : encoded)
    normalized += (normalized.empty() ? "" : "&") + name + "=" + value;
  std::string upper = method;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper + "&" + PercentEncode(url) + "&" + PercentEncode(normalized);
}

std::string Signature(const std::string& baseString, const std::string& consumerSecret,
                      const std::string& tokenSecret) {
  const std::string key = PercentEncode(consumerSecret) + "&" + PercentEncode(tokenSecret);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()),
           reinterpret_cast<const unsigned char*>(baseString.data()), baseString.size(), digest,
           &length) == nullptr)
    return std::string();
  return Base64(digest, length);
}

bool PostAnswerSucceeded(long status, const std::string& body, std::string* failure) {
  const json answer = json::parse(body, nullptr, false);
  if (status >= 200 && status < 300 && answer.is_object() && answer.contains("id")) return true;
  if (answer.is_object()) {
    auto error = answer.find("error");
    if (error != answer.end() && error->is_string()) {
      *failure = error->get<std::string>();
      return false;
    }
  }
  *failure = body;
  return false;
}

bool ConfigureSocial(const std::string& text, std::string* error) {
  const json script = json::parse(text, nullptr, false);
  if (!script.is_object()) return *error = "not a JSON object", false;
  GraphScript graph;
  StatusScript status;
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    graph = State().graph;
    status = State().status;
  }
  try {
    for (const auto& [network, settings] : script.items()) {
      if (!settings.is_object()) return *error = network + " is not an object", false;
      for (const auto& [key, value] : settings.items()) {
        if (network == "facebook") {
          if (key == "login")
            graph.login = value.get<std::string>();
          else if (key == "name")
            graph.name = value.get<std::string>();
          else if (key == "friends")
            graph.friends = value.get<std::string>();
          else if (key == "custom")
            graph.custom = value.get<std::string>();
          else if (key == "request_error")
            graph.requestError = value.get<std::string>();
          else if (key == "dialog")
            graph.dialog = value.get<std::string>();
          else if (key == "expiry")
            graph.expiry = value.get<long long>();
          else
            return *error = "unknown key facebook." + key, false;
        } else if (network == "twitter") {
          if (key == "login")
            status.login = value.get<std::string>();
          else if (key == "screen_name")
            status.screenName = value.get<std::string>();
          else if (key == "login_failure")
            status.loginFailure = value.get<std::string>();
          else if (key == "post_status")
            status.postStatus = value.get<long>();
          else if (key == "post_body") {
            status.postBody = value.get<std::string>();
            status.postBodySet = true;
          } else if (key == "timeline")
            status.timeline = value.get<std::string>();
          else if (key == "request")
            status.request = value.get<std::string>();
          else if (key == "request_error")
            status.requestError = value.get<std::string>();
          else if (key == "composer")
            status.composer = value.get<bool>();
          else if (key == "can_tweet")
            status.canTweet = value.get<bool>();
          else if (key == "rest_base")
            status.restBase = value.get<std::string>();
          else
            return *error = "unknown key twitter." + key, false;
        } else {
          return *error = "unknown network " + network, false;
        }
      }
    }
  } catch (const json::exception& e) {
    return *error = e.what(), false;
  }
  for (const std::string* mode : {&graph.login, &status.login})
    if (*mode != "succeed" && *mode != "fail" && *mode != "wait" && *mode != "cancel")
      return *error = "unknown login mode " + *mode, false;
  if (status.restBase.rfind("https://", 0) != 0)
    return *error = "the REST base " + status.restBase + " is not an https address", false;
  std::lock_guard<std::mutex> lock(State().mutex);
  State().graph = graph;
  State().status = status;
  return true;
}

void ResetSocial() {
  std::lock_guard<std::mutex> lock(State().mutex);
  SocialState& state = State();
  state.graph = GraphScript();
  state.status = StatusScript();
  state.graphLoaded = state.statusLoaded = false;
  state.graphWaiting = state.statusWaiting = false;
  state.appId.clear();
}

// The entry points (C names, so the namespace does not change them).

KORVA_EXPORT void _facebookInit(const char* appId) {
  PluginEntryPointCalled("_facebookInit", {Presence(appId)});
  std::lock_guard<std::mutex> lock(State().mutex);
  State().appId = Text(appId);
  State().graphLoaded = false;  // a session kept by an earlier run is restored
}

KORVA_EXPORT int _facebookIsLoggedIn() {
  PluginEntryPointCalled("_facebookIsLoggedIn", {});
  std::lock_guard<std::mutex> lock(State().mutex);
  return GraphSignedIn(State()) ? 1 : 0;
}

KORVA_EXPORT char* _facebookGetFacebookAccessToken() {
  PluginEntryPointCalled("_facebookGetFacebookAccessToken", {});
  std::string token;
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    if (!GraphSignedIn(State())) return nullptr;
    token = State().graphSession.value("token", "");
  }
  char* copy = static_cast<char*>(std::malloc(token.size() + 1));
  std::memcpy(copy, token.c_str(), token.size() + 1);
  WatchPluginResult(copy);
  return copy;
}

KORVA_EXPORT void _facebookExtendAccessToken() {
  PluginEntryPointCalled("_facebookExtendAccessToken", {});
  long long expiry;
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    if (!GraphSignedIn(State())) return;
    expiry = State().graph.expiry;
    State().graphSession["expiry"] = expiry;
    KeepFile(GraphSessionPath(), State().graphSession);
  }
  Answer("facebookDidExtendToken", std::to_string(expiry));
}

KORVA_EXPORT void _facebookLogin() {
  PluginEntryPointCalled("_facebookLogin", {"publish_stream"});
  GraphLogin();
}

KORVA_EXPORT void _facebookLoginWithRequestedPermissions(const char* permissions) {
  PluginEntryPointCalled("_facebookLoginWithRequestedPermissions", {Presence(permissions)});
  GraphLogin();
}

KORVA_EXPORT void _facebookLogout() {
  PluginEntryPointCalled("_facebookLogout", {});
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    GraphSession(State()) = nullptr;
    KeepFile(GraphSessionPath(), nullptr);
  }
  Answer("facebookDidLogout");
}

KORVA_EXPORT void _facebookGetLoggedinUsersName() {
  PluginEntryPointCalled("_facebookGetLoggedinUsersName", {});
  GraphAnswer("me", "GET", json::object());
}

KORVA_EXPORT void _facebookPostMessage(const char* message) {
  PluginEntryPointCalled("_facebookPostMessage", {Presence(message)});
  GraphAnswer("me/feed", "POST", {{"message", Text(message)}});
}

KORVA_EXPORT void _facebookPostMessageWithLink(const char* message, const char* link,
                                               const char* linkName) {
  PluginEntryPointCalled("_facebookPostMessageWithLink",
                         {Presence(message), Presence(link), Presence(linkName)});
  GraphAnswer("me/feed", "POST",
              {{"message", Text(message)}, {"link", Text(link)}, {"name", Text(linkName)}});
}

KORVA_EXPORT void _facebookPostMessageWithLinkAndLinkToImage(const char* message, const char* link,
                                                             const char* linkName,
                                                             const char* linkToImage,
                                                             const char* caption) {
  PluginEntryPointCalled("_facebookPostMessageWithLinkAndLinkToImage",
                         {Presence(message), Presence(link), Presence(linkName),
                          Presence(linkToImage), Presence(caption)});
  GraphAnswer("me/feed", "POST",
              {{"message", Text(message)},
               {"link", Text(link)},
               {"name", Text(linkName)},
               {"picture", Text(linkToImage)},
               {"caption", Text(caption)}});
}

namespace {

void PostPhoto(const std::string& path, const std::string& caption, const std::string& album) {
  if (!IsFile(path)) {
    LogInfo("image does not exist: " + path);
    return;
  }
  std::error_code ignored;
  const auto size = fs::file_size(path, ignored);
  GraphAnswer(album.empty() ? "me/photos" : album + "/photos", "POST",
              {{"message", caption}, {"picture", std::to_string(size) + " bytes"}});
}

}  // namespace

KORVA_EXPORT void _facebookPostImage(const char* pathToImage, const char* caption) {
  PluginEntryPointCalled("_facebookPostImage", {Presence(pathToImage), Presence(caption)});
  PostPhoto(Text(pathToImage), Text(caption), std::string());
}

KORVA_EXPORT void _facebookPostImageInAlbum(const char* pathToImage, const char* caption,
                                            const char* albumId) {
  PluginEntryPointCalled("_facebookPostImageInAlbum",
                         {Presence(pathToImage), Presence(caption), Presence(albumId)});
  PostPhoto(Text(pathToImage), Text(caption), Text(albumId));
}

KORVA_EXPORT void _facebookGetFriends() {
  PluginEntryPointCalled("_facebookGetFriends", {});
  GraphAnswer("me/friends", "GET", json::object());
}

KORVA_EXPORT void _facebookShowPostMessageDialog() {
  PluginEntryPointCalled("_facebookShowPostMessageDialog", {});
  ShowDialog(kDialogName, json::object());
}

KORVA_EXPORT void _facebookShowPostMessageDialogWithOptions(const char* link, const char* linkName,
                                                            const char* linkToImage,
                                                            const char* caption) {
  PluginEntryPointCalled(
      "_facebookShowPostMessageDialogWithOptions",
      {Presence(link), Presence(linkName), Presence(linkToImage), Presence(caption)});
  json parameters = json::object();
  const std::pair<const char*, const char*> options[] = {
      {"link", link}, {"name", linkName}, {"picture", linkToImage}, {"caption", caption}};
  for (const auto& [name, value] : options)
    if (value != nullptr && *value != '\0') parameters[name] = value;
  ShowDialog(kDialogName, parameters);
}

KORVA_EXPORT void _facebookShowPostMessageDialogWithCustomOptions(const char* options) {
  PluginEntryPointCalled("_facebookShowPostMessageDialogWithCustomOptions", {Presence(options)});
  json parameters = DecodeObject(options);
  if (parameters.is_object()) ShowDialog(kDialogName, parameters);
}

KORVA_EXPORT void _facebookShowDialog(const char* dialogType, const char* options) {
  PluginEntryPointCalled("_facebookShowDialog", {Presence(dialogType), Presence(options)});
  json parameters = DecodeObject(options);
  ShowDialog(Text(dialogType), parameters.is_object() ? parameters : json::object());
}

KORVA_EXPORT void _facebookGraphRequest(const char* graphPath, const char* httpMethod,
                                        const char* parameters) {
  PluginEntryPointCalled("_facebookGraphRequest",
                         {Presence(graphPath), Presence(httpMethod), Presence(parameters)});
  json decoded = DecodeObject(parameters);
  if (decoded.is_object()) GraphAnswer(Text(graphPath), Text(httpMethod), decoded);
}

KORVA_EXPORT void _facebookRestRequest(const char* restMethod, const char* httpMethod,
                                       const char* parameters) {
  PluginEntryPointCalled("_facebookRestRequest",
                         {Presence(restMethod), Presence(httpMethod), Presence(parameters)});
  json decoded = DecodeObject(parameters);
  // A REST method is never one of the graph paths with callbacks of their own.
  if (decoded.is_object()) GraphAnswer("method/" + Text(restMethod), Text(httpMethod), decoded);
}

KORVA_EXPORT void _twitterInit(const char* consumerKey, const char* consumerSecret) {
  PluginEntryPointCalled("_twitterInit", {Presence(consumerKey), Withheld(consumerSecret)});
  std::lock_guard<std::mutex> lock(State().mutex);
  SocialState& state = State();
  StatusSession(state);
  state.consumer = json{{"key", Text(consumerKey)}, {"secret", Text(consumerSecret)}};
  KeepFile(ConsumerPath(), state.consumer);
}

KORVA_EXPORT int _twitterIsLoggedIn() {
  PluginEntryPointCalled("_twitterIsLoggedIn", {});
  std::lock_guard<std::mutex> lock(State().mutex);
  return StatusSignedIn(State()) ? 1 : 0;
}

KORVA_EXPORT char* _twitterLoggedInUsername() {
  PluginEntryPointCalled("_twitterLoggedInUsername", {});
  std::string name;
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    if (StatusSignedIn(State())) name = State().statusSession.value("screen_name", "");
  }
  char* copy = static_cast<char*>(std::malloc(name.size() + 1));
  std::memcpy(copy, name.c_str(), name.size() + 1);
  WatchPluginResult(copy);
  return copy;
}

KORVA_EXPORT void _twitterLogin(const char* username, const char* password) {
  PluginEntryPointCalled("_twitterLogin", {Presence(username), Withheld(password)});
  StatusLogin(Text(username), false);
}

KORVA_EXPORT void _twitterShowOauthLoginDialog() {
  PluginEntryPointCalled("_twitterShowOauthLoginDialog", {});
  StatusLogin(std::string(), true);
}

KORVA_EXPORT void _twitterLogout() {
  PluginEntryPointCalled("_twitterLogout", {});
  std::lock_guard<std::mutex> lock(State().mutex);
  StatusSession(State()) = nullptr;
  KeepFile(StatusSessionPath(), nullptr);
}

KORVA_EXPORT void _twitterPostStatusUpdate(const char* status) {
  PluginEntryPointCalled("_twitterPostStatusUpdate", {Presence(status)});
  StatusPost(Text(status), "form");
}

KORVA_EXPORT void _twitterPostStatusUpdateWithImage(const char* status, const char* pathToImage) {
  PluginEntryPointCalled("_twitterPostStatusUpdateWithImage",
                         {Presence(status), Presence(pathToImage)});
  const std::string path = Text(pathToImage);
  if (!IsFile(path)) {
    LogInfo("image file does not exist at path: " + path);
    return;
  }
  std::error_code ignored;
  StatusPost(Text(status), "multipart: status, media[] screenshot.png " +
                               std::to_string(fs::file_size(path, ignored)) + " bytes");
}

KORVA_EXPORT void _twitterGetHomeTimeline() {
  PluginEntryPointCalled("_twitterGetHomeTimeline", {});
  if (!SignedStatusRequest("GET", "/statuses/home_timeline.json", {}, "")) return;
  std::string timeline, error;
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    timeline = State().status.timeline;
    error = State().status.requestError;
  }
  if (error.empty())
    Answer("twitterHomeTimelineDidFinish", timeline);
  else
    Answer("twitterHomeTimelineDidFail", error);
}

KORVA_EXPORT void _twitterPerformRequest(const char* methodType, const char* path,
                                         const char* parameters) {
  PluginEntryPointCalled("_twitterPerformRequest",
                         {Presence(methodType), Presence(path), Presence(parameters)});
  std::string method = Text(methodType);
  for (char& c : method) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  Parameters request;
  const json decoded = DecodeObject(parameters);
  if (decoded.is_object())
    for (const auto& [name, value] : decoded.items())
      request.emplace_back(name, value.is_string() ? value.get<std::string>() : value.dump());
  if (!SignedStatusRequest(method, Text(path), request, "")) return;
  std::string answer, error;
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    answer = State().status.request;
    error = State().status.requestError;
  }
  if (error.empty())
    Answer("twitterRequestDidFinish", answer);
  else
    Answer("twitterRequestDidFail", error);
}

KORVA_EXPORT int _twitterIsTweetSheetSupported() {
  PluginEntryPointCalled("_twitterIsTweetSheetSupported", {});
  std::lock_guard<std::mutex> lock(State().mutex);
  return State().status.composer ? 1 : 0;
}

KORVA_EXPORT int _twitterCanUserTweet() {
  PluginEntryPointCalled("_twitterCanUserTweet", {});
  std::lock_guard<std::mutex> lock(State().mutex);
  return State().status.composer && State().status.canTweet ? 1 : 0;
}

KORVA_EXPORT void _twitterShowTweetComposer(const char* message, const char* pathToImage) {
  PluginEntryPointCalled("_twitterShowTweetComposer", {Presence(message), Presence(pathToImage)});
  bool canTweet;
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    canTweet = State().status.composer && State().status.canTweet;
  }
  if (!canTweet) return;
  PluginEntryPointCalled(
      "tweetComposer", {Text(message), IsFile(Text(pathToImage)) ? "image attached" : "no image"});
}

KORVA_EXPORT int _korvaSocialConfigure(const char* script) {
  std::string why;
  if (ConfigureSocial(script == nullptr ? "" : script, &why)) return 1;
  LogError("Social stand-in configuration refused: " + why);
  return 0;
}

KORVA_EXPORT void _korvaSocialReset() { ResetSocial(); }

KORVA_EXPORT int _korvaSocialFinishLogin(const char* network, int succeed) {
  const std::string name = Text(network);
  bool waiting;
  std::string user;
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    waiting = name == "facebook" ? State().graphWaiting : State().statusWaiting;
    user = State().statusWaitingUser;
  }
  if (!waiting || (name != "facebook" && name != "twitter")) return 0;
  if (name == "facebook")
    FinishGraphLogin(succeed != 0);
  else
    FinishStatusLogin(succeed != 0, user);
  return 1;
}

}  // namespace socialservice
