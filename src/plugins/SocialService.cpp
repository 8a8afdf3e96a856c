/*
 * Serves the C entry points for two social networks, sending real HTTPS requests while a
 * configuration decides how dialogs and sign-in pages end. The Facebook and Twitter entry points
 * journal their call, copy what they need from one shared state under its mutex, and queue any
 * transfer on a single worker thread. The result goes back to the scripts as a named callback,
 * sent from that same thread. Sessions live in the shared state and in JSON files read on first
 * use. Until base addresses are configured, a request ends in its failure callback without
 * touching the network.
 */
#include "plugins/SocialService.h"

#include <curl/curl.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "core/Logging.h"
#include "platform/PlatformServices.h"
#include "platform/linux/AtomicFile.h"
#include "plugins/PluginStandIn.h"

// C linkage gives the function its plain, unmangled name even inside a namespace, and default
// visibility keeps the symbol findable when the library is built with hidden visibility.
#define KORVA_EXPORT extern "C" __attribute__((visibility("default")))

// Configuration (ConfigureSocial), every key optional:
//   {"ca_file": "<PEM file the services' certificates are checked against>",
//    "facebook": {"login": "succeed" | "fail" | "wait", "dialog": "complete" | "not" |
//                 "url:<address>" | "error:<text>", "expiry": <seconds since 1970>,
//                 "graph_base": "https://..."},
//    "twitter": {"login": "succeed" | "fail" | "cancel" | "wait" (the sign-in page),
//                "screen_name": "<who approves the page>", "login_failure": "<text>",
//                "composer": bool, "can_tweet": bool, "rest_base": "https://...",
//                "oauth_base": "https://...", "tamper": bool (the next signed request has one
//                byte changed after signing)}}
// What the services answer comes from the services themselves, reached over HTTPS with libcurl.
// A base address that is not https is refused: the signed requests and the password would
// cross the network in the clear.

namespace socialservice {

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Goes first in each SendPluginAnswer call, as the receiver of the callbacks.
constexpr const char* kManager = "SocialNetworkingManager";
constexpr const char* kNotLoggedIn = "User is not logged in";
constexpr const char* kDialogName = "stream.publish";
constexpr const char* kNoAddress = "The service's address is not set";

// With these defaults a sign-in succeeds and a dialog completes before anything is configured, but
// the empty base makes graph requests fail with kNoAddress.
struct GraphScript {
  std::string login = "succeed", dialog = "complete", base;
  // Copied into the session at sign-in and again by _facebookExtendAccessToken. GraphSignedIn
  // looks at the token alone, so a past expiry does not sign the user out.
  long long expiry = 0;
};

// screenName is sent to the authorize address as the approving user, and loginFailure is the
// callback text when the page is told to fail. tamper is used up by the next Credentials call.
struct StatusScript {
  std::string login = "succeed", screenName = "korva_player";
  std::string loginFailure = "The sign-in page failed";
  bool composer = false, canTweet = false, tamper = false;
  std::string restBase, oauthBase;
};

// The mutex guards every other field. It is not recursive, so code holding it must not call a
// function that locks it again, such as PageLogin or StoreAccessAnswer.
struct SocialState {
  std::mutex mutex;
  GraphScript graph;
  StatusScript status;
  std::string appId, caFile;
  bool graphLoaded = false, statusLoaded = false;
  json graphSession;   // {"token", "expiry"} while signed in, else null
  json statusSession;  // the access answer while signed in, else null
  // Loaded together with statusSession, so StatusSession must run before this is read or assigned.
  json consumer;       // {"key", "secret"}
  bool graphWaiting = false, statusWaiting = false;
  // Numbers both the graph tokens and the nonces. It is not stored, so it starts at 1 again in
  // each process, and ResetSocial leaves it counting.
  long long nextId = 1;
};

// Allocated once and not destroyed at exit, because the detached request thread may still use it
// while static objects are being torn down.
SocialState& State() {
  static SocialState* state = new SocialState;
  return *state;
}

// Set on the worker thread alone. Answer reads it to choose between sending at once and queueing.
thread_local bool t_OnRequestThread = false;

// The requests to the services run in order on one worker thread, as a device's network queue
// does; their answers reach the scripts through the send-message queue.
class RequestQueue {
 public:
  // The first job starts the thread. Testing and setting m_Started under the lock keeps it to one
  // thread, which is what keeps the jobs in order.
  void Add(std::function<void()> job) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!m_Started) {
      std::thread([this] { Run(); }).detach();
      m_Started = true;
    }
    m_Jobs.push_back(std::move(job));
    ++m_Pending;
    m_Wake.notify_one();
  }
  // Counts the running job as well as the waiting ones, so zero means that every job has returned
  // and its callback has been handed over.
  int Pending() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Pending;
  }

 private:
  void Run() {
    t_OnRequestThread = true;
    for (;;) {
      std::function<void()> job;
      {
        // The lock covers only the wait and the removal. The job runs without it, so other threads
        // can add work or read the count during a long transfer.
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Wake.wait(lock, [this] { return !m_Jobs.empty(); });
        job = std::move(m_Jobs.front());
        m_Jobs.pop_front();
      }
      job();
      std::lock_guard<std::mutex> lock(m_Mutex);
      // Lowered after the job returns, not when it is taken from the queue; otherwise the count
      // could read zero while a transfer is still running.
      --m_Pending;
    }
  }
  std::mutex m_Mutex;
  std::condition_variable m_Wake;
  std::deque<std::function<void()>> m_Jobs;
  int m_Pending = 0;
  bool m_Started = false;
};

RequestQueue& Requests() {
  static RequestQueue* queue = new RequestQueue;
  return *queue;
}

// Three separate files, so that signing out can remove one session while the other network's
// session and the consumer key and secret stay.
std::string GraphSessionPath() { return GetUserLibraryFolder() + "/SocialGraphSession.json"; }
std::string StatusSessionPath() { return GetUserLibraryFolder() + "/SocialStatusSession.json"; }
std::string ConsumerPath() { return GetUserLibraryFolder() + "/SocialStatusConsumer.json"; }

