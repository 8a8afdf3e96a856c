#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "SdkTestFixture.h"
#include "ServicesServer.h"
#include "platform/linux/URL.h"

// A test group against one server: started before the group's first case, stopped after its
// last; every case starts the session with the server's settings on the real clock (the loop
// waits for real sockets).

class ServicesServerTest : public SdkTest {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  ServicesServerTest();
  void SetUp() override;

  // Turns the main loop until done answers true or 20 s have passed.
  void RunUntil(const std::function<bool()>& done);
  // The requests the service listener received since the case began (the session's analytics
  // records go to the telemetry listener).
  std::vector<ServicesServer::Request> Received() const { return ReceivedOn("service"); }
  std::vector<ServicesServer::Request> ReceivedTelemetry() const { return ReceivedOn("telemetry"); }
  std::vector<ServicesServer::Request> ReceivedOn(const std::string& listener) const;
  static std::optional<URL> At(const std::string& path);

  static std::string s_Folder;
  static ServicesServer* s_Server;
  size_t m_Before = 0;
};
