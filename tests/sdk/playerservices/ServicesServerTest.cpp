/*
 * Runs one server for a whole test group and gives each case a new session on it. The server's
 * record grows across the cases, so SetUp notes its length and ReceivedOn looks only past that
 * mark.
 */
#include "ServicesServerTest.h"

#include <stdlib.h>

#include <chrono>
#include <filesystem>

#include "platform/linux/TimeSource.h"
#include "playerservices/IntegrationSettings.h"

std::string ServicesServerTest::s_Folder;
ServicesServer* ServicesServerTest::s_Server = nullptr;

void ServicesServerTest::SetUpTestSuite() {
  char folder[] = "/tmp/korva-services-XXXXXX";
  // Without a folder s_Server stays null, and SetUp then fails each case.
  if (mkdtemp(folder) == nullptr) return;
  s_Folder = folder;
  s_Server = new ServicesServer(s_Folder + "/server");
}

void ServicesServerTest::TearDownTestSuite() {
  // The server is stopped before its folder is removed from under it.
  delete s_Server;
  s_Server = nullptr;
  if (!s_Folder.empty()) std::filesystem::remove_all(s_Folder);
}

ServicesServerTest::ServicesServerTest() { TimeSource::UseVirtualClock(false); }

void ServicesServerTest::SetUp() {
  ASSERT_TRUE(s_Server != nullptr && s_Server->IsRunning());
  s_Server->Configure(GetIntegrationSettings());
  // Clears what an earlier case of the group may have set.
  s_Server->SetScenarios("{}");
  StartSession();
  m_Before = s_Server->Requests().size();
}

// Running out of time is not reported; the caller has to check its condition afterwards.
void ServicesServerTest::RunUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done() && std::chrono::steady_clock::now() < deadline) loop.RunOnce(0.05);
}

std::vector<ServicesServer::Request> ServicesServerTest::ReceivedOn(
    const std::string& listener) const {
  std::vector<ServicesServer::Request> all = s_Server->Requests();
  std::vector<ServicesServer::Request> received;
  for (size_t i = m_Before; i < all.size(); ++i)
    if (all[i].listener == listener) received.push_back(std::move(all[i]));
  return received;
}

std::optional<URL> ServicesServerTest::At(const std::string& path) {
  return URL::Parse(s_Server->Url(path));
}