// A null pointer becomes the empty text, since std::string must not be built from null.
std::string Text(const char* text) { return text == nullptr ? std::string() : std::string(text); }
// For the journal, where a null argument has to look different from an empty one.
std::string Presence(const char* text) { return text == nullptr ? "null" : std::string(text); }
// What the journal keeps of a secret: that it came, never what it is.
std::string Withheld(const char* text) {
  // The length is kept: a five-byte secret is written as "<withheld, 5 bytes>".
  return text == nullptr ? "null" : "<withheld, " + std::to_string(std::strlen(text)) + " bytes>";
}

// A missing file, text that does not parse and JSON other than an object all give null, which the
// callers read as signed out. The false argument makes the parser return a discarded value instead
// of throwing.
json ReadJsonFile(const std::string& path) {
  std::string bytes;
  if (!ReadStoreFile(path, &bytes)) return nullptr;
  json value = json::parse(bytes, nullptr, false);
  return value.is_object() ? value : json(nullptr);
}

// A session file: written whole and readable by the owner only; removed when value is null.
void KeepFile(const std::string& path, const json& value) {
  if (value.is_null()) {
    // The error code keeps remove from throwing, and removing a file that does not exist is no
    // problem here.
    std::error_code ignored;
    fs::remove(path, ignored);
    return;
  }
  std::string error;
  // A failed write is only logged. The session in memory still holds for this run but will not be
  // found by the next one.
  if (!WriteFileAtomically(path, value.dump(), &error))
    LogError("The social service could not keep its session: " + error);
}

// With the lock held.
json& GraphSession(SocialState& state) {
  // Read once, and the flag is set even when there was no file, so the disk is not asked again on
  // each call. _facebookInit and ResetSocial clear the flag to force a new read.
  if (!state.graphLoaded) {
    state.graphSession = ReadJsonFile(GraphSessionPath());
    state.graphLoaded = true;
  }
  return state.graphSession;
}

// Loads the consumer as well as the session. Callers that only need the consumer still call this
// first, as Credentials and _twitterInit do. Call it with the lock held.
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

// The screen name marks a session as signed in; FinishAccess therefore stores no access answer
// without one.
bool StatusSignedIn(SocialState& state) {
  const json& session = StatusSession(state);
  return session.is_object() && session.value("screen_name", std::string()).size() > 0;
}

// Answers keep the order of the calls: one given on the main thread waits behind the requests
// still under way.
void Answer(const char* method, const std::string& text = std::string()) {
  // On the worker thread the current job already holds its place in the order. Queueing here would
  // put the callback behind jobs added since.
  if (t_OnRequestThread) return SendPluginAnswer(kManager, method, text);
  // Copied into a string because the job runs after this function has returned.
  std::string name = method;
  Requests().Add([name, text] { SendPluginAnswer(kManager, name, text); });
}

// The error code form returns false on a failed lookup instead of throwing, and an empty path is
// turned away before the lookup.
bool IsFile(const std::string& path) {
  std::error_code ignored;
  return !path.empty() && fs::is_regular_file(path, ignored);
}

std::string Upper(std::string text) {
  // toupper is undefined for negative values, which a plain char above 127 can be, hence the cast
  // to unsigned char first.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// --- HTTP over libcurl ---

struct HttpRequest {
  std::string method, url;
  Parameters parameters;  // the query of a GET, the form of any other method
  // Filled in by Sign. Graph requests leave it empty and carry their token as a parameter.
  std::string authorization;
  std::string imagePath;  // set: a multipart body of the parameters and the image
  std::string imagePart, imageName;
};

// An HTTP error such as 404 is still an answer: error stays empty and status is 404. When the
// transfer itself fails, status stays 0.
struct HttpAnswer {
  long status = 0;
  std::string body, error;  // error: the transfer failed (no answer at all)
};

// libcurl may call this several times for one body, so it appends. Returning less than it was
// given would abort the transfer.
size_t Collect(char* bytes, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(bytes, size * count);
  return size * count;
}

// Names and values are encoded with the same PercentEncode the signature uses: {a: "1 2", b: "x"}
// becomes "a=1%202&b=x".
std::string FormText(const Parameters& parameters) {
  std::string text;
  for (const auto& [name, value] : parameters)
    text += (text.empty() ? "" : "&") + PercentEncode(name) + "=" + PercentEncode(value);
  return text;
}

// Blocks until the transfer ends, so it is called from queued jobs and not from an entry point.
// The request and the CA path come as arguments, which lets it run without the state's lock.
HttpAnswer Perform(const HttpRequest& request, const std::string& caFile) {
  static std::once_flag once;
  // libcurl's global setup has to happen once, before the first handle is made.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  HttpAnswer answer;
  CURL* curl = curl_easy_init();
  if (curl == nullptr) return answer.error = "the network is not available", answer;
  const std::string form = FormText(request.parameters);
  std::string url = request.url;
  // A GET carries its parameters in the address, joined with "&" if the address already has a
  // query and with "?" if not.
  if (request.method == "GET" && !form.empty())
    url += (url.find('?') == std::string::npos ? "?" : "&") + form;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  // Keeps libcurl from using signals for its timeouts, which would not suit a process with several
  // threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // Seconds for the whole transfer. With one worker thread, a stalled request holds up everything
  // queued behind it for at most this long.
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
  // Makes libcurl itself refuse other schemes, in addition to the prefix check in ConfigureSocial.
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
  // When no file is configured, libcurl keeps its default set of certificate authorities.
  if (!caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.body);
  curl_slist* headers = nullptr;
  if (!request.authorization.empty())
    headers = curl_slist_append(headers, ("Authorization: " + request.authorization).c_str());
  // A header with nothing after the colon removes one that libcurl would add itself. Without this,
  // larger bodies could wait for a "100 Continue" from the service before being sent.
  headers = curl_slist_append(headers, "Expect:");
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_mime* mime = nullptr;
  // A multipart body makes the request a POST; both callers that pass an image use that method.
  if (!request.imagePath.empty()) {
    mime = curl_mime_init(curl);
    for (const auto& [name, value] : request.parameters) {
      curl_mimepart* part = curl_mime_addpart(mime);
      curl_mime_name(part, name.c_str());
      // The size is given so that a value containing a zero byte is sent whole.
      curl_mime_data(part, value.data(), value.size());
    }
    curl_mimepart* image = curl_mime_addpart(mime);
    curl_mime_name(image, request.imagePart.c_str());
    curl_mime_filedata(image, request.imagePath.c_str());
    // Must follow curl_mime_filedata, which sets the file name from the local path; this replaces
    // it with the name the service should see.
    curl_mime_filename(image, request.imageName.c_str());
    curl_mime_type(image, "image/png");
    curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime);
  } else if (request.method != "GET") {
    // libcurl keeps its own copy of the form, and setting it also turns the request into a
    // form-encoded POST.
    curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, form.c_str());
    // For methods such as DELETE or PUT only the method word is replaced; the form is still sent
    // as the body.
    if (request.method != "POST")
      curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
  const CURLcode code = curl_easy_perform(curl);
  // CURLE_OK means an answer arrived, whatever its status. Succeeded judges the status afterwards.
  if (code == CURLE_OK)
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
  else
    answer.error = curl_easy_strerror(code);
  // The transfer reads from the parts and the header list, so they are released only now. Both
  // calls accept null, as when there was no image.
  curl_mime_free(mime);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return answer;
}

