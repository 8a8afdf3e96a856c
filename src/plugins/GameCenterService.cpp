/*
 * Answers the script manager's game-service calls from a simulated platform kit and sends results
 * back as named messages with text or JSON. An exported entry point first reports its call and
 * arguments; most then return without an answer when the service is unavailable, or pass a
 * completion handler to the kit. Handlers may run on the kit's worker thread, so the state shared
 * with the entry points sits behind one non-recursive mutex. Sign-in fills the achievement list
 * and retries scores kept in a file after earlier failures. Control calls for tests load a JSON
 * script into the kit, wait for it, reset it and read back what it received.
 */
#include "plugins/GameCenterService.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/Logging.h"
#include "image/Image.h"
#include "image/ImageCodecs.h"
#include "image/TextureFormat.h"
#include "platform/DeviceInfo.h"
#include "platform/PlatformServices.h"
#include "platform/linux/AtomicFile.h"
#include "platform/linux/DeviceModel.h"
#include "platform/linux/FakeGameKit.h"
#include "plugins/PluginStandIn.h"

// C linkage leaves the function names unmangled even though the definitions sit inside a
// namespace, so they can be looked up by plain name. Default visibility keeps them exported in a
// build that hides symbols.
#define KORVA_EXPORT extern "C" __attribute__((visibility("default")))

namespace gamecenterservice {

using nlohmann::json;

namespace {

constexpr const char* kManager = "GameCenterManager";
// Starts with a slash because PendingScoresPath appends it directly to the folder; DocumentsPath,
// by contrast, adds its own slash.
constexpr const char* kPendingScoresFile = "/GameCenterPendingScores.json";

// What the device's service keeps beside the platform: under its own lock, since completion
// handlers run on the platform stand-in's worker.
struct ServiceState {
  // Guards the fields below and also the read-change-write of the pending-score file in
  // ReportScoreNow. It cannot be locked twice by one thread, so release it before a kit call whose
  // handler locks it again: with the worker switched off the handler may run inside that call.
  std::mutex mutex;
  bool enabled = true;  // the switch behind availability (with the system version)
  // Set by _gameCenterShowCompletionBannerForAchievements and cleared by the reset; each reported
  // achievement copies the value it finds at that moment.
  bool bannersShown = false;
  std::vector<GameKitAchievement> held;  // loaded at sign-in, plus those reported since
};

// Built on first use, which the language makes thread-safe, and not deleted, so a handler still
// running on the worker while the process exits finds the mutex alive.
ServiceState& State() {
  static ServiceState* state = new ServiceState;
  return *state;
}

// On a device without the service nothing is ever answered.
bool Available() {
  // The switch is copied out under the lock, which is released before the kit and the device
  // profile are asked. All three conditions must hold: the switch, the player class in the kit,
  // and a system version of at least 4.1.
  bool enabled;
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    enabled = State().enabled;
  }
  return enabled && GetGameKit().localPlayerClassExists &&
         CompareVersionTexts(GetDevice().profile.systemVersion, "4.1") >= 0;
}

void Answer(const char* method, const std::string& text) {
  SendPluginAnswer(kManager, method, text);
}

// Turns a null pointer from the caller into "", since building a std::string from null is
// undefined. Further on, a null argument therefore cannot be told from an empty one.
std::string Text(const char* text) { return text == nullptr ? std::string() : std::string(text); }

std::string Flag(int flag) { return flag != 0 ? "1" : "0"; }

// 32 bytes are enough: the longest 64-bit value, -9223372036854775808, takes 20 characters and the
// terminator.
std::string Int(long long value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%lld", value);
  return buffer;
}

// Nine significant digits identify a float exactly when it is read back: 0.1f gives "0.100000001",
// while 50.0f gives just "50".
std::string Single(float value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(value));
  return buffer;
}

// Keeps a missing text apart from an empty one: the first becomes JSON null, the second "".
json StringOrNull(const std::optional<std::string>& text) {
  return text ? json(*text) : json(nullptr);
}

json PlayerJson(const GameKitPlayer& player) {
  return json{{"alias", StringOrNull(player.alias)},
              {"isFriend", player.isFriend},
              {"playerId", StringOrNull(player.playerID)}};
}

json AchievementJson(const GameKitAchievement& achievement) {
  return json{{"identifier", StringOrNull(achievement.identifier)},
              {"completed", achievement.completed},
              {"hidden", achievement.hidden},
              {"lastReportedDate", achievement.lastReportedDate},
              {"percentComplete", achievement.percentComplete}};
}

json DescriptionJson(const GameKitAchievementDescription& description) {
  return json{{"achievedDescription", StringOrNull(description.achievedDescription)},
              {"identifier", StringOrNull(description.identifier)},
              {"hidden", description.hidden},
              {"maximumPoints", description.maximumPoints},
              {"title", StringOrNull(description.title)},
              {"unachievedDescription", StringOrNull(description.unachievedDescription)}};
}

