// The local player-services server of the tests (tests/support/services_server.py): HTTPS on
// 127.0.0.1 with a self-signed certificate for "localhost" made at start, a service and a
// telemetry listener (and the service over plain HTTP), scenarios per path, and its records in
// SQLite, read here through libsqlite3. Started by the test group that owns the object, stopped
// with SIGTERM at the end.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

struct IntegrationSettings;

class ServicesServer {
 public:
  // The test integration's values, which the server holds too.
  static constexpr const char* kAppId = "1234567890";
  static constexpr const char* kSecretKey = "abcdefghijklmnopqrstuvwxyz0123";
  static constexpr const char* kSalt1 = "Qwertyuiopa";
  static constexpr const char* kSalt2 = "Ab3!cd";
  static constexpr const char* kSalt3 = "Zx9Cv8B";
  static constexpr const char* kSalt4 = "Mn7Bv6Cx5Za4Sd3F";

  explicit ServicesServer(const std::string& folder);  // folder: the server's own, made here
  ~ServicesServer();
  ServicesServer(const ServicesServer&) = delete;
  ServicesServer& operator=(const ServicesServer&) = delete;

  bool IsRunning() const { return m_ServicePort > 0 && m_TelemetryPort > 0 && m_PlainPort > 0; }
  int ServicePort() const { return m_ServicePort; }
  int TelemetryPort() const { return m_TelemetryPort; }
  std::string ServiceHost() const { return "localhost:" + std::to_string(m_ServicePort); }
  std::string TelemetryHost() const { return "localhost:" + std::to_string(m_TelemetryPort); }
  // "https://localhost:<service port>" followed by path.
  std::string Url(const std::string& path) const { return "https://" + ServiceHost() + path; }
  // The same service over plain HTTP on the same host (requests recorded as listener "plain").
  std::string PlainUrl(const std::string& path) const {
    return "http://localhost:" + std::to_string(m_PlainPort) + path;
  }
  const std::string& CertificateFile() const { return m_Certificate; }

  // Points the integration settings at this server (hosts, base URLs, certificate, test values).
  void Configure(IntegrationSettings& settings) const;
  // Replaces the scenarios (the JSON object of services_server.py) for the next requests.
  void SetScenarios(const std::string& json) const;

  struct Request {
    std::string listener, method, host, path, query;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    int inFlight = 0;  // requests being answered when it arrived, itself included
    const std::string* Header(const std::string& name) const;
  };
  std::vector<Request> Requests() const;
  std::vector<std::string> IssuedCookies() const;

 private:
  std::string m_Folder, m_Certificate;
  pid_t m_Pid = -1;
  int m_ServicePort = 0;
  int m_TelemetryPort = 0;
  int m_PlainPort = 0;
};
