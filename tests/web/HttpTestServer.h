// A python3 HTTP server on 127.0.0.1 for the download tests (www_server.py), started and
// stopped by the test that owns the object.
#pragma once

#include <sys/types.h>

#include <string>

class HttpTestServer {
 public:
  // Serves the files of folder; IsRunning() is false when the server could not be started.
  explicit HttpTestServer(const std::string& folder);
  ~HttpTestServer();  // stops the server
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  bool IsRunning() const { return m_Port > 0; }
  int GetPort() const { return m_Port; }
  // "http://127.0.0.1:<port>" followed by path (which starts with "/").
  std::string Url(const std::string& path) const;

 private:
  pid_t m_Pid = -1;
  int m_Port = 0;
};
