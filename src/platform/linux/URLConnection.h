// The platform's asynchronous URL connection: one HTTP(S) request whose events (redirects, the
// response, body data, the end or the failure) reach a delegate on the run loop that started it.
// Built on libcurl's multi interface, pumped from the loop's descriptor sources and timers.
// Certificates are always checked (chain and host name) against the request's certificate
// authorities; redirects are followed by the connection itself, asking the delegate first; the
// shared cookie storage sends and stores cookies. Only http and https are spoken.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/linux/URL.h"

class RunLoop;
class URLConnection;

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct URLRequest {
  URL url;
  std::string method = "GET";
  HttpHeaders headers;  // in the order set
  std::vector<uint8_t> body;
  double timeoutSeconds = 60.0;  // the platform's default
  std::string caFile;            // "" : the system's certificate authorities
  size_t maxBodyBytes = 16u << 20;

  // Replaces a header of the same name (letter case ignored) in its place, else appends.
  void SetHeader(const std::string& name, const std::string& value);
  void RemoveHeader(const std::string& name);
  const std::string* Header(const std::string& name) const;
};

struct URLResponse {
  URL url;             // the URL that answered (the final one after redirects)
  bool isHttp = true;  // false for a response without an HTTP status
  int statusCode = 0;
  HttpHeaders headers;
  const std::string* Header(const std::string& name) const;
};

struct URLError {
  enum Code {
    kCannotConnect,
    kTimedOut,
    kSecureConnectionFailed,
    kNetworkLost,
    kTooLarge,
    kTooManyRedirects,
    kBadResponse,
    kCancelled,
    kOther
  };
  Code code = kOther;
  std::string description;
};

// Kinds of authentication a server can ask for.
enum class ProtectionSpace { kServerTrust, kHttpBasic, kHttpDigest, kClientCertificate };

// How the delegate answers an authentication challenge.
enum class ChallengeAnswer { kPerformDefaultHandling, kContinueWithoutCredential, kCancel };

class URLConnectionDelegate {
 public:
  virtual ~URLConnectionDelegate() = default;
  // Before following a redirect: the request to send (changed or not), or nothing to stop and
  // end with the redirect response as the response.
  virtual std::optional<URLRequest> connectionWillSendRequest(URLConnection&, URLRequest request,
                                                              const URLResponse&) {
    return request;
  }
  virtual void connectionDidReceiveResponse(URLConnection&, const URLResponse&) {}
  virtual void connectionDidReceiveData(URLConnection&, const uint8_t*, size_t) {}
  virtual void connectionDidFailWithError(URLConnection&, const URLError&) {}
  virtual void connectionDidFinishLoading(URLConnection&) {}
  virtual bool connectionCanAuthenticateAgainstProtectionSpace(URLConnection&, ProtectionSpace) {
    return false;
  }
  virtual ChallengeAnswer connectionDidReceiveAuthenticationChallenge(URLConnection&,
                                                                      ProtectionSpace) {
    return ChallengeAnswer::kPerformDefaultHandling;
  }
};

class URLConnection : public std::enable_shared_from_this<URLConnection> {
 public:
  // Starts the request on loop (the current thread's). Nothing when no connection can be made
  // (no loop, a scheme other than http/https); the delegate is then not called.
  static std::shared_ptr<URLConnection> Start(URLRequest request, URLConnectionDelegate* delegate,
                                              RunLoop* loop);
  ~URLConnection();
  URLConnection(const URLConnection&) = delete;
  URLConnection& operator=(const URLConnection&) = delete;

  // While on, only requests for this machine (localhost, 127.0.0.1, ::1) get a connection:
  // tests set it so that no request of theirs can leave the machine.
  static void SetLoopbackOnly(bool on);

  // Stops the request; no delegate call follows. Safe from inside a delegate call.
  void Cancel();
  bool IsRunning() const;
  const URLRequest& currentRequest() const;

  struct State;

 private:
  URLConnection() = default;
  std::unique_ptr<State> m_State;
};