// 200 to 299 count as success. A redirect such as 302 does not, and libcurl does not follow it
// unless told to.
bool Succeeded(const HttpAnswer& answer) {
  return answer.error.empty() && answer.status >= 200 && answer.status < 300;
}

// The text of a failure callback: the transfer's error, or the answer's own message.
std::string FailureText(const HttpAnswer& answer) {
  if (!answer.error.empty()) return answer.error;
  const json body = json::parse(answer.body, nullptr, false);
  if (body.is_object()) {
    // Two shapes are understood, {"error": "text"} and {"error": {"message": "text"}}. With any
    // other shape the whole body becomes the failure text.
    auto error = body.find("error");
    if (error != body.end() && error->is_string()) return error->get<std::string>();
    if (error != body.end() && error->is_object() && error->contains("message") &&
        (*error)["message"].is_string())
      return (*error)["message"].get<std::string>();
  }
  return answer.body;
}

// A form-encoded answer (the access answer) as a JSON object of texts.
json FormAnswer(const std::string& body) {
  // "a=1&b=x%20y" becomes {"a": "1", "b": "x y"}. A piece without "=" is skipped, and for a
  // repeated name the last value wins.
  json out = json::object();
  size_t start = 0;
  // For "a=1" the first round ends at 3 and start becomes 4, past the size, which ends the loop. A
  // trailing "&" gives one more round with an empty piece, which is skipped.
  while (start <= body.size()) {
    size_t end = body.find('&', start);
    if (end == std::string::npos) end = body.size();
    const std::string pair = body.substr(start, end - start);
    const size_t equals = pair.find('=');
    if (equals != std::string::npos) {
      int length = 0;
      char* name = curl_easy_unescape(nullptr, pair.c_str(), static_cast<int>(equals), &length);
      // Built with the returned length because a decoded %00 would otherwise cut the text short.
      // The buffer belongs to libcurl and is released with curl_free.
      std::string key(name, static_cast<size_t>(length));
      curl_free(name);
      char* value = curl_easy_unescape(nullptr, pair.c_str() + equals + 1,
                                       static_cast<int>(pair.size() - equals - 1), &length);
      out[key] = std::string(value, static_cast<size_t>(length));
      curl_free(value);
    }
    start = end + 1;
  }
  return out;
}

// --- the graph network ---

std::string EndsWithPath(const std::string& path) {
  // Compares the end of the path, so "me/feed" and "/me/feed" give the same kind. An album path
  // such as "123/photos" matches nothing and yields the empty kind.
  for (const char* known : {"me/friends", "me/feed", "me/photos"}) {
    const size_t n = std::strlen(known);
    if (path.size() >= n && path.compare(path.size() - n, n, known) == 0) return known;
  }
  if (path.size() >= 2 && path.compare(path.size() - 2, 2, "me") == 0) return "me";
  return std::string();
}

// Turns one answer into one callback chosen by kind. "me/photos" has no branch of its own and,
// like the empty kind, ends in the custom request callbacks. Refused requests also come through
// here, on the caller's thread.
void AnswerGraph(const std::string& kind, const HttpAnswer& answer) {
  const bool ok = Succeeded(answer);
  if (kind == "me") {
    const json body = json::parse(answer.body, nullptr, false);
    // A success status is not enough for the user name: without a "name" text in the body the
    // failure callback is sent, with the body as its text.
    if (ok && body.is_object() && body.contains("name") && body["name"].is_string())
      Answer("facebookDidReceiveUsername", body["name"].get<std::string>());
    else
      Answer("facebookUsernameRequestDidFail", ok ? answer.body : FailureText(answer));
  } else if (kind == "me/feed") {
    if (ok)
      Answer("facebookPostSucceeded");
    else
      Answer("facebookPostDidFail", FailureText(answer));
  } else if (kind == "me/friends") {
    if (ok)
      Answer("facebookDidReceiveFriends", answer.body);
    else
      Answer("facebookFriendRequestDidFail", FailureText(answer));
  } else if (ok) {
    Answer("facebookDidReceiveCustomRequest", answer.body);
  } else {
    Answer("facebookCustomRequestDidFail", FailureText(answer));
  }
}

// A string is passed on without JSON quotes, while other values use their JSON form, so 42 becomes
// "42" and true becomes "true".
std::string ParameterText(const json& value) {
  return value.is_string() ? value.get<std::string>() : value.dump();
}

