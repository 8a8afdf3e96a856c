/*
 * Answers social-service requests from scripted state and records what was asked for. A request
 * looks up its scripted failure and copies its answer on the calling thread, then hands Complete a
 * closure that calls the handler. Complete runs the closure at once or queues it for the single
 * worker thread, which takes closures in the order they were queued. The mutex guards the queue,
 * the running count and the stop flag; one condition variable wakes the worker, the other reports
 * that it is idle.
 */
#include "platform/linux/FakeGameKit.h"

#include <pthread.h>

#include <algorithm>

FakeGameKit& GetGameKit() {
  static FakeGameKit kit;
  return kit;
}

// m_Worker is declared last in the class, so the mutex, queue and flags that WorkerMain uses are
// initialised before the thread starts. Keep it last when adding members.
FakeGameKit::FakeGameKit() : m_Worker([this] { WorkerMain(); }) {}

FakeGameKit::~FakeGameKit() {
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Set under the lock so that the worker cannot miss it between testing its wait condition and
    // going to sleep.
    m_Stop = true;
  }
  m_Wake.notify_all();
  m_Worker.join();
}

// The entry is not used up: an operation keeps failing until the test removes it from failures.
std::optional<PlatformError> FakeGameKit::FailureOf(const std::string& operation) {
  auto it = failures.find(operation);
  if (it == failures.end()) return std::nullopt;
  return it->second;
}

void FakeGameKit::Complete(std::function<void()> work) {
  // On this path the handler has already run when the request returns, and WaitUntilIdle knows
  // nothing of it.
  if (!completeOnWorkerThread) {
    work();
    return;
  }
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Queue.push_back(std::move(work));
  }
  m_Wake.notify_all();
}

void FakeGameKit::WorkerMain() {
  pthread_setname_np(pthread_self(), "GameKit");
  std::unique_lock<std::mutex> lock(m_Mutex);
  for (;;) {
    m_Wake.wait(lock, [&] { return m_Stop || !m_Queue.empty(); });
    // An empty queue here means the wait ended because of m_Stop. Work still queued at shutdown is
    // therefore run before the thread ends, and the destructor's join waits for it.
    if (m_Queue.empty()) return;
    std::function<void()> work = std::move(m_Queue.front());
    m_Queue.pop_front();
    // Counted before the lock is released; otherwise WaitUntilIdle could see an empty queue and
    // return while this handler is still running.
    ++m_Running;
    // The handler runs unlocked because it may make another request, and Complete takes this same
    // mutex, which is not recursive.
    lock.unlock();
    work();
    lock.lock();
    --m_Running;
    if (m_Queue.empty() && m_Running == 0) m_Idle.notify_all();
  }
}

// Must not be called from a handler on the worker thread: m_Running is at least 1 there, so the
// wait would never end.
void FakeGameKit::WaitUntilIdle() {
  std::unique_lock<std::mutex> lock(m_Mutex);
  m_Idle.wait(lock, [&] { return m_Queue.empty() && m_Running == 0; });
}

void FakeGameKit::ResetForTests() {
  // Handlers still pending may use the state cleared below, so they finish first.
  WaitUntilIdle();
  localPlayerClassExists = true;
  authenticated = false;
  underage = false;
  alias.reset();
  playerID.reset();
  localPhotoPNG.clear();
  players.clear();
  friendIDs.clear();
  achievements.clear();
  descriptions.clear();
  leaderboards.clear();
  failures.clear();
  completeOnWorkerThread = true;
  reportedAchievements.clear();
  reportedScores.clear();
  leaderboardRequests.clear();
  screens.clear();
  authenticationRequests = 0;
  resets = 0;
}

void FakeGameKit::RecordScreen(const std::string& event) { screens.push_back(event); }

void FakeGameKit::Authenticate(ErrorHandler handler) {
  ++authenticationRequests;
  std::optional<PlatformError> error = FailureOf("authenticate");
  // Set before the handler runs, so the handler sees the new state; a scripted failure leaves the
  // flag as it was.
  if (!error) authenticated = true;
  Complete([handler = std::move(handler), error] { handler(error); });
}