// Writes compact JSON on one line. Bytes that are not valid UTF-8 are replaced instead of making
// dump throw, which matters because the texts come from callers and scripts and the kit's handlers
// catch nothing.
std::string Dump(const json& value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string DocumentsPath(const std::string& file) {
  return GetPersistentDataFolder() + "/" + file;
}

// True just for a regular file, so a folder that happens to bear the photo's name does not count
// as a stored photo.
bool FileExists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Decodes the platform's picture and writes it again through libpng, so that what lands in the
// documents folder is always a whole, valid PNG.
bool StorePhoto(const std::vector<uint8_t>& png, const std::string& path, std::string* why) {
  // Must outlive the DecodePNG call: the callback sizes this buffer once the dimensions are known
  // and hands the decoder a view into it.
  std::vector<uint8_t> pixels;
  int width = 0, height = 0;
  const bool decoded =
      DecodePNG(png.data(), png.size(), [&](int w, int h, int format, ImageView* target) {
        width = w;
        height = h;
        // The cast comes first so that the product is computed in size_t; 40000 × 40000 × 4 is
        // 6400000000, which would overflow an int.
        pixels.assign(static_cast<size_t>(w) * h * 4, 0);
        *target = ImageView(w, h, w * 4, format, pixels.data());
        return true;
      });
  // The comma operator stores the reason first and then yields false as the return value. The same
  // form is used for the other failures here and in ConfigureGameCenter.
  if (!decoded || width <= 0) return *why = "The photo is not a picture", false;
  std::vector<uint8_t> rgba(pixels.size());
  ImageView source(width, height, width * 4, kTexFormatARGB32, pixels.data());
  ImageView target(width, height, width * 4, kTexFormatRGBA32, rgba.data());
  // The blit changes the channel order from ARGB to RGBA, the layout that is passed to the
  // encoder.
  target.BlitImage(source);
  std::string bytes;
  if (!EncodeImageToPNGString(target, &bytes))
    return *why = "The photo could not be encoded", false;
  std::string error;
  // LoadPhotoOf takes any regular file at this path for a finished photo, so the file has to
  // appear whole or not at all; a half-written one would be answered as loaded from then on.
  if (!WriteFileAtomically(path, bytes, &error))
    return *why = "The photo was not stored: " + error, false;
  return true;
}

// Stores the player's photo and answers with its path; a photo stored before answers at once.
void LoadPhotoOf(const std::string& requestID, const std::optional<std::string>& playerID) {
  // An absent id becomes "", for which PhotoFileName returns no name, so the request fails here
  // before any path is built.
  const std::string name = gamecenterservice::PhotoFileName(playerID.value_or(""));
  if (name.empty()) {
    Answer("loadProfilePhotoDidFail", "The player id does not name a photo file");
    return;
  }
  const std::string path = DocumentsPath(name + ".png");
  if (FileExists(path)) {
    Answer("loadProfilePhotoDidLoad", path);
    return;
  }
  // requestID is what the kit is asked for, while the file name comes from playerID; for the local
  // player the first is "" and the second the player's own id. The path is captured by value
  // because the handler may run after this function has returned.
  GetGameKit().LoadPhoto(requestID, [path](const std::vector<uint8_t>* png,
                                           const std::optional<PlatformError>& error) {
    std::string why;
    if (error) {
      Answer("loadProfilePhotoDidFail", gamecenterservice::DescribeError(*error));
    } else if (png == nullptr || !StorePhoto(*png, path, &why)) {
      Answer("loadProfilePhotoDidFail", why);
    } else {
      Answer("loadProfilePhotoDidLoad", path);
    }
  });
}

// The players' answer: a failure with some players found gives the failure, then those players.
void LoadPlayers(const std::vector<std::string>& ids, bool withPhotos) {
  GetGameKit().LoadPlayers(ids, [withPhotos](const std::vector<GameKitPlayer>& players,
                                             const std::optional<PlatformError>& error) {
    if (error) Answer("loadPlayerDataDidFail", gamecenterservice::DescribeError(*error));
    // Without an error an empty result goes on and is answered as "[]"; with an error it ends
    // after the failure message.
    if (error && players.empty()) return;
    json list = json::array();
    for (const GameKitPlayer& player : players) list.push_back(PlayerJson(player));
    Answer("loadPlayerDataDidLoad", Dump(list));
    if (!withPhotos) return;
    // Photos are requested after the list has been answered, and each one sends its own loaded or
    // failed message, so three players give one list and three photo answers.
    for (const GameKitPlayer& player : players)
      LoadPhotoOf(player.playerID.value_or(""), player.playerID);
  });
}

// Serves both a fresh report and a retry. With storeOnFailure set, a failure appends the score to
// the file and is answered; without it the score came from the file, so a failure changes nothing
// and stays silent, and a success takes it out. Success is answered in both cases. The failure
// message carries the category, not the error text.
void ReportScoreNow(const gamecenterservice::PendingScore& pending, bool storeOnFailure) {
  GameKitScore score;
  score.category = pending.category;
  score.value = pending.value;
  GetGameKit().ReportScore(score, [pending,
                                   storeOnFailure](const std::optional<PlatformError>& error) {
    // Held from the read to the write, because several reports can finish close together and a
    // list read earlier could lack what another handler has just stored or removed.
    std::lock_guard<std::mutex> lock(State().mutex);
    std::vector<gamecenterservice::PendingScore> stored = gamecenterservice::ReadPendingScores();
    if (error) {
      if (storeOnFailure) {
        stored.push_back(pending);
        gamecenterservice::WritePendingScores(stored);
        Answer("reportScoreDidFail", pending.category);
      }
      return;
    }
    if (!storeOnFailure) {
      // Removes one matching entry, not all of them: if the same category and value were stored
      // twice, two retries are under way and each success accounts for one. The break is also
      // needed because erase invalidates the iterator.
      for (auto it = stored.begin(); it != stored.end(); ++it) {
        if (it->category != pending.category || it->value != pending.value) continue;
        stored.erase(it);
        break;
      }
      gamecenterservice::WritePendingScores(stored);
    }
    Answer("reportScoreDidFinish", pending.category);
  });
}

// Runs once the platform has accepted the player. Loading achievements and retrying scores are
// independent: if the first fails, the held list stays as it was and the stored scores are still
// sent.
void AfterSignIn() {
  GetGameKit().LoadAchievements(
      [](const std::vector<GameKitAchievement>& list, const std::optional<PlatformError>& error) {
        if (error) {
          Answer("loadAchievementsDidFail", gamecenterservice::DescribeError(*error));
          return;
        }
        json answer = json::array();
        {
          // The held list is replaced before the answer goes out, so a script that reacts by
          // calling _gameCenterGetAchievements gets the new list. The braces end the lock before
          // the message is sent.
          std::lock_guard<std::mutex> lock(State().mutex);
          State().held = list;
        }
        for (const GameKitAchievement& achievement : list)
          answer.push_back(AchievementJson(achievement));
        Answer("achievementsDidLoad", Dump(answer));
      });
  std::vector<gamecenterservice::PendingScore> pending;
  {
    // Works on a copy of the stored scores, with the lock released before the loop, since the
    // handler in ReportScoreNow takes the same mutex.
    std::lock_guard<std::mutex> lock(State().mutex);
    pending = gamecenterservice::ReadPendingScores();
  }
  for (const gamecenterservice::PendingScore& score : pending) ReportScoreNow(score, false);
}

// Asks in two steps: first the scores, then the players who own them, to add alias and friend
// flag. A non-empty playerIDs selects by player and uses the retrieveScoresForPlayerId messages;
// an empty one selects by rank from start for length places.
void LoadScores(const std::string& category, int playerScope, int timeScope, int start, int length,
                const std::vector<std::string>& playerIDs) {
  auto leaderboard = std::make_shared<GameKitLeaderboard>();
  leaderboard->request.category = category;
  leaderboard->request.playerScope = playerScope;
  leaderboard->request.timeScope = timeScope;
  leaderboard->request.rangeLocation = start;
  leaderboard->request.rangeLength = length;
  leaderboard->request.playerIDs = playerIDs;
  const bool forPlayers = !playerIDs.empty();
  const char* loaded = forPlayers ? "retrieveScoresForPlayerIdDidLoad" : "retrieveScoresDidLoad";
  const char* failed = forPlayers ? "retrieveScoresForPlayerIdDidFail" : "retrieveScoresDidFail";
  GetGameKit().LoadScores(leaderboard, [=](const GameKitLeaderboardReply& reply,
                                           const std::optional<PlatformError>& error) {
    if (error) {
      Answer(failed, gamecenterservice::DescribeError(*error));
      return;
    }
    std::vector<GameKitScore> scores;
    for (const GameKitScore& score : reply.scores) {
      // The reply is filtered again here. By player, the rank plays no part, so a score at rank 40
      // passes although the request's range was 1 to 1. By rank, start 1 and length 25 keep ranks
      // 1 to 25; the sum is made in long long so that a large start cannot overflow int.
      if (forPlayers) {
        if (std::find(playerIDs.begin(), playerIDs.end(), score.playerID.value_or("")) !=
            playerIDs.end())
          scores.push_back(score);
      } else if (score.rank >= start && score.rank < static_cast<long long>(start) + length) {
        scores.push_back(score);
      }
    }
    std::vector<std::string> ids;
    for (const GameKitScore& score : scores) ids.push_back(score.playerID.value_or(""));
    // Copied out because the inner handler may run after reply is gone; it captures this value,
    // the filtered scores and the message names, which point to string literals.
    const uint32_t maxRange = reply.maxRange;
    GetGameKit().LoadPlayers(ids, [=](const std::vector<GameKitPlayer>& players,
                                      const std::optional<PlatformError>& playerError) {
      // A failure to load the players does not end the request: the failure is sent, then the
      // scores follow without alias and isFriend.
      if (playerError) Answer(failed, gamecenterservice::DescribeError(*playerError));
      json list = json::array();
      for (const GameKitScore& score : scores) {
        json entry{{"category", score.category.value_or("")},
                   {"date", score.date},
                   {"formattedValue", StringOrNull(score.formattedValue)},
                   {"playerId", StringOrNull(score.playerID)},
                   {"rank", score.rank},
                   {"value", score.value}};
        if (!forPlayers) entry["maxRange"] = maxRange;
        if (!playerError) {
          for (const GameKitPlayer& player : players) {
            // Compares two optionals, so a score without a player id matches a player without one,
            // but neither matches an empty id.
            if (player.playerID != score.playerID) continue;
            entry["alias"] = StringOrNull(player.alias);
            entry["isFriend"] = player.isFriend;
          }
        }
        list.push_back(entry);
      }
      Answer(loaded, Dump(list));
    });
  });
}

// Makes a test picture from [width, height]. Anything but two integers from 1 to 1024 gives an
// empty result, which also limits the buffer to 1024 × 1024 × 4 = 4194304 bytes. Every fourth byte
// is the alpha, fixed at 255; the others are the byte index times 7 modulo 256, so index 40 gives
// 280 - 256 = 24.
std::vector<uint8_t> MakePhoto(const json& size) {
  if (!size.is_array() || size.size() != 2 || !size[0].is_number_integer() ||
      !size[1].is_number_integer())
    return {};
  const int width = size[0].get<int>(), height = size[1].get<int>();
  if (width <= 0 || height <= 0 || width > 1024 || height > 1024) return {};
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = static_cast<uint8_t>(i % 4 == 3 ? 255 : i * 7);
  std::vector<uint8_t> png;
  EncodeImageToPNG(ImageView(width, height, width * 4, kTexFormatRGBA32, pixels.data()), &png);
  return png;
}

// Missing keys, null and values that are not strings all give nullopt without throwing, unlike
// Value below.
std::optional<std::string> OptionalText(const json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// The fallback stands in for a missing key or null; a value that cannot be converted throws, and
// ConfigureGameCenter catches it. T follows the fallback's type, so 0.0 reads a double, and
// callers that need 64 bits must name int64_t since a plain 0 would make it int.
template <class T>
T Value(const json& object, const char* key, T fallback) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return fallback;
  return it->get<T>();
}

}  // namespace

