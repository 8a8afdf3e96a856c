/*
 * Runs HTTP requests on a RunLoop without blocking it, by letting libcurl's multi interface name
 * the sockets and timeouts it needs. Start checks the request and posts Begin, which may consult
 * the delegate and then starts a transfer. From there socket and timer events enter Drive;
 * libcurl's callbacks only record headers and body in State, and Dispatch passes them to the
 * delegate once libcurl has returned. Finish ends the transfer or follows a redirect with a fresh
 * easy handle on the same multi handle. Cancel may come from inside a delegate call, so the code
 * checks the cancelled flag after such calls before going on.
 */
#include "platform/linux/URLConnection.h"

#include <curl/curl.h>
#include <strings.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/linux/CookieStorage.h"
#include "platform/linux/RunLoop.h"

namespace {

// Sixteen redirects are followed; the seventeenth fails the connection.
constexpr int kMaxRedirects = 16;
std::atomic<bool> g_LoopbackOnly{false};

// An exact comparison, which suffices because URL stores its host in lower case.
bool IsLoopbackHost(const std::string& host) {
  return host == "localhost" || host == "127.0.0.1" || host == "[::1]" || host == "::1";
}

void InitCurlOnce() {
  static std::once_flag once;
  // Global initialization has to be complete before other libcurl calls; call_once makes a second
  // thread wait for it.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Connections, TLS sessions and name lookups are shared by every connection of the process, so
// requests to one server reuse the open connection and its TLS session.
class SharedCurlState {
 public:
  static CURLSH* Get() {
    static SharedCurlState state;
    return state.m_Share;
  }

 private:
  SharedCurlState() {
    m_Share = curl_share_init();
    // Loops on different threads may use the share at the same time, so libcurl needs these
    // callbacks to guard it. Each kind of shared data gets its own mutex.
    curl_share_setopt(m_Share, CURLSHOPT_LOCKFUNC, &Lock);
    curl_share_setopt(m_Share, CURLSHOPT_UNLOCKFUNC, &Unlock);
    curl_share_setopt(m_Share, CURLSHOPT_USERDATA, this);
    curl_share_setopt(m_Share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
    curl_share_setopt(m_Share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    curl_share_setopt(m_Share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  }
  static void Lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
    static_cast<SharedCurlState*>(user)->m_Locks[Slot(data)].lock();
  }
  static void Unlock(CURL*, curl_lock_data data, void* user) {
    static_cast<SharedCurlState*>(user)->m_Locks[Slot(data)].unlock();
  }
  static size_t Slot(curl_lock_data data) {
    // A kind beyond the array uses the first mutex rather than reading past the end.
    return static_cast<size_t>(data) < kSlots ? static_cast<size_t>(data) : 0;
  }
  static constexpr size_t kSlots = CURL_LOCK_DATA_LAST;
  CURLSH* m_Share = nullptr;
  std::mutex m_Locks[kSlots];
};

bool SameName(const std::string& a, const std::string& b) {
  // HTTP header names ignore case. Checking the lengths first keeps a mere prefix from matching.
  return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

// Gives the first match. The pointer leads into the list itself, so it holds only until the
// headers change.
const std::string* FindHeader(const HttpHeaders& headers, const std::string& name) {
  for (const auto& header : headers)
    if (SameName(header.first, name)) return &header.second;
  return nullptr;
}

std::string TrimLine(const char* data, size_t size) {
  while (size > 0 && (data[size - 1] == '\r' || data[size - 1] == '\n')) --size;
  return std::string(data, size);
}

URLError ErrorFor(CURLcode code, bool tooLarge, const char* detail) {
  URLError error;
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
      error.code = URLError::kCannotConnect;
      break;
    case CURLE_OPERATION_TIMEDOUT:
      error.code = URLError::kTimedOut;
      break;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
      error.code = URLError::kSecureConnectionFailed;
      break;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
      error.code = URLError::kNetworkLost;
      break;
    // libcurl reports this when OnBody refuses data, so the flag set there tells an oversized body
    // from other write failures.
    case CURLE_WRITE_ERROR:
      error.code = tooLarge ? URLError::kTooLarge : URLError::kOther;
      break;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_HTTP2:
      error.code = URLError::kBadResponse;
      break;
    default:
      error.code = URLError::kOther;
  }
  // Prefers the size message, then libcurl's detailed text for this transfer, and last the generic
  // text for the code.
  error.description = tooLarge ? "the response body is larger than allowed"
                      : detail != nullptr && detail[0] != '\0' ? detail
                                                               : curl_easy_strerror(code);
  return error;
}

}  // namespace

// Replaces the first header of that name in place, ignoring case, and appends only when there is
// none.
void URLRequest::SetHeader(const std::string& name, const std::string& value) {
  for (auto& header : headers) {
    if (SameName(header.first, name)) {
      header.second = value;
      return;
    }
  }
  headers.emplace_back(name, value);
}

void URLRequest::RemoveHeader(const std::string& name) {
  std::erase_if(headers, [&](const auto& header) { return SameName(header.first, name); });
}

const std::string* URLRequest::Header(const std::string& name) const {
  return FindHeader(headers, name);
}

const std::string* URLResponse::Header(const std::string& name) const {
  return FindHeader(headers, name);
}

struct URLConnection::State {
  // Weak because the connection owns this State: a shared pointer here would form a cycle and
  // neither would ever be freed.
  std::weak_ptr<URLConnection> self;
  RunLoop* loop = nullptr;
  URLConnectionDelegate* delegate = nullptr;
  URLRequest request;
  CURLM* multi = nullptr;
  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  char errorText[CURL_ERROR_SIZE] = {0};
  // The descriptors currently registered with the loop, kept so that Teardown can withdraw them.
  std::vector<int> fds;
  // The loop timer standing for libcurl's timeout, 0 when none is pending.
  uint64_t timer = 0;
  bool cancelled = false;
  bool running = false;
  int redirects = 0;
  // The transfer under way: its response (headers complete when responseReady), the body not yet
  // handed to the delegate, and whether the response is a redirect to follow.
  URLResponse response;
  bool responseReady = false;
  bool responseDelivered = false;
  bool redirect = false;
  std::vector<uint8_t> pendingData;
  size_t bodyBytes = 0;
  bool tooLarge = false;

  ~State() { Teardown(); }

  // Withdraws the timer and descriptors from the loop, then frees the easy handle before the multi
  // handle it is attached to. Fields are reset as they are released, so a second run, such as the
  // destructor after Cancel, finds nothing left to free.
  void Teardown() {
    if (timer != 0 && loop != nullptr) loop->CancelTimer(timer);
    timer = 0;
    for (int fd : fds) loop->RemoveFdSource(fd);
    fds.clear();
    DropEasy();
    if (multi != nullptr) curl_multi_cleanup(multi);
    multi = nullptr;
    running = false;
  }

  void DropEasy() {
    if (easy != nullptr) {
      // An easy handle must leave its multi handle before it is cleaned up. The header list goes
      // last because libcurl uses it without copying it.
      if (multi != nullptr) curl_multi_remove_handle(multi, easy);
      curl_easy_cleanup(easy);
    }
    easy = nullptr;
    if (headerList != nullptr) curl_slist_free_all(headerList);
    headerList = nullptr;
  }

  // Builds a new easy handle from request, for the first transfer and for each redirect alike.
  // Everything recorded about the previous response is cleared first, so the body limit counts
  // from zero again.
  bool BeginTransfer() {
    DropEasy();
    response = URLResponse();
    response.url = request.url;
    responseReady = responseDelivered = redirect = tooLarge = false;
    pendingData.clear();
    bodyBytes = 0;
    easy = curl_easy_init();
    if (easy == nullptr) return false;
    const std::string& url = request.url.absoluteString();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_SHARE, SharedCurlState::Get());
    // Keeps libcurl from using signals for timeouts, which would affect the whole process and its
    // other threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);  // followed here, asking the delegate
    curl_easy_setopt(easy, CURLOPT_PROXY, "");           // never a proxy from the environment
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, request.caFile.c_str());
    // At least 1 ms, because libcurl takes 0 as no limit: 0 seconds become 1 ms, 2.5 seconds
    // become 2500. Each redirect starts with the full time again.
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS,
                     static_cast<long>(std::max(0.001, request.timeoutSeconds) * 1000.0));
    // libcurl also unpacks the body, so OnBody sees and counts the unpacked bytes.
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "gzip");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &State::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &State::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    if (request.method == "GET") {
      curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else {
      if (request.method == "POST") {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
      } else {
        // Replaces only the method word; the body options below still make libcurl send the
        // request as it would a POST.
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
      }
      // The explicit size lets a body contain zero bytes. libcurl does not copy the data, so
      // request.body must stay unchanged while the transfer runs.
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                       static_cast<curl_off_t>(request.body.size()));
      curl_easy_setopt(
          easy, CURLOPT_POSTFIELDS,
          request.body.empty() ? "" : reinterpret_cast<const char*>(request.body.data()));
    }
    bool hasCookie = false;
    for (const auto& [name, value] : request.headers) {
      // A Cookie header set on the request takes precedence: stored cookies are then not added.
      hasCookie |= SameName(name, "Cookie");
      headerList = curl_slist_append(headerList, (name + ": " + value).c_str());
    }
    // Stored cookies travel only over HTTPS: plain HTTP (a redirect to "http://" on the same
    // host, say) carries nothing of the player's sign-in.
    if (!hasCookie && request.url.isHttps()) {
      const std::string cookies = GetSharedCookieStorage().CookieHeaderForURL(request.url);
      if (!cookies.empty())
        headerList = curl_slist_append(headerList, ("Cookie: " + cookies).c_str());
    }
    // A name with nothing after the colon removes a header libcurl would add itself. Here it
    // avoids the wait for a "100 Continue"; below it stops a form content type from being made up
    // for a body whose type was not given.
    headerList = curl_slist_append(headerList, "Expect:");
    if (request.Header("Content-Type") == nullptr && request.method != "GET")
      headerList = curl_slist_append(headerList, "Content-Type:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList);
    return curl_multi_add_handle(multi, easy) == CURLM_OK;
  }