// One graph request of the signed-in session, sent to the service and answered as the path
// asks. imagePath set: the parameters and the image ("source") as a multipart body.
void GraphRequest(const std::string& path, const std::string& method, const json& parameters,
                  const std::string& imagePath = std::string()) {
  SocialState& state = State();
  HttpRequest request;
  std::string token, base, caFile;
  {
    // Copies what the request needs and lets go of the lock before journaling and queueing.
    std::lock_guard<std::mutex> lock(state.mutex);
    if (GraphSignedIn(state)) token = state.graphSession.value("token", "");
    base = state.graph.base;
    caFile = state.caFile;
  }
  // Journaled before the access token joins the parameters, so the token stays out of the journal.
  PluginEntryPointCalled("graphRequest", {method, path, parameters.dump()});
  const std::string kind = EndsWithPath(path);
  // A refusal takes the same route as a failed transfer, so the scripts get the failure callback
  // that belongs to the path. A missing token is reported ahead of a missing address.
  if (token.empty() || base.empty()) {
    HttpAnswer refused;
    refused.error = token.empty() ? "The session is not open" : kNoAddress;
    AnswerGraph(kind, refused);
    return;
  }
  // An empty method means GET. Upper case is needed because Perform compares against "GET"
  // exactly.
  request.method = Upper(method.empty() ? "GET" : method);
  // One leading slash is dropped, so "me" and "/me" lead to the same address.
  request.url = base + "/" + (path.rfind('/', 0) == 0 ? path.substr(1) : path);
  for (const auto& [name, value] : parameters.items())
    request.parameters.emplace_back(name, ParameterText(value));
  request.parameters.emplace_back("access_token", token);
  if (!imagePath.empty()) {
    request.imagePath = imagePath;
    request.imagePart = "source";
    request.imageName = fs::path(imagePath).filename().string();
  }
  // Captured by value, since this function has returned by the time the job runs.
  Requests().Add([request, caFile, kind] { AnswerGraph(kind, Perform(request, caFile)); });
}

// Null text, broken JSON and values other than objects give null; it is up to the caller whether
// that means no options or no call.
json DecodeObject(const char* text) {
  if (text == nullptr) return nullptr;
  json value = json::parse(text, nullptr, false);
  return value.is_object() ? value : json(nullptr);
}

void ShowDialog(const std::string& dialog, json parameters) {
  std::string outcome;
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    // Replaces an api_key the script may have passed. The parameters arrive by value, so the
    // caller's object is unchanged.
    parameters["api_key"] = State().appId;
    outcome = State().graph.dialog;
  }
  PluginEntryPointCalled("dialog", {dialog, parameters.dump()});
  // The dialog is modal: the player is paused while it is shown and resumed before its answer.
  PausePlayerFromNative(true);
  PausePlayerFromNative(false);
  // The prefix is cut off, four characters for "url:" and six for "error:", and the rest is the
  // callback's text. Any outcome not recognised here counts as completed.
  if (outcome.rfind("url:", 0) == 0)
    Answer("facebookDialogDidCompleteWithUrl", outcome.substr(4));
  else if (outcome.rfind("error:", 0) == 0)
    Answer("facebookDialogDidFailWithError", outcome.substr(6));
  else if (outcome == "not")
    Answer("facebookDialogDidNotComplete");
  else
    Answer("facebookDialogDidComplete");
}

// Ends a graph sign-in, either directly from GraphLogin or later through _korvaSocialFinishLogin
// when the mode was "wait".
void FinishGraphLogin(bool succeed) {
  SocialState& state = State();
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    state.graphWaiting = false;
    // The token is made here from the counter, for example "graph-token-1", without asking the
    // service. On failure the session becomes null, and KeepFile then removes the stored one.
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
    // Someone already signed in gets the success callback at once and keeps the same token,
    // whatever mode is configured.
    if (GraphSignedIn(state))
      mode = "signed in";
    else
      mode = state.graph.login;
    // In this mode no callback is sent yet; the flag lets _korvaSocialFinishLogin complete the
    // sign-in later.
    if (mode == "wait") state.graphWaiting = true;
  }
  if (mode == "signed in")
    Answer("facebookLoginSucceeded");
  else if (mode != "wait")
    FinishGraphLogin(mode == "succeed");
}

// --- the status network ---

struct StatusCredentials {
  // A full copy of what signing and sending need, so that a queued job does not depend on the
  // shared state, which may change before it runs.
  std::string consumerKey, consumerSecret, token, tokenSecret, restBase, oauthBase, caFile;
  bool tamper = false;
  long long nonce = 0;
};

// With the lock held.
StatusCredentials Credentials(SocialState& state) {
  StatusCredentials c;
  // Called for its effect: it loads the consumer and the session from their files if that has not
  // happened yet.
  StatusSession(state);
  if (state.consumer.is_object()) {
    c.consumerKey = state.consumer.value("key", "");
    c.consumerSecret = state.consumer.value("secret", "");
  }
  if (state.statusSession.is_object()) {
    c.token = state.statusSession.value("oauth_token", "");
    c.tokenSecret = state.statusSession.value("oauth_token_secret", "");
  }
  c.restBase = state.status.restBase;
  c.oauthBase = state.status.oauthBase;
  c.caFile = state.caFile;
  // Taken and cleared in one step under the lock, so the setting affects one set of credentials
  // and not the ones after it.
  c.tamper = state.status.tamper;
  state.status.tamper = false;
  c.nonce = state.nextId++;
  return c;
}

// Hashes the salt into 32 lower-case hex characters, two for each of the 16 MD5 bytes. The same
// salt gives the same text, so variation has to come from the caller.
std::string Random(long long salt) {
  unsigned char bytes[16];
  if (EVP_Digest(&salt, sizeof salt, bytes, nullptr, EVP_md5(), nullptr) != 1) return "korva";
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) out += {kHex[b >> 4], kHex[b & 15]};
  return out;
}

// Signs the request (its form parameters, unless it is multipart, and the oauth_ ones) with the
// consumer secret and the token secret and puts the signature in its Authorization header.
void Sign(HttpRequest& request, const StatusCredentials& c, const std::string& token,
          const std::string& tokenSecret, const Parameters& extraOAuth = {}) {
  // These parameters go into both the signature and the header. The signature itself joins them
  // last, as it is computed from the others.
  Parameters oauth = {{"oauth_consumer_key", c.consumerKey},
                      {"oauth_nonce", Random(c.nonce ^ static_cast<long long>(std::time(nullptr)))},
                      {"oauth_signature_method", "HMAC-SHA1"},
                      {"oauth_timestamp", std::to_string(std::time(nullptr))},
                      {"oauth_version", "1.0"}};
  // Left out while there is no token yet, as in the password login and the first step of the page
  // login.
  if (!token.empty()) oauth.emplace_back("oauth_token", token);
  oauth.insert(oauth.end(), extraOAuth.begin(), extraOAuth.end());
  // A separate list, because the form parameters are signed too but must not appear in the
  // Authorization header.
  Parameters signedParameters = oauth;
  if (request.imagePath.empty())
    signedParameters.insert(signedParameters.end(), request.parameters.begin(),
                            request.parameters.end());
  // The address is signed without a query. A GET's parameters are signed from the list, and
  // Perform attaches them to the address later.
  const std::string signature =
      Signature(SignatureBaseString(request.method, request.url, signedParameters),
                c.consumerSecret, tokenSecret);
  oauth.emplace_back("oauth_signature", signature);
  std::string header = "OAuth ";
  // Gives the form OAuth name="value", name="value", with both sides percent-encoded.
  for (size_t i = 0; i < oauth.size(); ++i)
    header += (i ? ", " : "") + PercentEncode(oauth[i].first) + "=\"" +
              PercentEncode(oauth[i].second) + "\"";
  request.authorization = header;
  // The stand-in's check that the service refuses what was changed on the way.
  if (c.tamper && !request.parameters.empty() && !request.parameters[0].second.empty())
    request.parameters[0].second.back() ^= 1;
}