// Letters, digits, '.' and '-' stay; every other byte, '_' included, becomes '_' and two hex
// digits, so that two players' ids never share a file ("G:1" is "G_3A1", "G_1" is "G_5F1").
std::string PhotoFileName(const std::string& playerID) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string name;
  bool meaningful = false;
  // Unsigned on purpose: isalnum is undefined for negative values other than EOF, and c >> 4 must
  // stay within 0 to 15 to index kHex. ':' is 0x3A and becomes "_3A".
  for (unsigned char c : playerID) {
    if (std::isalnum(c) || c == '.' || c == '-') {
      name += static_cast<char>(c);
    } else {
      name += '_';
      name += kHex[c >> 4];
      name += kHex[c & 15];
    }
    if (c != '.') meaningful = true;
  }
  // "", "." and ".." (and any run of dots) would name the folder or its parent.
  return meaningful ? name : std::string();
}

// Prefers the error's own description. Without one, domain "D" and code 3 give "The operation
// couldn't be completed. (D error 3.)".
std::string DescribeError(const PlatformError& error) {
  if (error.localizedDescription) return *error.localizedDescription;
  return "The operation couldn't be completed. (" + error.domain + " error " +
         std::to_string(error.code) + ".)";
}

std::string PendingScoresPath() { return GetUserLibraryFolder() + kPendingScoresFile; }

