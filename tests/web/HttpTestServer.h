// A python3 HTTP server on 127.0.0.1 for the download tests (www_server.py), started and
// stopped by the test that owns the object.
#pragma once

#include <sys/types.h>

#include <string>

class HttpTestServer {
 public:
  // Serves the files of folder; IsRunning() is false when the server could not be started.
  // With a certificate and its key (PEM files) it speaks HTTPS.
  explicit HttpTestServer(const std::string& folder, const std::string& certificate = "",
                          const std::string& key = "");
  ~HttpTestServer();  // stops the server
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  bool IsRunning() const { return m_Port > 0; }
  int GetPort() const { return m_Port; }
  // "http://127.0.0.1:<port>" (https for a TLS server) followed by path (which starts with
  // "/"); host replaces 127.0.0.1 when given.
  std::string Url(const std::string& path, const std::string& host = "127.0.0.1") const;

 private:
  pid_t m_Pid = -1;
  int m_Port = 0;
  bool m_Tls = false;
};