void StoreAccessAnswer(const json& access) {
  std::lock_guard<std::mutex> lock(State().mutex);
  // Going through StatusSession marks the file as already read; otherwise a later first read could
  // replace the new session with the old file's content.
  StatusSession(State()) = access;
  KeepFile(StatusSessionPath(), access);
}

// The access answer of a token request, stored; the login's callback.
void FinishAccess(const HttpAnswer& answer) {
  // Shared ending of both kinds of sign-in. An answer that failed gives null here and so falls
  // through to the failure callback.
  const json access = Succeeded(answer) ? FormAnswer(answer.body) : json(nullptr);
  // Both texts are required: the token signs later requests, and the screen name is what
  // StatusSignedIn looks for.
  if (access.is_object() && access.value("oauth_token", "").size() > 0 &&
      access.value("screen_name", "").size() > 0) {
    StoreAccessAnswer(access);
    Answer("twitterLoginSucceeded");
  } else {
    // A success status that lacks those texts still fails the login, with the body as the reason.
    Answer("twitterLoginDidFail", Succeeded(answer) ? answer.body : FailureText(answer));
  }
}

// Trades the user name and password for an access token in a single request. The current session
// stays in place unless the answer brings a new one.
void PasswordLogin(const std::string& user, const std::string& password) {
  StatusCredentials c;
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    c = Credentials(State());
  }
  if (c.oauthBase.empty()) return Answer("twitterLoginDidFail", kNoAddress);
  HttpRequest request;
  request.method = "POST";
  request.url = c.oauthBase + "/oauth/access_token";
  // With tamper set, the first value is the one altered: "client_auth" leaves as "client_auti",
  // while the signature covers the original.
  request.parameters = {
      {"x_auth_mode", "client_auth"}, {"x_auth_password", password}, {"x_auth_username", user}};
  // No token exists yet, so the signing key is the consumer secret followed by "&" and nothing
  // more.
  Sign(request, c, "", "");
  Requests().Add([request, c] { FinishAccess(Perform(request, c.caFile)); });
}

// The sign-in page approved by its user: a request token, the page's approval (the verifier),
// then the access token, as the three steps of OAuth 1.0.
void PageLogin(const std::string& approver) {
  StatusCredentials c;
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    c = Credentials(State());
  }
  if (c.oauthBase.empty()) return Answer("twitterLoginDidFail", kNoAddress);
  // All three steps run inside one job, since each needs the previous answer; other queued
  // requests wait until the sign-in has ended.
  Requests().Add([c, approver] {
    HttpRequest tokenRequest;
    tokenRequest.method = "POST";
    tokenRequest.url = c.oauthBase + "/oauth/request_token";
    // "oob" is OAuth's value for having no callback address, so the verifier is read from the
    // answer to the approval instead.
    Sign(tokenRequest, c, "", "", {{"oauth_callback", "oob"}});
    HttpAnswer answer = Perform(tokenRequest, c.caFile);
    const json requestToken = Succeeded(answer) ? FormAnswer(answer.body) : json(nullptr);
    // Without a request token the sign-in stops, and FinishAccess turns this answer into the
    // failure callback.
    if (!requestToken.is_object() || requestToken.value("oauth_token", "").empty())
      return FinishAccess(answer);
    HttpRequest approval;
    approval.method = "GET";
    approval.url = c.oauthBase + "/oauth/authorize";
    approval.parameters = {{"oauth_token", requestToken.value("oauth_token", "")},
                           {"screen_name", approver}};
    answer = Perform(approval, c.caFile);
    const json verifier = Succeeded(answer) ? FormAnswer(answer.body) : json(nullptr);
    if (!verifier.is_object() || verifier.value("oauth_verifier", "").empty())
      return FinishAccess(answer);
    HttpRequest access;
    access.method = "POST";
    access.url = c.oauthBase + "/oauth/access_token";
    // Signed with the request token's secret. The verifier travels as an oauth_ parameter in the
    // header, so this request has no form parameters.
    Sign(access, c, requestToken.value("oauth_token", ""),
         requestToken.value("oauth_token_secret", ""),
         {{"oauth_verifier", verifier.value("oauth_verifier", "")}});
    FinishAccess(Perform(access, c.caFile));
  });
}

// Ends the page sign-in, either at once from ShowLoginPage or later through
// _korvaSocialFinishLogin. Clearing the flag first makes a second attempt to finish find nothing
// waiting.
void FinishPageLogin(bool succeed) {
  std::string approver, failure;
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().statusWaiting = false;
    approver = State().status.screenName;
    failure = State().status.loginFailure;
  }
  // Runs after the block above has released the lock, because PageLogin takes the same mutex.
  if (succeed)
    PageLogin(approver);
  else
    Answer("twitterLoginDidFail", failure);
}

void ShowLoginPage() {
  std::string mode;
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    mode = State().status.login;
    if (mode == "wait") State().statusWaiting = true;
  }
  if (mode == "wait") return;
  // Cancelling has a fixed text of its own, while "fail" goes on to report the configured
  // loginFailure.
  if (mode == "cancel") return Answer("twitterLoginDidFail", "cancelled");
  FinishPageLogin(mode == "succeed");
}