  // Called once for each header line, with an empty line closing the block. Returning any number
  // other than the bytes received would make libcurl abort the transfer.
  static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    State* state = static_cast<State*>(user);
    const size_t bytes = size * count;
    const std::string line = TrimLine(data, bytes);
    if (line.compare(0, 5, "HTTP/") == 0) {
      // A new response begins (after an interim 1xx one as well).
      state->response.headers.clear();
      const size_t blank = line.find(' ');
      // Reads the number after the first blank: "HTTP/1.1 404 Not Found" gives 404.
      state->response.statusCode =
          blank == std::string::npos ? 0 : std::atoi(line.c_str() + blank + 1);
      state->response.isHttp = true;
      return bytes;
    }
    if (!line.empty()) {
      const size_t colon = line.find(':');
      if (colon == std::string::npos) return bytes;
      size_t start = colon + 1;
      while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
      state->response.headers.emplace_back(line.substr(0, colon), line.substr(start));
      return bytes;
    }
    const int status = state->response.statusCode;
    // An interim response is not the answer, so nothing is marked ready until the final block
    // ends.
    if (status >= 100 && status < 200) return bytes;
    std::vector<std::string> setCookies;
    for (const auto& [name, value] : state->response.headers)
      if (SameName(name, "Set-Cookie")) setCookies.push_back(value);
    // Stored before any redirect is followed, so the next request can already send them.
    if (!setCookies.empty())
      GetSharedCookieStorage().SetCookiesFromResponse(setCookies, state->request.url);
    const bool redirectStatus =
        status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    // A redirect status without a Location cannot be followed and reaches the delegate as an
    // ordinary response.
    if (redirectStatus && state->response.Header("Location") != nullptr)
      state->redirect = true;
    else
      state->responseReady = true;
    return bytes;
  }

  static size_t OnBody(char* data, size_t size, size_t count, void* user) {
    State* state = static_cast<State*>(user);
    const size_t bytes = size * count;
    if (state->redirect) return bytes;  // a redirect's own body is not the response's
    // Checked before anything is stored. With a limit of 10 and 8 bytes counted, 2 more are
    // accepted while 3 stop the transfer.
    if (state->bodyBytes + bytes > state->request.maxBodyBytes) {
      state->tooLarge = true;
      return 0;  // stops the transfer
    }
    state->bodyBytes += bytes;
    state->responseReady = true;
    state->pendingData.insert(state->pendingData.end(), data, data + bytes);
    return bytes;
  }

  // libcurl calls this whenever its interest in a socket changes. AddFdSource replaces the earlier
  // registration, so a switch from writing to reading needs no removal first.
  static int OnSocket(CURL*, curl_socket_t fd, int what, void* user, void*) {
    State* state = static_cast<State*>(user);
    if (what == CURL_POLL_REMOVE) {
      state->loop->RemoveFdSource(fd);
      std::erase(state->fds, fd);
      return 0;
    }
    short events = 0;
    if (what & CURL_POLL_IN) events |= 0x001;   // POLLIN
    if (what & CURL_POLL_OUT) events |= 0x004;  // POLLOUT
    // The loop holds this callback, so it must not own the connection; when the connection is
    // gone, the callback does nothing.
    std::weak_ptr<URLConnection> weak = state->self;
    state->loop->AddFdSource(fd, events, [weak, fd](short revents) {
      std::shared_ptr<URLConnection> connection = weak.lock();
      if (!connection || !connection->m_State) return;
      int flags = 0;
      if (revents & 0x001) flags |= CURL_CSELECT_IN;
      if (revents & 0x004) flags |= CURL_CSELECT_OUT;
      if (revents & (0x008 | 0x010)) flags |= CURL_CSELECT_ERR;  // POLLERR, POLLHUP
      connection->m_State->Drive(fd, flags);
    });
    // The same socket may be reported several times but is listed once.
    if (std::find(state->fds.begin(), state->fds.end(), fd) == state->fds.end())
      state->fds.push_back(fd);
    return 0;
  }

  static int OnTimer(CURLM*, long timeoutMs, void* user) {
    State* state = static_cast<State*>(user);
    // libcurl has a single timeout per multi handle, so a new value replaces the old one and a
    // negative value just removes it.
    if (state->timer != 0) state->loop->CancelTimer(state->timer);
    state->timer = 0;
    if (timeoutMs < 0) return 0;
    std::weak_ptr<URLConnection> weak = state->self;
    // Even 0 ms goes through the loop, because libcurl must not be entered again from inside its
    // own callback.
    state->timer = state->loop->PerformAfter(static_cast<double>(timeoutMs) / 1000.0, [weak] {
      std::shared_ptr<URLConnection> connection = weak.lock();
      if (!connection || !connection->m_State) return;
      // Cleared before Drive, since this id has fired and OnTimer may store a new one during the
      // call.
      connection->m_State->timer = 0;
      connection->m_State->Drive(CURL_SOCKET_TIMEOUT, 0);
    });
    return 0;
  }

  // Lets libcurl work on a ready socket (or its timer), then hands what arrived to the delegate.
  void Drive(curl_socket_t fd, int flags) {
    if (multi == nullptr) return;
    std::shared_ptr<URLConnection> keep = self.lock();  // the delegate may drop its reference
    int running = 0;
    curl_multi_socket_action(multi, fd, flags, &running);
    // The delegate is called only here, after libcurl has returned, so it may cancel and free the
    // handles.
    Dispatch();
  }

  void Dispatch() {
    // Either condition means the transfer was torn down and there are no handles left to ask.
    if (cancelled || easy == nullptr) return;
    // The response goes out before the data and the data before the end, even when one Drive
    // brought all three.
    if (responseReady && !responseDelivered) {
      responseDelivered = true;
      delegate->connectionDidReceiveResponse(*self.lock(), response);
      if (cancelled) return;
    }
    if (!pendingData.empty()) {
      std::vector<uint8_t> data;
      // Emptied before the delegate runs, so the same bytes are not handed over twice.
      data.swap(pendingData);
      delegate->connectionDidReceiveData(*self.lock(), data.data(), data.size());
      if (cancelled) return;
    }
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
      if (message->msg != CURLMSG_DONE || message->easy_handle != easy) continue;
      Finish(message->data.result);
      // Finish may have freed the multi handle, so the loop must not read from it again.
      return;
    }
  }

  void Finish(CURLcode result) {
    std::shared_ptr<URLConnection> connection = self.lock();
    if (result == CURLE_OK && redirect) {
      FollowRedirect();
      return;
    }
    if (result == CURLE_OK) {
      // Covers a success that never marked a response ready: the delegate still gets a response
      // before the finish.
      if (!responseDelivered) {
        responseDelivered = true;
        delegate->connectionDidReceiveResponse(*connection, response);
        if (cancelled) return;
      }
      // Released before the last call, so IsRunning is already false when the delegate hears of
      // the end.
      Teardown();
      delegate->connectionDidFinishLoading(*connection);
      return;
    }
    Fail(*connection, ErrorFor(result, tooLarge, errorText));
  }

  // Ends the transfer, then tells the delegate why it failed.
  void Fail(URLConnection& connection, const URLError& error) {
    // By the time the delegate is told, the handles are gone and no socket or timer event can
    // follow.
    Teardown();
    delegate->connectionDidFailWithError(connection, error);
  }

  void Fail(URLConnection& connection, URLError::Code code, const char* description) {
    URLError error;
    error.code = code;
    error.description = description;
    Fail(connection, error);
  }

  // Hands the request to libcurl and lets it take its first step; failure names what was begun.
  void Start(URLConnection& connection, const char* failure) {
    if (!BeginTransfer()) {
      Fail(connection, URLError::kCannotConnect, failure);
      return;
    }
    int running = 0;
    // The timeout marker stands for no particular socket; it makes libcurl begin and announce its
    // sockets and timer through the callbacks.
    curl_multi_socket_action(multi, CURL_SOCKET_TIMEOUT, 0, &running);
    Dispatch();
  }

  void FollowRedirect() {
    std::shared_ptr<URLConnection> connection = self.lock();
    const URLResponse redirectResponse = response;
    const std::optional<URL> target = request.url.Resolve(*response.Header("Location"));
    // A Location that cannot be resolved ends the test before the count is raised. The scheme and
    // loopback rules that Start applies to the first URL are applied to the target here.
    if (!target || ++redirects > kMaxRedirects ||
        (target->scheme() != "http" && target->scheme() != "https") ||
        (g_LoopbackOnly && !IsLoopbackHost(target->host()))) {
      if (redirects > kMaxRedirects)
        Fail(*connection, URLError::kTooManyRedirects, "too many redirects");
      else
        Fail(*connection, URLError::kBadResponse, "unusable redirect");
      return;
    }
    URLRequest next = request;
    next.url = *target;
    const int status = redirectResponse.statusCode;
    // A POST answered with 302 continues as a GET without body or content type, while 307 and 308
    // repeat the method and body.
    if ((status == 301 || status == 302 || status == 303) && request.method != "GET" &&
        request.method != "HEAD") {
      next.method = "GET";
      next.body.clear();
      next.RemoveHeader("Content-Type");
    }
    next.RemoveHeader("Cookie");  // the cookies of the new URL go with it
    std::optional<URLRequest> decided =
        delegate->connectionWillSendRequest(*connection, std::move(next), redirectResponse);
    // After a cancel inside the call the handles are gone, so the returned request must not be
    // started.
    if (cancelled) return;
    // The delegate refused the redirect, so the redirect response itself becomes the final answer.
    // It comes without data, because OnBody dropped its body.
    if (!decided) {
      redirect = false;
      response = redirectResponse;
      responseDelivered = true;
      delegate->connectionDidReceiveResponse(*connection, response);
      if (cancelled) return;
      Teardown();
      delegate->connectionDidFinishLoading(*connection);
      return;
    }
    // The old easy handle may still point into the previous body, but its transfer is over and
    // BeginTransfer drops it first.
    request = std::move(*decided);
    Start(*connection, "the redirected request could not be started");
  }

  void Begin() {
    std::shared_ptr<URLConnection> connection = self.lock();
    if (cancelled || !connection) return;
    // The server's certificate is always validated; a delegate that takes server-trust
    // challenges can only ask for that normal handling or cancel the request.
    if (request.url.isHttps() && delegate->connectionCanAuthenticateAgainstProtectionSpace(
                                     *connection, ProtectionSpace::kServerTrust)) {
      const ChallengeAnswer answer = delegate->connectionDidReceiveAuthenticationChallenge(
          *connection, ProtectionSpace::kServerTrust);
      // The delegate may have cancelled the connection instead of answering, which leaves nothing
      // to fail or start.
      if (cancelled) return;
      if (answer == ChallengeAnswer::kCancel) {
        Fail(*connection, URLError::kCancelled, "the server-trust challenge was cancelled");
        return;
      }
    }
    Start(*connection, "the request could not be started");
  }
};

