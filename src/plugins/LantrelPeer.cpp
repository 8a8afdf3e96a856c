/*
 * Drains a queue of numbered text commands kept in PlayerPrefs, standing in for the process that
 * would answer them. Each run walks from the done counter to the last queued number, decodes the
 * line, journals it as a plug-in call and stores the scripted answer for its word, if there is
 * one. Runs come either from a direct call or from a background thread, and one mutex keeps them
 * from overlapping.
 */
#include "plugins/LantrelPeer.h"

#include <atomic>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "core/Logging.h"
#include "platform/PlayerPrefs.h"
#include "plugins/PluginStandIn.h"

#define KORVA_EXPORT extern "C" __attribute__((visibility("default")))

namespace lantrelpeer {

using nlohmann::json;

namespace {

// The facade's texts (managed/PlatformServices/Plugins/Lantrel/LantrelLiterals.cs).
constexpr const char* kCommandKeyPrefix = "lantrel.command.";
constexpr const char* kLastCommandKey = "lantrel.command.last";
constexpr const char* kDoneCommandKey = "lantrel.peer.done";  // written by the peer alone
constexpr char kArgumentSeparator = '\x1f';
constexpr size_t kWordLength = 3;

struct PeerState {
  std::mutex mutex;  // one runner at a time
  std::mutex answersMutex;
  std::map<std::string, std::pair<std::string, std::string>> answers;  // word -> key, text
  std::thread thread;
  std::atomic<bool> running{false};
  std::atomic<int> ranByThread{0};
};

PeerState& State() {
  // Never deleted, so no destructor meets a thread still running at exit, which would terminate
  // the process.
  static PeerState* state = new PeerState;
  return *state;
}

}  // namespace

// Splits a line into a three-character word and its arguments: "abc1", separator, "2" gives "abc"
// with "1" and "2". A bare "abc" has no arguments, while "abc" plus one separator has two empty
// ones. Returns false below three characters.
bool DecodeCommandLine(const std::string& line, std::string* word,
                       std::vector<std::string>* arguments) {
  if (line.size() < kWordLength) return false;
  *word = line.substr(0, kWordLength);
  arguments->clear();
  if (line.size() == kWordLength) return true;
  size_t start = kWordLength;
  for (;;) {
    const size_t end = line.find(kArgumentSeparator, start);
    std::string argument = line.substr(start, end == std::string::npos ? end : end - start);
    if (!argument.empty() && argument[0] == '"') {
      // Splitting comes first, so a separator inside a quoted argument must arrive escaped. Text
      // that fails to parse as a JSON string is kept raw.
      const json text = json::parse(argument, nullptr, false);
      if (text.is_string()) argument = text.get<std::string>();
    }
    arguments->push_back(argument);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return true;
}

int RunQueuedCommands() {
  PeerState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  // Read once: commands queued during the run wait for the next one. With done 4 and last 6, keys
  // 5 and 6 run and the result is 2.
  const int last = PlayerPrefs::GetInt(kLastCommandKey, 0);
  int done = PlayerPrefs::GetInt(kDoneCommandKey, 0);
  int ran = 0;
  while (done < last) {
    const std::string key = kCommandKeyPrefix + std::to_string(done + 1);
    const std::string line = PlayerPrefs::GetString(key, "");
    std::string word;
    std::vector<std::string> arguments;
    if (DecodeCommandLine(line, &word, &arguments)) {
      std::vector<std::string> journaled = {word};
      journaled.insert(journaled.end(), arguments.begin(), arguments.end());
      PluginEntryPointCalled("lantrelCommand", journaled);
      std::pair<std::string, std::string> answer;
      {
        std::lock_guard<std::mutex> answers(state.answersMutex);
        auto found = state.answers.find(word);
        if (found != state.answers.end()) answer = found->second;
      }
      // Stored before the done counter moves, so whoever sees the counter advance finds the answer
      // in place.
      if (!answer.first.empty()) PlayerPrefs::SetString(answer.first, answer.second);
    } else {
      LogWarning("The services peer skipped the empty command " + key);
    }
    // Skipped lines are deleted and counted too, otherwise one short line would block the queue.
    PlayerPrefs::DeleteKey(key);
    PlayerPrefs::SetInt(kDoneCommandKey, ++done);
    ++ran;
  }
  return ran;
}

KORVA_EXPORT int _korvaLantrelPeerRun() { return RunQueuedCommands(); }

KORVA_EXPORT void _korvaLantrelPeerStart() {
  PeerState& state = State();
  if (state.running.exchange(true)) return;
  state.ranByThread = 0;
  state.thread = std::thread([&state] {
    while (state.running) state.ranByThread += RunQueuedCommands();
  });
}

KORVA_EXPORT int _korvaLantrelPeerStop() {
  PeerState& state = State();
  if (!state.running.exchange(false)) return 0;
  // The thread finishes its current run first, so the total returned includes it.
  state.thread.join();
  return state.ranByThread;
}

KORVA_EXPORT int _korvaLantrelPeerAnswers(const char* script) {
  const json answers = json::parse(script == nullptr ? "" : script, nullptr, false);
  std::map<std::string, std::pair<std::string, std::string>> table;
  if (!answers.is_object()) {
    LogError("Services peer answers refused: not a JSON object");
    return 0;
  }
  // Fills a local table, so a bad entry leaves the previous answers untouched.
  for (const auto& [word, answer] : answers.items()) {
    if (!answer.is_object() || !answer.value("key", json()).is_string() ||
        !answer.value("text", json()).is_string()) {
      LogError("Services peer answers refused: " + word + " needs a key and a text");
      return 0;
    }
    table[word] = {answer["key"].get<std::string>(), answer["text"].get<std::string>()};
  }
  std::lock_guard<std::mutex> lock(State().answersMutex);
  State().answers = std::move(table);
  return 1;
}

KORVA_EXPORT void _korvaLantrelPeerReset() {
  // Must precede taking the run mutex: joining while holding it could deadlock with a run waiting
  // for it.
  _korvaLantrelPeerStop();
  {
    std::lock_guard<std::mutex> lock(State().answersMutex);
    State().answers.clear();
  }
  std::lock_guard<std::mutex> lock(State().mutex);
  const int last = PlayerPrefs::GetInt(kLastCommandKey, 0);
  for (int n = PlayerPrefs::GetInt(kDoneCommandKey, 0) + 1; n <= last; ++n)
    PlayerPrefs::DeleteKey(kCommandKeyPrefix + std::to_string(n));
  // Catches up with the last number instead of returning to zero, so later commands continue the
  // numbering.
  PlayerPrefs::SetInt(kDoneCommandKey, last);
}

}  // namespace lantrelpeer