// Takes no lock itself; callers hold State().mutex. The parse does not throw: broken text yields a
// discarded value, which is not an array, so it is logged and read as an empty list.
std::vector<PendingScore> ReadPendingScores() {
  std::vector<PendingScore> scores;
  std::string bytes;
  if (!ReadStoreFile(PendingScoresPath(), &bytes)) return scores;
  json list = json::parse(bytes, nullptr, false);
  if (!list.is_array()) {
    LogError("The stored Game Center scores in " + PendingScoresPath() + " cannot be read");
    return scores;
  }
  // Entries lacking a text category or an integer value are skipped. As WritePendingScores
  // rewrites the whole file from the list, they are gone after the next write.
  for (const json& entry : list) {
    if (!entry.is_object() || !entry.contains("category") || !entry["category"].is_string() ||
        !entry.contains("value") || !entry["value"].is_number_integer())
      continue;
    scores.push_back(
        PendingScore{entry["category"].get<std::string>(), entry["value"].get<long long>()});
  }
  return scores;
}

// Replaces the whole file, so pass the complete list and hold State().mutex from the read that
// produced it. An empty list is stored as "[]"; the file is not removed.
bool WritePendingScores(const std::vector<PendingScore>& scores) {
  json list = json::array();
  for (const PendingScore& score : scores)
    list.push_back(json{{"category", score.category}, {"value", score.value}});
  std::string error;
  if (WriteFileAtomically(PendingScoresPath(), Dump(list), &error)) return true;
  LogError("The Game Center scores waiting for a report were not stored: " + error);
  return false;
}