// A signed request of the signed-in user to the REST base, journaled (never the token, the
// secrets or the signature); the answer goes to done on the request thread. False, answered,
// when nobody is signed in.
bool SignedStatusRequest(const std::string& method, const std::string& path,
                         const Parameters& parameters, const std::string& imagePath,
                         std::function<void(const HttpAnswer&)> done) {
  StatusCredentials c;
  bool signedIn;
  {
    // The check and the copy share one lock, so a sign-out cannot fall between them. When nobody
    // is signed in, tamper is left for a later request.
    std::lock_guard<std::mutex> lock(State().mutex);
    signedIn = StatusSignedIn(State());
    if (signedIn) c = Credentials(State());
  }
  if (!signedIn) {
    // done is not called on this path. Timeline and free-form requests therefore receive this same
    // callback when nobody is signed in.
    Answer("twitterPostDidFail", kNotLoggedIn);
    return false;
  }
  HttpRequest request;
  request.method = method;
  request.url = c.restBase + path;
  request.parameters = parameters;
  if (!imagePath.empty()) {
    request.imagePath = imagePath;
    // The service sees this fixed file name whatever the local file is called.
    request.imagePart = "media[]";
    request.imageName = "screenshot.png";
  }
  std::string names;
  // Only the names reach the journal: a post with one parameter is noted as "status", without its
  // text.
  for (const auto& [name, value] : parameters) names += (names.empty() ? "" : "&") + name;
  std::string note;
  if (!imagePath.empty()) {
    std::error_code ignored;
    note = "multipart: status, media[] screenshot.png " +
           std::to_string(fs::file_size(imagePath, ignored)) + " bytes";
  }
  // Comes before the address check, so a request refused for lack of an address is journaled as
  // well.
  PluginEntryPointCalled("statusRequest", {method, request.url, names, note, "signed"});
  if (c.restBase.empty()) {
    HttpAnswer refused;
    refused.error = kNoAddress;
    // Here done runs on the calling thread, and the Answer inside it queues the callback behind
    // earlier requests.
    done(refused);
    return true;
  }
  // Signing happens now, not in the job, so the timestamp is the time of the call even if the
  // queue is long.
  Sign(request, c, c.token, c.tokenSecret);
  Requests().Add([request, c, done] { done(Perform(request, c.caFile)); });
  return true;
}

void StatusPost(const std::string& status, const std::string& imagePath) {
  SignedStatusRequest(
      "POST", "/statuses/update.json", {{"status", status}}, imagePath,
      [](const HttpAnswer& answer) {
        std::string failure;
        // A post needs more than a good status, as PostAnswerSucceeded also wants an "id". After a
        // transfer error it is not called, which is why the last branch picks answer.error over
        // the empty failure text.
        if (answer.error.empty() && PostAnswerSucceeded(answer.status, answer.body, &failure))
          Answer("twitterPostSucceeded");
        else
          Answer("twitterPostDidFail", answer.error.empty() ? failure : answer.error);
      });
}

std::string Base64(const unsigned char* bytes, size_t length) {
  // Four characters for each group of three bytes, the last one padded: a 20-byte SHA-1 digest
  // gives 4 * (22 / 3) = 28. EVP_EncodeBlock also writes a closing zero, which lands on the
  // string's own terminator.
  std::string out(4 * ((length + 2) / 3), '\0');
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes,
                                      static_cast<int>(length));
  out.resize(written < 0 ? 0 : static_cast<size_t>(written));
  return out;
}

}  // namespace

// Keeps only the characters OAuth calls unreserved and writes every other byte as "%" and two
// upper-case digits, so "a b" becomes "a%20b". The case matters, because the service must arrive
// at the same signature text.
std::string PercentEncode(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Read as unsigned so that bytes above 127 give a valid index after the shift.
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
  // Encoding comes before sorting because OAuth orders the encoded texts. An oauth_signature is
  // dropped, as a signature cannot cover itself.
  Parameters encoded;
  for (const auto& [name, value] : parameters)
    if (name != "oauth_signature") encoded.emplace_back(PercentEncode(name), PercentEncode(value));
  // Pairs compare by name and then by value, which also settles the order of repeated names.
  std::sort(encoded.begin(), encoded.end());
  std::string normalized;
  for (const auto& [name, value] : encoded)
    normalized += (normalized.empty() ? "" : "&") + name + "=" + value;
  std::string upper = method;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The parameters end up encoded twice. For method "get", address "u" and parameters b=2 and a="1
  // 2", normalized is "a=1%202&b=2" and the result is "GET&u&a%3D1%25202%26b%3D2".
  return upper + "&" + PercentEncode(url) + "&" + PercentEncode(normalized);
}

std::string Signature(const std::string& baseString, const std::string& consumerSecret,
                      const std::string& tokenSecret) {
  // The "&" stays even when the token secret is empty, as OAuth requires of the key.
  const std::string key = PercentEncode(consumerSecret) + "&" + PercentEncode(tokenSecret);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()),
           reinterpret_cast<const unsigned char*>(baseString.data()), baseString.size(), digest,
           &length) == nullptr)
    return std::string();
  return Base64(digest, length);
}