void FakeGameKit::LoadPhoto(const std::string& id, ImageHandler handler) {
  std::optional<PlatformError> error = FailureOf("photo");
  std::vector<uint8_t> png = localPhotoPNG;
  if (!id.empty()) {
    auto it = players.find(id);
    png = it != players.end() ? it->second.photoPNG : std::vector<uint8_t>();
  }
  // A scripted failure takes precedence over the missing photo. An unknown player and a player
  // with an empty photo get the same error.
  if (!error && png.empty())
    error = PlatformError{kGameKitErrorDomain, kGameKitErrorNoPhoto,
                          "The requested photo is not available", std::nullopt};
  Complete([handler = std::move(handler), error, png = std::move(png)] {
    // The pointer refers to the closure's own copy, so a handler that needs the bytes later must
    // copy them.
    handler(error ? nullptr : &png, error);
  });
}

void FakeGameKit::LoadFriends(ListHandler<std::string> handler) {
  std::optional<PlatformError> error = FailureOf("friends");
  std::vector<std::string> ids = error ? std::vector<std::string>() : friendIDs;
  Complete([handler = std::move(handler), error, ids = std::move(ids)] { handler(ids, error); });
}

void FakeGameKit::LoadPlayers(const std::vector<std::string>& ids,
                              ListHandler<GameKitPlayer> handler) {
  std::optional<PlatformError> error = FailureOf("players");
  std::vector<GameKitPlayer> found;
  if (!error)
    for (const std::string& id : ids) {
      // Unknown ids are left out without an error, so the answer can be shorter than the request;
      // it follows the order of ids.
      auto it = players.find(id);
      if (it != players.end()) found.push_back(it->second);
    }
  Complete(
      [handler = std::move(handler), error, found = std::move(found)] { handler(found, error); });
}

void FakeGameKit::LoadAchievements(ListHandler<GameKitAchievement> handler) {
  std::optional<PlatformError> error = FailureOf("achievements");
  std::vector<GameKitAchievement> list = error ? std::vector<GameKitAchievement>() : achievements;
  Complete([handler = std::move(handler), error, list = std::move(list)] { handler(list, error); });
}

void FakeGameKit::ReportAchievement(const GameKitAchievement& achievement, ErrorHandler handler) {
  // Recorded before the failure lookup, so reports that are answered with an error are listed too.
  reportedAchievements.push_back(achievement);
  std::optional<PlatformError> error = FailureOf("report");
  Complete([handler = std::move(handler), error] { handler(error); });
}

void FakeGameKit::LoadAchievementDescriptions(ListHandler<GameKitAchievementDescription> handler) {
  std::optional<PlatformError> error = FailureOf("descriptions");
  std::vector<GameKitAchievementDescription> list =
      error ? std::vector<GameKitAchievementDescription>() : descriptions;
  Complete([handler = std::move(handler), error, list = std::move(list)] { handler(list, error); });
}

void FakeGameKit::LoadDescriptionImage(size_t index, ImageHandler handler) {
  std::optional<PlatformError> error = FailureOf("image");
  std::vector<uint8_t> png;
  // An index past the end leaves png empty and gets the same error as a description without an
  // image.
  if (index < descriptions.size()) png = descriptions[index].imagePNG;
  if (!error && png.empty())
    error = PlatformError{kGameKitErrorDomain, 0, "The image could not be loaded", std::nullopt};
  Complete([handler = std::move(handler), error, png = std::move(png)] {
    handler(error ? nullptr : &png, error);
  });
}

void FakeGameKit::ReportScore(const GameKitScore& score, ErrorHandler handler) {
  reportedScores.push_back(score);
  std::optional<PlatformError> error = FailureOf("score");
  Complete([handler = std::move(handler), error] { handler(error); });
}

void FakeGameKit::LoadScores(std::shared_ptr<GameKitLeaderboard> leaderboard,
                             LeaderboardHandler handler) {
  leaderboardRequests.push_back(leaderboard->request);
  leaderboard->loading = true;
  std::optional<PlatformError> error = FailureOf("scores");
  GameKitLeaderboardReply reply;
  if (!error) {
    auto it = leaderboards.find(leaderboard->request.category);
    // A category with no scripted reply is answered with an empty reply and no error.
    if (it != leaderboards.end()) reply = it->second;
  }
  Complete([handler = std::move(handler), error, reply = std::move(reply), leaderboard] {
    handler(reply, error);
    // Cleared after the handler, which therefore still sees the load under way. The captured
    // shared_ptr keeps the leaderboard alive until this line even if the caller has dropped it.
    leaderboard->loading = false;
  });
}

void FakeGameKit::ResetAchievements(ErrorHandler handler) {
  // The request is only counted; the scripted achievements stay as they are.
  ++resets;
  std::optional<PlatformError> error = FailureOf("reset");
  Complete([handler = std::move(handler), error] { handler(error); });
}