// Keys: "available" (the switch, with the profile's system version 4.1 or later),
// "system_version", "on_worker" (handlers on the platform's worker thread), "authenticated",
// "underage", "alias", "player_id", "photo" ([w, h]: a generated picture), "players" ([{"id",
// "alias", "friend", "photo"}]), "friends" ([ids]), "achievements" ([{"id", "percent",
// "completed", "hidden", "date"}]), "descriptions" ([{"id", "title", "achieved", "unachieved",
// "hidden", "points"}]), "leaderboards" ([{"category", "title", "max_range", "scores": [{"player",
// "value", "rank", "date", "formatted"}]}]), "fail" ({operation: description}), "succeed"
// ([operations]), "sign_out" (true: the player signs out, with the service's answer),
// "forget_scores" (true: the stored failed scores are dropped).
bool ConfigureGameCenter(const std::string& text, std::string* error) {
  // Broken JSON does not throw here but gives a discarded value, so it is refused with the same
  // message as an array or a number.
  json script = json::parse(text, nullptr, false);
  if (!script.is_object()) return *error = "not a JSON object", false;
  static const char* const kKeys[] = {
      "available",    "system_version", "on_worker",    "authenticated", "underage",
      "alias",        "player_id",      "photo",        "players",       "friends",
      "achievements", "descriptions",   "leaderboards", "fail",          "succeed",
      "sign_out",     "forget_scores"};
  // All keys are checked before anything is changed, so an unknown key leaves the state untouched.
  // Values are checked only as they are applied: one of the wrong kind stops there, with the keys
  // handled before it already in force. A new key must be added to kKeys too.
  for (auto it = script.begin(); it != script.end(); ++it) {
    bool known = false;
    for (const char* key : kKeys) known = known || it.key() == key;
    if (!known) return *error = "unknown key \"" + it.key() + "\"", false;
  }
  FakeGameKit& kit = GetGameKit();
  try {
    // Comes before any change, because the kit's fields are set below without a lock while earlier
    // requests could still be completing on the worker.
    kit.WaitUntilIdle();
    if (script.contains("available")) {
      std::lock_guard<std::mutex> lock(State().mutex);
      State().enabled = script["available"].get<bool>();
    }
    if (script.contains("system_version"))
      GetDevice().profile.systemVersion = script["system_version"].get<std::string>();
    if (script.contains("on_worker")) kit.completeOnWorkerThread = script["on_worker"].get<bool>();
    // Sets the flag only: no answer is sent and AfterSignIn does not run, so the held achievements
    // stay as they were and stored scores are not retried.
    if (script.contains("authenticated")) kit.authenticated = script["authenticated"].get<bool>();
    if (script.contains("underage")) kit.underage = script["underage"].get<bool>();
    // A key that is present with null clears the alias; a missing key leaves it alone. The player
    // id works the same way.
    if (script.contains("alias")) kit.alias = OptionalText(script, "alias");
    if (script.contains("player_id")) kit.playerID = OptionalText(script, "player_id");
    if (script.contains("photo")) kit.localPhotoPNG = MakePhoto(script["photo"]);
    // Players are added to those already known, and one with the same id is replaced. Leaderboards
    // behave likewise by category, whereas friends, achievements and descriptions replace the
    // former list.
    for (const json& entry : script.value("players", json::array())) {
      GameKitPlayer player;
      player.playerID = OptionalText(entry, "id");
      player.alias = OptionalText(entry, "alias");
      player.isFriend = Value(entry, "friend", false);
      if (entry.contains("photo")) player.photoPNG = MakePhoto(entry["photo"]);
      kit.players[player.playerID.value_or("")] = player;
    }
    if (script.contains("friends"))
      kit.friendIDs = script["friends"].get<std::vector<std::string>>();
    if (script.contains("achievements")) {
      kit.achievements.clear();
      for (const json& entry : script["achievements"]) {
        GameKitAchievement achievement;
        achievement.identifier = OptionalText(entry, "id");
        achievement.percentComplete = Value(entry, "percent", 0.0);
        achievement.completed = Value(entry, "completed", false);
        achievement.hidden = Value(entry, "hidden", false);
        achievement.lastReportedDate = Value<int64_t>(entry, "date", 0);
        kit.achievements.push_back(achievement);
      }
    }
    if (script.contains("descriptions")) {
      kit.descriptions.clear();
      for (const json& entry : script["descriptions"]) {
        GameKitAchievementDescription description;
        description.identifier = OptionalText(entry, "id");
        description.title = OptionalText(entry, "title");
        description.achievedDescription = OptionalText(entry, "achieved");
        description.unachievedDescription = OptionalText(entry, "unachieved");
        description.hidden = Value(entry, "hidden", false);
        description.maximumPoints = Value(entry, "points", 0);
        kit.descriptions.push_back(description);
      }
    }
    for (const json& entry : script.value("leaderboards", json::array())) {
      GameKitLeaderboardReply reply;
      reply.title = OptionalText(entry, "title");
      reply.maxRange = Value<uint32_t>(entry, "max_range", 0);
      for (const json& row : entry.value("scores", json::array())) {
        GameKitScore score;
        // Taken from the surrounding leaderboard entry, not from the row, so all scores of one
        // board share its category.
        score.category = OptionalText(entry, "category");
        score.playerID = OptionalText(row, "player");
        score.value = Value<int64_t>(row, "value", 0);
        // A row without a rank gets 0 and so falls outside a request by rank that starts at 1;
        // requests by player still find it.
        score.rank = Value(row, "rank", 0);
        score.date = Value(row, "date", 0.0);
        score.formattedValue = OptionalText(row, "formatted");
        // Falls back to the plain decimal number, so 1200 shows as "1200".
        if (!score.formattedValue) score.formattedValue = std::to_string(score.value);
        reply.scores.push_back(score);
      }
      kit.leaderboards[entry.value("category", std::string())] = reply;
    }
    // Kept in a variable because value() returns a copy: begin() and end() must come from the same
    // living object.
    const json failures = script.value("fail", json::object());
    for (auto it = failures.begin(); it != failures.end(); ++it)
      kit.failures[it.key()] =
          PlatformError{kGameKitErrorDomain, 3, it.value().get<std::string>(), std::nullopt};
    // Runs after "fail", so an operation named under both keys ends up succeeding.
    for (const json& operation : script.value("succeed", json::array()))
      kit.failures.erase(operation.get<std::string>());
    if (script.value("forget_scores", false)) std::remove(PendingScoresPath().c_str());
  } catch (const json::exception& e) {
    return *error = std::string("a value of the wrong kind: ") + e.what(), false;
  }
  // Comes last and needs a signed-in player, so a script with both "authenticated" and "sign_out"
  // true signs in and out again with one playerDidLogOut. If nobody is signed in, nothing is
  // cleared or sent.
  if (script.value("sign_out", false) && kit.authenticated) {
    kit.authenticated = false;
    {
      std::lock_guard<std::mutex> lock(State().mutex);
      State().held.clear();
    }
    Answer("playerDidLogOut", "");
  }
  return true;
}