// Accepts a post only if the status is 2xx and the body is an object with an "id". failure is
// written only when the result is false, and must not be null.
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
  // Works on copies of the current settings: keys the script leaves out keep their values, and a
  // refused script changes nothing.
  GraphScript graph;
  StatusScript status;
  std::string caFile;
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    graph = State().graph;
    status = State().status;
    caFile = State().caFile;
  }
  // Parsing does not throw here, but get does when a value has the wrong type; the handler turns
  // that into the error text.
  try {
    for (const auto& [network, settings] : script.items()) {
      // Handled before the object check because this top-level key holds a plain text, not a
      // network's settings.
      if (network == "ca_file") {
        caFile = settings.get<std::string>();
        continue;
      }
      if (!settings.is_object()) return *error = network + " is not an object", false;
      for (const auto& [key, value] : settings.items()) {
        if (network == "facebook") {
          if (key == "login")
            graph.login = value.get<std::string>();
          else if (key == "dialog")
            graph.dialog = value.get<std::string>();
          else if (key == "expiry")
            graph.expiry = value.get<long long>();
          else if (key == "graph_base")
            graph.base = value.get<std::string>();
          else
            return *error = "unknown key facebook." + key, false;
        } else if (network == "twitter") {
          if (key == "login")
            status.login = value.get<std::string>();
          else if (key == "screen_name")
            status.screenName = value.get<std::string>();
          else if (key == "login_failure")
            status.loginFailure = value.get<std::string>();
          else if (key == "composer")
            status.composer = value.get<bool>();
          else if (key == "can_tweet")
            status.canTweet = value.get<bool>();
          else if (key == "tamper")
            status.tamper = value.get<bool>();
          else if (key == "rest_base")
            status.restBase = value.get<std::string>();
          else if (key == "oauth_base")
            status.oauthBase = value.get<std::string>();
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
  // One list serves both networks, so "cancel" is accepted for Facebook too, where it ends as a
  // failed sign-in. Dialog outcomes are not checked here.
  for (const std::string* mode : {&graph.login, &status.login})
    if (*mode != "succeed" && *mode != "fail" && *mode != "wait" && *mode != "cancel")
      return *error = "unknown login mode " + *mode, false;
  // An empty address is allowed and means not set. rfind with position 0 tests the prefix only.
  for (const std::string* base : {&graph.base, &status.restBase, &status.oauthBase})
    if (!base->empty() && base->rfind("https://", 0) != 0)
      return *error = "the service address " + *base + " is not an https address", false;
  // Everything has been checked by now, so the three parts are replaced together under one lock.
  std::lock_guard<std::mutex> lock(State().mutex);
  State().graph = graph;
  State().status = status;
  State().caFile = caFile;
  return true;
}

// Restores the default settings and forgets what was loaded. The session files stay, so a stored
// sign-in is read again on next use, and jobs already queued go on with their own copies.
void ResetSocial() {
  std::lock_guard<std::mutex> lock(State().mutex);
  SocialState& state = State();
  state.graph = GraphScript();
  state.status = StatusScript();
  state.caFile.clear();
  state.graphLoaded = state.statusLoaded = false;
  state.graphWaiting = state.statusWaiting = false;
  state.appId.clear();
}

// Callbacks queued by Answer count here too, so the number can exceed the transfers still to be
// made.
int PendingSocialRequests() { return Requests().Pending(); }

bool SystemComposerCanPost() {
  std::lock_guard<std::mutex> lock(State().mutex);
  return State().status.composer && State().status.canTweet;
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

// Null when nobody is signed in, unlike _twitterLoggedInUsername, which returns an empty text in
// that case.
KORVA_EXPORT char* _facebookGetFacebookAccessToken() {
  PluginEntryPointCalled("_facebookGetFacebookAccessToken", {});
  std::string token;
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    if (!GraphSignedIn(State())) return nullptr;
    token = State().graphSession.value("token", "");
  }
  // A malloc copy, with one extra byte for the closing zero, because the local string ends with
  // this function.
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
    // Without a session nothing happens and no callback is sent.
    if (!GraphSignedIn(State())) return;
    expiry = State().graph.expiry;
    // The token stays the same; only the expiry is rewritten, from the configuration and not from
    // the service.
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
  // The permissions are journaled and have no other effect; the sign-in is the same as
  // _facebookLogin's.
  PluginEntryPointCalled("_facebookLoginWithRequestedPermissions", {Presence(permissions)});
  GraphLogin();
}

KORVA_EXPORT void _facebookLogout() {
  PluginEntryPointCalled("_facebookLogout", {});
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    // Assigned through GraphSession so that the load has already happened and cannot bring the old
    // session back.
    GraphSession(State()) = nullptr;
    KeepFile(GraphSessionPath(), nullptr);
  }
  Answer("facebookDidLogout");
}

KORVA_EXPORT void _facebookGetLoggedinUsersName() {
  PluginEntryPointCalled("_facebookGetLoggedinUsersName", {});
  GraphRequest("me", "GET", json::object());
}

KORVA_EXPORT void _facebookPostMessage(const char* message) {
  PluginEntryPointCalled("_facebookPostMessage", {Presence(message)});
  // The JSON library reads a braced list of pairs that start with a text as an object, so this is
  // {"message": ...} and not an array.
  GraphRequest("me/feed", "POST", {{"message", Text(message)}});
}

KORVA_EXPORT void _facebookPostMessageWithLink(const char* message, const char* link,
                                               const char* linkName) {
  PluginEntryPointCalled("_facebookPostMessageWithLink",
                         {Presence(message), Presence(link), Presence(linkName)});
  // Null arguments are sent as empty parameters here, while the dialog with options leaves them
  // out.
  GraphRequest("me/feed", "POST",
               {{"message", Text(message)}, {"link", Text(link)}, {"name", Text(linkName)}});
}

KORVA_EXPORT void _facebookPostMessageWithLinkAndLinkToImage(const char* message, const char* link,
                                                             const char* linkName,
                                                             const char* linkToImage,
                                                             const char* caption) {
  PluginEntryPointCalled("_facebookPostMessageWithLinkAndLinkToImage",
                         {Presence(message), Presence(link), Presence(linkName),
                          Presence(linkToImage), Presence(caption)});
  GraphRequest("me/feed", "POST",
               {{"message", Text(message)},
                {"link", Text(link)},
                {"name", Text(linkName)},
                {"picture", Text(linkToImage)},
                {"caption", Text(caption)}});
}

namespace {

void PostPhoto(const std::string& path, const std::string& caption, const std::string& album) {
  // A missing image is logged and ends the call without a request or a callback.
  if (!IsFile(path)) {
    LogInfo("image does not exist: " + path);
    return;
  }
  // An album "123" gives the path "123/photos".
  GraphRequest(album.empty() ? "me/photos" : album + "/photos", "POST", {{"message", caption}},
               path);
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
  GraphRequest("me/friends", "GET", json::object());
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
  // Null and empty options are left out, so the dialog receives only what the caller filled in.
  for (const auto& [name, value] : options)
    if (value != nullptr && *value != '\0') parameters[name] = value;
  ShowDialog(kDialogName, parameters);
}

KORVA_EXPORT void _facebookShowPostMessageDialogWithCustomOptions(const char* options) {
  PluginEntryPointCalled("_facebookShowPostMessageDialogWithCustomOptions", {Presence(options)});
  json parameters = DecodeObject(options);
  // Options that are not a JSON object mean that no dialog is shown and no callback follows;
  // _facebookShowDialog opens with empty options instead.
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
  // The parameters must be a JSON object, so a call without any has to pass "{}". Null or broken
  // text sends nothing and gives no callback.
  if (decoded.is_object()) GraphRequest(Text(graphPath), Text(httpMethod), decoded);
}

KORVA_EXPORT void _facebookRestRequest(const char* restMethod, const char* httpMethod,
                                       const char* parameters) {
  PluginEntryPointCalled("_facebookRestRequest",
                         {Presence(restMethod), Presence(httpMethod), Presence(parameters)});
  json decoded = DecodeObject(parameters);
  // A REST method is never one of the graph paths with callbacks of their own.
  if (decoded.is_object()) GraphRequest("method/" + Text(restMethod), Text(httpMethod), decoded);
}

KORVA_EXPORT void _twitterInit(const char* consumerKey, const char* consumerSecret) {
  PluginEntryPointCalled("_twitterInit", {Presence(consumerKey), Withheld(consumerSecret)});
  std::lock_guard<std::mutex> lock(State().mutex);
  SocialState& state = State();
  // Has to come before the assignment: a first load afterwards would overwrite the new consumer
  // with the one in the file.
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
    // name stays empty when nobody is signed in, and the caller then receives a copy of the empty
    // text, not null.
    if (StatusSignedIn(State())) name = State().statusSession.value("screen_name", "");
  }
  char* copy = static_cast<char*>(std::malloc(name.size() + 1));
  std::memcpy(copy, name.c_str(), name.size() + 1);
  WatchPluginResult(copy);
  return copy;
}

KORVA_EXPORT void _twitterLogin(const char* username, const char* password) {
  PluginEntryPointCalled("_twitterLogin", {Presence(username), Withheld(password)});
  PasswordLogin(Text(username), Text(password));
}

KORVA_EXPORT void _twitterShowOauthLoginDialog() {
  PluginEntryPointCalled("_twitterShowOauthLoginDialog", {});
  ShowLoginPage();
}

KORVA_EXPORT void _twitterLogout() {
  PluginEntryPointCalled("_twitterLogout", {});
  std::lock_guard<std::mutex> lock(State().mutex);
  // Ends the local session without a request to the service or a callback. The consumer stays, so
  // a new sign-in needs no new _twitterInit.
  StatusSession(State()) = nullptr;
  KeepFile(StatusSessionPath(), nullptr);
}

KORVA_EXPORT void _twitterPostStatusUpdate(const char* status) {
  PluginEntryPointCalled("_twitterPostStatusUpdate", {Presence(status)});
  StatusPost(Text(status), std::string());
}

KORVA_EXPORT void _twitterPostStatusUpdateWithImage(const char* status, const char* pathToImage) {
  PluginEntryPointCalled("_twitterPostStatusUpdateWithImage",
                         {Presence(status), Presence(pathToImage)});
  const std::string path = Text(pathToImage);
  // Checked before the sign-in state, so a missing image is only logged even when nobody is signed
  // in.
  if (!IsFile(path)) {
    LogInfo("image file does not exist at path: " + path);
    return;
  }
  StatusPost(Text(status), path);
}

KORVA_EXPORT void _twitterGetHomeTimeline() {
  PluginEntryPointCalled("_twitterGetHomeTimeline", {});
  SignedStatusRequest("GET", "/statuses/home_timeline.json", {}, "", [](const HttpAnswer& answer) {
    if (Succeeded(answer))
      Answer("twitterHomeTimelineDidFinish", answer.body);
    else
      Answer("twitterHomeTimelineDidFail", FailureText(answer));
  });
}

KORVA_EXPORT void _twitterPerformRequest(const char* methodType, const char* path,
                                         const char* parameters) {
  PluginEntryPointCalled("_twitterPerformRequest",
                         {Presence(methodType), Presence(path), Presence(parameters)});
  Parameters request;
  const json decoded = DecodeObject(parameters);
  // Unlike in _facebookGraphRequest, null or unreadable parameters count as none, and the request
  // is still made.
  if (decoded.is_object())
    for (const auto& [name, value] : decoded.items())
      request.emplace_back(name, ParameterText(value));
  // The path is appended to the REST base as it stands, so it has to bring its own leading slash.
  SignedStatusRequest(Upper(Text(methodType)), Text(path), request, "",
                      [](const HttpAnswer& answer) {
                        if (Succeeded(answer))
                          Answer("twitterRequestDidFinish", answer.body);
                        else
                          Answer("twitterRequestDidFail", FailureText(answer));
                      });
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
  // Returns without a callback, so scripts that need to know ask _twitterCanUserTweet first.
  if (!canTweet) return;
  // Journals what the composer would show. No status request is made from here, and a path that is
  // not a file counts as no image.
  PluginEntryPointCalled(
      "tweetComposer", {Text(message), IsFile(Text(pathToImage)) ? "image attached" : "no image"});
  PausePlayerFromNative(true);  // the system composer is modal; it closes without an answer
  PausePlayerFromNative(false);
}

KORVA_EXPORT int _korvaSocialConfigure(const char* script) {
  std::string why;
  // Null becomes the empty text, which does not parse as JSON and is refused like any other
  // invalid script.
  if (ConfigureSocial(script == nullptr ? "" : script, &why)) return 1;
  LogError("Social stand-in configuration refused: " + why);
  return 0;
}

KORVA_EXPORT void _korvaSocialReset() { ResetSocial(); }

KORVA_EXPORT int _korvaSocialPendingRequests() { return PendingSocialRequests(); }

KORVA_EXPORT int _korvaSocialFinishLogin(const char* network, int succeed) {
  const std::string name = Text(network);
  bool waiting;
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    // Any name other than "facebook" reads the other network's flag here; the test below then
    // turns unknown names away.
    waiting = name == "facebook" ? State().graphWaiting : State().statusWaiting;
  }
  // Returns 0 when no sign-in of that network was waiting, so a second call for the same one
  // changes nothing.
  if (!waiting || (name != "facebook" && name != "twitter")) return 0;
  if (name == "facebook")
    FinishGraphLogin(succeed != 0);
  else
    FinishPageLogin(succeed != 0);
  return 1;
}

}  // namespace socialservice