// Gives null for a missing loop or delegate, a scheme other than http or https, or a host barred
// by the loopback setting. Loop and delegate are kept as plain pointers: the loop must outlive the
// connection, and the delegate must live until its final call or a cancel.
std::shared_ptr<URLConnection> URLConnection::Start(URLRequest request,
                                                    URLConnectionDelegate* delegate,
                                                    RunLoop* loop) {
  if (loop == nullptr || delegate == nullptr) return nullptr;
  if (request.url.scheme() != "http" && request.url.scheme() != "https") return nullptr;
  if (g_LoopbackOnly && !IsLoopbackHost(request.url.host())) return nullptr;
  InitCurlOnce();
  std::shared_ptr<URLConnection> connection(new URLConnection());
  connection->m_State = std::make_unique<State>();
  State& state = *connection->m_State;
  state.self = connection;
  state.loop = loop;
  state.delegate = delegate;
  state.request = std::move(request);
  state.multi = curl_multi_init();
  if (state.multi == nullptr) return nullptr;
  curl_multi_setopt(state.multi, CURLMOPT_SOCKETFUNCTION, &State::OnSocket);
  // The State lives on the heap, so this address stays valid for the callbacks while the
  // connection exists.
  curl_multi_setopt(state.multi, CURLMOPT_SOCKETDATA, &state);
  curl_multi_setopt(state.multi, CURLMOPT_TIMERFUNCTION, &State::OnTimer);
  curl_multi_setopt(state.multi, CURLMOPT_TIMERDATA, &state);
  state.running = true;
  std::weak_ptr<URLConnection> weak = connection;
  // Begin runs from the loop, so the caller holds the returned pointer before the first delegate
  // call. If that pointer is dropped earlier, the task finds nothing and the request is never
  // sent.
  loop->Post([weak] {
    if (std::shared_ptr<URLConnection> started = weak.lock()) started->m_State->Begin();
  });
  return connection;
}

// Defined here because destroying the State needs its complete type.
URLConnection::~URLConnection() = default;

void URLConnection::SetLoopbackOnly(bool on) { g_LoopbackOnly = on; }

void URLConnection::Cancel() {
  if (!m_State || m_State->cancelled) return;
  // Set before the teardown, so a Dispatch further up the stack stops when its delegate call
  // returns. The delegate gets no call about the cancel.
  m_State->cancelled = true;
  m_State->Teardown();
}

bool URLConnection::IsRunning() const { return m_State && m_State->running && !m_State->cancelled; }

// After a followed redirect this is the redirected request, not the one given to Start.
const URLRequest& URLConnection::currentRequest() const { return m_State->request; }