// The kit is reset before the lock is taken. Neither the pending-score file nor the profile's
// system version is set back here; the "forget_scores" key drops the file.
void ResetGameCenterService() {
  GetGameKit().ResetForTests();
  std::lock_guard<std::mutex> lock(State().mutex);
  State().enabled = true;
  State().bannersShown = false;
  State().held.clear();
}

void WaitForGameCenter() { GetGameKit().WaitUntilIdle(); }

// ---- The entry points

KORVA_EXPORT int _gameCenterIsGameCenterAvailable() {
  // Every _gameCenter call reports itself before testing availability, so calls made while the
  // service is off are passed on as well.
  PluginEntryPointCalled("_gameCenterIsGameCenterAvailable", {});
  return Available() ? 1 : 0;
}

KORVA_EXPORT void _gameCenterAuthenticateLocalPlayer() {
  PluginEntryPointCalled("_gameCenterAuthenticateLocalPlayer", {});
  if (!Available()) return;
  FakeGameKit& kit = GetGameKit();
  kit.Authenticate([](const std::optional<PlatformError>& error) {
    if (error) {
      Answer("playerAuthenticationFailed", gamecenterservice::DescribeError(*error));
      return;
    }
    // Sent before AfterSignIn starts its requests, so the script hears of the sign-in ahead of the
    // achievements and the retried scores. The alias is read from the kit at completion, not when
    // the call was made.
    Answer("playerDidAuthenticate", GetGameKit().alias.value_or(""));
    AfterSignIn();
  });
}

KORVA_EXPORT int _gameCenterIsPlayerAuthenticated() {
  PluginEntryPointCalled("_gameCenterIsPlayerAuthenticated", {});
  return Available() && GetGameKit().authenticated ? 1 : 0;
}

namespace {

// Returns null for an absent text but a one-byte block for "", so the caller can tell them apart.
// The copy comes from malloc and includes the terminator; nothing here frees it, as the pointer is
// handed over to the caller.
char* HandOverOrNull(const std::optional<std::string>& text) {
  if (!text) return nullptr;
  char* copy = static_cast<char*>(std::malloc(text->size() + 1));
  std::memcpy(copy, text->c_str(), text->size() + 1);
  WatchPluginResult(copy);
  return copy;
}

}  // namespace

KORVA_EXPORT char* _gameCenterPlayerAlias() {
  PluginEntryPointCalled("_gameCenterPlayerAlias", {});
  FakeGameKit& kit = GetGameKit();
  return HandOverOrNull(Available() && kit.authenticated ? kit.alias : std::nullopt);
}

KORVA_EXPORT char* _gameCenterPlayerIdentifier() {
  PluginEntryPointCalled("_gameCenterPlayerIdentifier", {});
  FakeGameKit& kit = GetGameKit();
  return HandOverOrNull(Available() && kit.authenticated ? kit.playerID : std::nullopt);
}

// Does not require a signed-in player, unlike the alias and the identifier.
KORVA_EXPORT int _gameCenterIsUnderage() {
  PluginEntryPointCalled("_gameCenterIsUnderage", {});
  return Available() && GetGameKit().underage ? 1 : 0;
}

// Fetches the friends' ids and then their player data through LoadPlayers, so the answers bear the
// same names as those of _gameCenterLoadPlayerData. With no friends, "[]" is sent at once and no
// player request is made.
KORVA_EXPORT void _gameCenterRetrieveFriends(int loadProfileImages) {
  PluginEntryPointCalled("_gameCenterRetrieveFriends", {Flag(loadProfileImages)});
  if (!Available() || !GetGameKit().authenticated) return;
  const bool withPhotos = loadProfileImages != 0;
  GetGameKit().LoadFriends(
      [withPhotos](const std::vector<std::string>& ids, const std::optional<PlatformError>& error) {
        if (error) {
          Answer("loadPlayerDataDidFail", gamecenterservice::DescribeError(*error));
        } else if (ids.empty()) {
          Answer("loadPlayerDataDidLoad", "[]");
        } else {
          LoadPlayers(ids, withPhotos);
        }
      });
}

KORVA_EXPORT void _gameCenterLoadPlayerData(const char* playerIds, int loadProfileImages) {
  PluginEntryPointCalled("_gameCenterLoadPlayerData", {Text(playerIds), Flag(loadProfileImages)});
  if (!Available()) return;
  std::vector<std::string> ids;
  std::istringstream list(Text(playerIds));
  std::string id;
  // Splits at commas and drops empty parts, so "a,,b" asks for a and b; spaces are not trimmed. A
  // null or empty list still goes on to LoadPlayers, with no ids.
  while (std::getline(list, id, ','))
    if (!id.empty()) ids.push_back(id);
  LoadPlayers(ids, loadProfileImages != 0);
}

