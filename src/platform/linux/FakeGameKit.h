// Headless stand-in of the platform's social service: the local player, other players and
// friends, achievements and their descriptions, leaderboards and scores, photos and description
// images (PNG bytes), and the two service screens. Tests script the answers and inject
// failures; completion handlers run on the service's own worker thread (as the real service
// calls them on a thread of its choice) or, when asked, on the calling thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/PlatformNotifications.h"

constexpr const char* kGameKitErrorDomain = "GKErrorDomain";
constexpr int kGameKitErrorNoPhoto = 3;

struct GameKitPlayer {
  std::optional<std::string> alias;
  std::optional<std::string> playerID;
  bool isFriend = false;
  std::vector<uint8_t> photoPNG;  // empty: the photo request fails with "no photo"
};

struct GameKitAchievement {
  std::optional<std::string> identifier;
  double percentComplete = 0.0;
  bool completed = false;
  bool hidden = false;
  int64_t lastReportedDate = 0;  // seconds since 1970
  bool showsCompletionBanner = false;
};

struct GameKitAchievementDescription {
  std::optional<std::string> identifier;
  std::optional<std::string> title;
  std::optional<std::string> achievedDescription;
  std::optional<std::string> unachievedDescription;
  bool hidden = false;
  int maximumPoints = 0;
  std::vector<uint8_t> imagePNG;  // empty: the image request fails
};

struct GameKitScore {
  std::optional<std::string> category;
  int64_t value = 0;
  double date = 0.0;  // seconds since 1970
  std::optional<std::string> formattedValue;
  std::optional<std::string> playerID;
  int rank = 0;
};

// A leaderboard request as the service received it.
struct GameKitLeaderboardRequest {
  std::string category;
  int timeScope = 0;
  int playerScope = 0;
  int rangeLocation = 1;
  int rangeLength = 10;
  std::vector<std::string> playerIDs;  // empty: not made for given players
};

// A leaderboard object of the service: its request and whether a load is under way.
struct GameKitLeaderboard {
  GameKitLeaderboardRequest request;
  std::atomic<bool> loading{false};
};

struct GameKitLeaderboardReply {
  std::vector<GameKitScore> scores;
  std::optional<GameKitScore> localPlayerScore;
  uint32_t maxRange = 0;
  std::optional<std::string> title;
};

class FakeGameKit {
 public:
  using ErrorHandler = std::function<void(const std::optional<PlatformError>&)>;
  template <class T>
  using ListHandler =
      std::function<void(const std::vector<T>&, const std::optional<PlatformError>&)>;
  using ImageHandler =
      std::function<void(const std::vector<uint8_t>* png, const std::optional<PlatformError>&)>;
  using LeaderboardHandler =
      std::function<void(const GameKitLeaderboardReply&, const std::optional<PlatformError>&)>;

  FakeGameKit();
  ~FakeGameKit();
  FakeGameKit(const FakeGameKit&) = delete;
  FakeGameKit& operator=(const FakeGameKit&) = delete;

  // --- The scripted service (set by tests before the requests) ---------------------------------
  bool localPlayerClassExists = true;
  bool authenticated = false;
  bool underage = false;
  std::optional<std::string> alias;
  std::optional<std::string> playerID;
  std::vector<uint8_t> localPhotoPNG;  // empty: the photo request fails with "no photo"
  std::map<std::string, GameKitPlayer> players;
  std::vector<std::string> friendIDs;
  std::vector<GameKitAchievement> achievements;
  std::vector<GameKitAchievementDescription> descriptions;
  std::map<std::string, GameKitLeaderboardReply> leaderboards;  // by category
  // Operation name ("authenticate", "photo", "friends", "players", "achievements", "report",
  // "descriptions", "image", "score", "scores", "reset") -> the error its next answers carry.
  std::map<std::string, PlatformError> failures;
  // True: handlers run on the service's worker thread; false: on the calling thread.
  bool completeOnWorkerThread = true;

  // --- What the service received ----------------------------------------------------------------
  std::vector<GameKitAchievement> reportedAchievements;
  std::vector<GameKitScore> reportedScores;
  std::vector<GameKitLeaderboardRequest> leaderboardRequests;
  std::vector<std::string> screens;  // "present <name>" and "dismiss <name>"
  int authenticationRequests = 0;
  int resets = 0;

  // --- The service's interface
  // --------------------------------------------------------------------
  void Authenticate(ErrorHandler handler);
  // The photo of the local player (empty id) or of another player.
  void LoadPhoto(const std::string& playerID, ImageHandler handler);
  void LoadFriends(ListHandler<std::string> handler);
  void LoadPlayers(const std::vector<std::string>& ids, ListHandler<GameKitPlayer> handler);
  void LoadAchievements(ListHandler<GameKitAchievement> handler);
  void ReportAchievement(const GameKitAchievement& achievement, ErrorHandler handler);
  void LoadAchievementDescriptions(ListHandler<GameKitAchievementDescription> handler);
  void LoadDescriptionImage(size_t index, ImageHandler handler);
  void ReportScore(const GameKitScore& score, ErrorHandler handler);
  // The leaderboard is loading until its handler has run.
  void LoadScores(std::shared_ptr<GameKitLeaderboard> leaderboard, LeaderboardHandler handler);
  void ResetAchievements(ErrorHandler handler);
  void RecordScreen(const std::string& event);

  // Waits until every handler given so far has run.
  void WaitUntilIdle();
  // Waits until idle, then puts the scripted and recorded state back to its defaults.
  void ResetForTests();

 private:
  std::optional<PlatformError> FailureOf(const std::string& operation);
  void Complete(std::function<void()> work);
  void WorkerMain();

  std::mutex m_Mutex;  // the scripted state's reads from handlers, the queue
  std::condition_variable m_Wake;
  std::condition_variable m_Idle;
  std::deque<std::function<void()>> m_Queue;
  int m_Running = 0;
  bool m_Stop = false;
  std::thread m_Worker;
};

// The service of the process; tests replace its scripted state.
FakeGameKit& GetGameKit();