KORVA_EXPORT void _gameCenterLoadProfilePhotoForLocalPlayer() {
  PluginEntryPointCalled("_gameCenterLoadProfilePhotoForLocalPlayer", {});
  if (!Available()) return;
  LoadPhotoOf("", GetGameKit().playerID);
}

KORVA_EXPORT void _gameCenterLoadLeaderboardLeaderboardTitles() {
  PluginEntryPointCalled("_gameCenterLoadLeaderboardLeaderboardTitles", {});
  if (!Available()) return;
  FakeGameKit& kit = GetGameKit();
  // The titles are read straight from the kit's fields and not through one of its requests, so a
  // scripted failure has to be looked up here, and the answer goes out before this call returns.
  auto failure = kit.failures.find("titles");
  if (failure != kit.failures.end()) {
    Answer("loadCategoryTitlesDidFail", gamecenterservice::DescribeError(failure->second));
    return;
  }
  json titles = json::object();
  // The title is the key and the category the value; a board without a title uses its category for
  // both. If two boards share a title, the one visited later stays.
  for (const auto& [category, reply] : kit.leaderboards)
    titles[reply.title.value_or(category)] = category;
  Answer("categoriesDidLoad", Dump(titles));
}

KORVA_EXPORT void _gameCenterReportScore(int64_t score, const char* leaderboardId) {
  PluginEntryPointCalled("_gameCenterReportScore", {Int(score), Text(leaderboardId)});
  if (!Available()) return;
  // Passing true marks a fresh report, so a failed score is stored and retried at the next
  // sign-in.
  ReportScoreNow(gamecenterservice::PendingScore{Text(leaderboardId), score}, true);
}

KORVA_EXPORT void _gameCenterShowLeaderboardWithTimeScope(int timeScope) {
  PluginEntryPointCalled("_gameCenterShowLeaderboardWithTimeScope", {Int(timeScope)});
  // The time scope goes only into the reported call arguments; the recorded screen text is the
  // same for every value.
  if (Available()) GetGameKit().RecordScreen("present leaderboard");
}

KORVA_EXPORT void _gameCenterShowLeaderboardWithTimeScopeAndLeaderboardId(
    int timeScope, const char* leaderboardId) {
  PluginEntryPointCalled("_gameCenterShowLeaderboardWithTimeScopeAndLeaderboardId",
                         {Int(timeScope), Text(leaderboardId)});
  if (Available()) GetGameKit().RecordScreen("present leaderboard " + Text(leaderboardId));
}

KORVA_EXPORT void _gameCenterRetrieveScores(int friendsOnly, int timeScope, int start, int length) {
  PluginEntryPointCalled("_gameCenterRetrieveScores",
                         {Flag(friendsOnly), Int(timeScope), Int(start), Int(length)});
  // The empty player list makes LoadScores select by rank, from start up to but not including
  // start + length.
  if (Available()) LoadScores("", friendsOnly != 0 ? 1 : 0, timeScope, start, length, {});
}

KORVA_EXPORT void _gameCenterRetrieveScoresForLeaderboard(int friendsOnly, int timeScope, int start,
                                                          int length, const char* leaderboardId) {
  PluginEntryPointCalled(
      "_gameCenterRetrieveScoresForLeaderboard",
      {Flag(friendsOnly), Int(timeScope), Int(start), Int(length), Text(leaderboardId)});
  if (Available())
    LoadScores(Text(leaderboardId), friendsOnly != 0 ? 1 : 0, timeScope, start, length, {});
}

KORVA_EXPORT void _gameCenterRetrieveScoresForPlayerId(const char* playerId) {
  PluginEntryPointCalled("_gameCenterRetrieveScoresForPlayerId", {Text(playerId)});
  // A null id becomes "", yet the list still holds one element, so LoadScores stays in its
  // by-player mode. The fixed range of 1 to 1 goes into the request but does not filter the reply.
  if (Available()) LoadScores("", 0, 2, 1, 1, {Text(playerId)});
}

KORVA_EXPORT void _gameCenterRetrieveScoresForPlayerIdAndLeaderboard(const char* playerId,
                                                                     const char* leaderboardId) {
  PluginEntryPointCalled("_gameCenterRetrieveScoresForPlayerIdAndLeaderboard",
                         {Text(playerId), Text(leaderboardId)});
  if (Available()) LoadScores(Text(leaderboardId), 0, 2, 1, 1, {Text(playerId)});
}

KORVA_EXPORT void _gameCenterReportAchievement(const char* identifier, float percent) {
  PluginEntryPointCalled("_gameCenterReportAchievement", {Text(identifier), Single(percent)});
  if (!Available()) return;
  GameKitAchievement achievement;
  achievement.identifier = Text(identifier);
  achievement.percentComplete = percent;
  // Completion is derived from the percentage alone: 99.9 is still open, 100 and above is
  // complete.
  achievement.completed = percent >= 100.0f;
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    achievement.showsCompletionBanner = State().bannersShown;
  }
  // The held list changes only after the platform has accepted the report, so a failure leaves it
  // as it was. The achievement is captured by value since the handler may outlive this call.
  GetGameKit().ReportAchievement(
      achievement, [achievement](const std::optional<PlatformError>& error) {
        if (error) {
          Answer("reportAchievementDidFail", gamecenterservice::DescribeError(*error));
          return;
        }
        {
          std::lock_guard<std::mutex> lock(State().mutex);
          std::vector<GameKitAchievement>& held = State().held;
          bool found = false;
          for (GameKitAchievement& entry : held) {
            // A known entry takes over only percentage and completion, keeping its hidden flag and
            // date. An identifier not yet held is appended below as a new entry.
            if (entry.identifier != achievement.identifier) continue;
            entry.percentComplete = achievement.percentComplete;
            entry.completed = achievement.completed;
            found = true;
          }
          if (!found) held.push_back(achievement);
        }
        Answer("reportAchievementDidFinish", achievement.identifier.value_or(""));
      });
}

KORVA_EXPORT void _gameCenterGetAchievements() {
  PluginEntryPointCalled("_gameCenterGetAchievements", {});
  if (!Available()) return;
  json list = json::array();
  {
    // Answers from the held list without asking the platform, under the same message name as the
    // load at sign-in; with nothing held the answer is "[]".
    std::lock_guard<std::mutex> lock(State().mutex);
    for (const GameKitAchievement& achievement : State().held)
      list.push_back(AchievementJson(achievement));
  }
  Answer("achievementsDidLoad", Dump(list));
}

KORVA_EXPORT void _gameCenterResetAchievements() {
  PluginEntryPointCalled("_gameCenterResetAchievements", {});
  if (!Available()) return;
  GetGameKit().ResetAchievements([](const std::optional<PlatformError>& error) {
    if (error) {
      Answer("resetAchievementsDidFail", gamecenterservice::DescribeError(*error));
      return;
    }
    {
      // Cleared only once the platform has reset its own achievements; after a failure the held
      // list still stands.
      std::lock_guard<std::mutex> lock(State().mutex);
      State().held.clear();
    }
    Answer("resetAchievementsDidFinish", "");
  });
}

KORVA_EXPORT void _gameCenterShowAchievements() {
  PluginEntryPointCalled("_gameCenterShowAchievements", {});
  if (Available()) GetGameKit().RecordScreen("present achievements");
}

KORVA_EXPORT void _gameCenterRetrieveAchievementMetadata() {
  PluginEntryPointCalled("_gameCenterRetrieveAchievementMetadata", {});
  if (!Available()) return;
  // Descriptions are not kept here, so each call asks the kit again.
  GetGameKit().LoadAchievementDescriptions(
      [](const std::vector<GameKitAchievementDescription>& list,
         const std::optional<PlatformError>& error) {
        if (error) {
          Answer("retrieveAchievementsMetaDataDidFail", gamecenterservice::DescribeError(*error));
          return;
        }
        json answer = json::array();
        for (const GameKitAchievementDescription& description : list)
          answer.push_back(DescriptionJson(description));
        Answer("achievementMetadataDidLoad", Dump(answer));
      });
}

KORVA_EXPORT void _gameCenterShowCompletionBannerForAchievements() {
  PluginEntryPointCalled("_gameCenterShowCompletionBannerForAchievements", {});
  if (!Available()) return;
  std::lock_guard<std::mutex> lock(State().mutex);
  // Affects achievements reported from now on, not those already sent, and sends no answer.
  State().bannersShown = true;
}

// ---- Control calls for tests

KORVA_EXPORT int _korvaGameCenterConfigure(const char* script) {
  // A null script becomes "", which is not a JSON object, so it is refused with 0 and a log line
  // like any other bad script.
  std::string why;
  if (gamecenterservice::ConfigureGameCenter(Text(script), &why)) return 1;
  LogError("Game Center stand-in script refused: " + why);
  return 0;
}

KORVA_EXPORT void _korvaGameCenterReset() { gamecenterservice::ResetGameCenterService(); }

KORVA_EXPORT void _korvaGameCenterWait() { gamecenterservice::WaitForGameCenter(); }

// What the platform received: {"achievements": [[id, percent, banner]...], "scores": [[category,
// value]...], "screens": [...], "authentications": n}.
KORVA_EXPORT char* _korvaGameCenterReceived() {
  FakeGameKit& kit = GetGameKit();
  // Waits first so that reports still being completed on the worker are not changing these lists
  // while they are copied.
  kit.WaitUntilIdle();
  json received{{"achievements", json::array()},
                {"scores", json::array()},
                {"screens", kit.screens},
                {"authentications", kit.authenticationRequests}};
  for (const GameKitAchievement& a : kit.reportedAchievements)
    received["achievements"].push_back(
        json{a.identifier.value_or(""), a.percentComplete, a.showsCompletionBanner});
  // A string followed by a number makes a JSON array: the braces would build an object only if
  // every element were itself a pair starting with a string.
  for (const GameKitScore& s : kit.reportedScores)
    received["scores"].push_back(json{s.category.value_or(""), s.value});
  const std::string text = Dump(received);
  // A malloc copy with its terminator, as in HandOverOrNull but without registering it through
  // WatchPluginResult; the caller takes the block.
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

}  // namespace gamecenterservice
