/*
 * Plays the part of the device's native services: a call is journaled, the first rule loaded for
 * its name is chosen, and that rule's answers are sent through the installed sinks. Immediate
 * answers go out on the calling thread; delayed or threaded ones wait in a queue ordered by due
 * time for a worker that starts on demand and ends when the queue is empty. One mutex guards
 * rules, journal, queue and sinks, and is let go before messages or pauses go out, so those
 * callbacks may call back in. Watched results are counted apart from it, with atomics alone.
 */
#include "plugins/PluginStandIn.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/Logging.h"
#include "core/Thread.h"

namespace {

struct Answer {
  std::string object;
  std::string method;
  std::string text;
};

// The defaults make a rule answer one call, at once, on the calling thread. A rule may have no
// answers at all: it still matches and uses up one of its times, so it can hold a call silent
// ahead of a later rule.
struct Rule {
  std::string on;
  std::vector<Answer> answers;
  int afterMilliseconds = 0;
  bool onThread = false;
  bool modal = false;
  int times = 1;  // -1: every call
};

// One rule's answers travel as a unit with a single due time. The steady clock keeps the delay
// right when the wall clock is changed.
struct Scheduled {
  std::chrono::steady_clock::time_point due;
  std::vector<Answer> answers;
};

struct StandIn {
  std::mutex mutex;  // rules, journal, the worker's queue
  std::condition_variable wake;
  // Copied out under the lock before use, so a change of sinks cannot tear a set that is being
  // called.
  PluginSinks sinks;
  std::vector<Rule> rules;
  std::vector<PluginCall> journal;
  std::deque<Scheduled> queue;
  bool workerRunning = false;
  int generation = 0;        // a reset drops what the worker was about to send
  Thread* worker = nullptr;  // kept for the process: a run is joined by the next or a reset
};

// Never deleted, so a thread still running while the process exits does not meet a destroyed
// mutex. The language makes the first initialisation thread-safe.
StandIn& State() {
  static StandIn* state = new StandIn;
  return *state;
}

// Atomics outside the lock, because free() can run while the lock is held, for instance when a
// reset clears the journal, and locking again there would deadlock. Up to 64 unreleased results
// are tracked at a time; one beyond that goes uncounted.
constexpr int kWatchSlots = 64;
std::atomic<void*> g_Watched[kWatchSlots];
std::atomic<int> g_WatchedCount{0};
std::atomic<int> g_Released{0};
std::atomic<bool> g_CountingEnabled{false};

// Call it without the state's lock, since the sink may lead back into an entry point. The pointers
// passed are good just for the length of each call. Without a sink the answers are dropped.
void Send(const PluginSinks& sinks, const std::vector<Answer>& answers) {
  if (sinks.sendMessage == nullptr) return;
  for (const Answer& answer : answers)
    sinks.sendMessage(answer.object.c_str(), answer.method.c_str(), answer.text.c_str());
}

// Runs while there is work and then ends; ScheduleOnWorker starts it again. It holds the lock
// except while waiting and while sending.
void* WorkerMain(void*) {
  StandIn& state = State();
  std::unique_lock<std::mutex> lock(state.mutex);
  while (!state.queue.empty()) {
    // Copied, not referenced, because the wait lets the lock go and a reset may then clear the
    // queue this entry lives in.
    const auto due = state.queue.front().due;
    const int generation = state.generation;
    // True means a reset, so the loop looks at the queue afresh; false means the due time has
    // come. A newly scheduled batch also wakes the thread, but the condition stays false and the
    // wait goes on, which is right since no later batch is due before the front one.
    if (state.wake.wait_until(
            lock, due, [&] { return state.generation != generation || state.queue.empty(); }))
      continue;  // reset while waiting
    Scheduled next = std::move(state.queue.front());
    state.queue.pop_front();
    // The batch is already off the queue when the lock is let go, so a reset from here on cannot
    // recall it, but does wait until it has been sent.
    const PluginSinks sinks = state.sinks;
    lock.unlock();
    Send(sinks, next.answers);
    lock.lock();
  }
  // Cleared under the same hold of the lock that found the queue empty. A scheduler therefore
  // either adds its batch before that test or sees the worker as stopped and starts it again; no
  // batch falls between.
  state.workerRunning = false;
  state.wake.notify_all();
  return nullptr;
}

// With the state's lock held.
void ScheduleOnWorker(StandIn& state, Scheduled scheduled) {
  // Answers leave in the order scheduled, never overtaking one due earlier.
  if (!state.queue.empty() && scheduled.due < state.queue.back().due)
    scheduled.due = state.queue.back().due;
  // Due times now never fall from front to back: a batch due in 100 ms placed behind one due in
  // 500 ms is moved to 500, so the worker need watch just the front.
  state.queue.push_back(std::move(scheduled));
  state.wake.notify_all();
  if (state.workerRunning) return;
  if (state.worker == nullptr) {
    state.worker = new Thread;
    state.worker->SetName("Plug-in services");
  } else {
    // Joins the finished run before the thread object is used again. Waiting with the lock held
    // cannot deadlock, because the old run cleared workerRunning as its last work under the lock
    // and needs it no more.
    state.worker->WaitForExit();
  }
  state.workerRunning = state.worker->Run(&WorkerMain, nullptr);
}

// Checks the keys and types first, so the reads at the end cannot throw. The returns use the comma
// operator: the reason is stored, then false is returned. An unknown key is refused, so a misspelt
// "text" does not pass as an empty one.
bool ReadAnswer(const nlohmann::json& value, Answer* answer, std::string* why) {
  if (!value.is_object()) return *why = "an answer must be an object", false;
  for (auto it = value.begin(); it != value.end(); ++it) {
    if (it.key() != "object" && it.key() != "method" && it.key() != "text")
      return *why = "unknown answer key \"" + it.key() + "\"", false;
    if (!it.value().is_string())
      return *why = "answer key \"" + it.key() + "\" takes a string", false;
  }
  if (!value.contains("object") || !value.contains("method"))
    return *why = "an answer needs \"object\" and \"method\"", false;
  answer->object = value["object"].get<std::string>();
  answer->method = value["method"].get<std::string>();
  answer->text = value.value("text", std::string());
  return true;
}

// Fills a rule from one line, starting from the defaults of Rule. On failure the rule may be half
// filled, so the caller must drop it.
bool ReadRule(const std::string& line, Rule* rule, std::string* why) {
  // The last argument turns exceptions off: bad JSON comes back as a discarded value, which is
  // tested next.
  nlohmann::json value = nlohmann::json::parse(line, nullptr, false);
  if (value.is_discarded() || !value.is_object()) return *why = "not a JSON object", false;
  for (auto it = value.begin(); it != value.end(); ++it) {
    const std::string& key = it.key();
    const nlohmann::json& field = it.value();
    if (key == "on") {
      if (!field.is_string() || field.get<std::string>().empty())
        return *why = "\"on\" takes an entry point's name", false;
      rule->on = field.get<std::string>();
    } else if (key == "answer") {
      if (field.is_array()) {
        for (const nlohmann::json& element : field) {
          Answer answer;
          if (!ReadAnswer(element, &answer, why)) return false;
          rule->answers.push_back(answer);
        }
      } else {
        Answer answer;
        if (!ReadAnswer(field, &answer, why)) return false;
        rule->answers.push_back(answer);
      }
    } else if (key == "after_ms") {
      // The range is checked at 64 bits before the value is narrowed to int, so 600000, ten
      // minutes, is the longest delay and 600001 is refused.
      if (!field.is_number_integer() || field.get<int64_t>() < 0 || field.get<int64_t>() > 600000)
        return *why = "\"after_ms\" takes 0 to 600000 milliseconds", false;
      rule->afterMilliseconds = field.get<int>();
    } else if (key == "thread" || key == "modal") {
      if (!field.is_boolean()) return *why = "\"" + key + "\" takes true or false", false;
      (key == "thread" ? rule->onThread : rule->modal) = field.get<bool>();
    } else if (key == "times") {
      if (!field.is_number_integer() || field.get<int64_t>() < -1 || field.get<int64_t>() == 0)
        return *why = "\"times\" takes a positive count or -1", false;
      rule->times = field.get<int>();
    } else {
      return *why = "unknown key \"" + key + "\"", false;
    }
  }
  if (rule->on.empty()) return *why = "a rule needs \"on\"", false;
  // Tested after the loop because it joins several keys, which may come in any order. A modal rule
  // takes the immediate path, where the pause and the sending share the calling thread.
  if (rule->modal && (rule->onThread || rule->afterMilliseconds > 0))
    return *why = "a modal screen answers on the calling thread", false;
  return true;
}

// The caller must not hold the state's lock: it is taken here for the journal and is not
// recursive. The entry is written before the sink runs, so whatever the sink journals comes after
// it, and it is written even when no pause sink is installed.
void PausePlayer(StandIn& state, const PluginSinks& sinks, bool pause) {
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    const int frame = sinks.frameNumber != nullptr ? sinks.frameNumber() : -1;
    state.journal.push_back(PluginCall{frame, "PausePlayerFromNative", {pause ? "1" : "0"}});
  }
  if (sinks.pausePlayer != nullptr) sinks.pausePlayer(pause);
}

}  // namespace

// The inner block ends the lock early because loading a script takes the same mutex. With the
// variable set, each call adds the file's rules behind those already loaded; a file that cannot be
// read or parsed is logged and the sinks stay installed.
void SetPluginSinks(const PluginSinks& sinks) {
  StandIn& state = State();
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    state.sinks = sinks;
  }
  // A player run can take its answers from a file; tests load theirs through the control calls.
  const char* path = std::getenv("KORVA_PLUGIN_SCRIPT");
  if (path == nullptr || *path == '\0') return;
  std::ifstream file(path);
  if (!file) {
    LogError(std::string("Plug-in responder script ") + path + " cannot be read");
    return;
  }
  std::stringstream text;
  text << file.rdbuf();
  std::string why;
  if (LoadPluginResponderScript(text.str(), &why) < 0)
    LogError(std::string("Plug-in responder script ") + path + ": " + why);
}

// Sends at once on the calling thread, with no journal entry and no rule consulted. It does not
// pass through the worker's queue, so it can arrive ahead of answers scheduled earlier.
void SendPluginAnswer(const std::string& object, const std::string& method,
                      const std::string& text) {
  PluginSinks sinks;
  {
    StandIn& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    sinks = state.sinks;
  }
  Send(sinks, {Answer{object, method, text}});
}

// Parses into a local list and takes the lock just to append it, so a bad line leaves the loaded
// rules as they were and other threads never see half a script.
int LoadPluginResponderScript(const std::string& text, std::string* error) {
  std::vector<Rule> rules;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    const size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    Rule rule;
    std::string why;
    if (!ReadRule(line, &rule, &why)) {
      if (error != nullptr) *error = "line " + std::to_string(number) + ": " + why;
      return -1;
    }
    rules.push_back(std::move(rule));
  }
  StandIn& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  for (Rule& rule : rules) state.rules.push_back(std::move(rule));
  // Moving the elements out leaves the vector's size alone, so it still gives the number loaded.
  return static_cast<int>(rules.size());
}

// Sinks and the released count are kept. It must not be called from the worker, for example inside
// the message sink, because it would wait for its own thread to end.
void ResetPluginStandIn() {
  StandIn& state = State();
  std::unique_lock<std::mutex> lock(state.mutex);
  state.rules.clear();
  state.journal.clear();
  state.queue.clear();
  // An emptied queue alone would not be enough: the lock is free during the wait below, so another
  // thread may queue a new batch before the worker wakes. The changed number still ends the old
  // wait, and the new batch gets its own due time.
  ++state.generation;
  state.wake.notify_all();
  // The worker finds nothing left and ends; it is joined here so that no thread outlives a
  // reset. It has let the lock go once it reads as stopped, so the join cannot wait on us.
  state.wake.wait(lock, [&] { return !state.workerRunning; });
  if (state.worker != nullptr) state.worker->WaitForExit();
}

namespace {

// Journals the call even when no rule matches; a screen without a rule is then neither paused nor
// answered. At most one rule answers a call, the earliest loaded for that name.
void EntryPointCalled(const char* name, std::vector<std::string> arguments, bool screen) {
  StandIn& state = State();
  std::unique_lock<std::mutex> lock(state.mutex);
  // The frame sink runs with the lock held, so it must not call back into this code.
  const int frame = state.sinks.frameNumber != nullptr ? state.sinks.frameNumber() : -1;
  state.journal.push_back(PluginCall{frame, name, std::move(arguments)});
  for (auto it = state.rules.begin(); it != state.rules.end(); ++it) {
    if (it->on != name) continue;
    // Copied before the count goes down, since erasing the rule would leave the iterator dangling.
    // A rule with times 2 drops to 1 on the first call and is erased on the second; one with -1
    // skips the countdown and stays.
    Rule rule = *it;
    if (it->times > 0 && --it->times == 0) state.rules.erase(it);
    if (rule.onThread || rule.afterMilliseconds > 0) {
      ScheduleOnWorker(state, Scheduled{std::chrono::steady_clock::now() +
                                            std::chrono::milliseconds(rule.afterMilliseconds),
                                        std::move(rule.answers)});
      return;
    }
    const PluginSinks sinks = state.sinks;
    // Let go here because PausePlayer takes the lock itself and the sinks may lead back to another
    // entry point.
    lock.unlock();
    // A modal screen holds the player paused while it is shown (here it closes at once); the
    // journal shows the pause around it.
    if (rule.modal || screen) {
      PausePlayer(state, sinks, true);
      PausePlayer(state, sinks, false);
    }
    Send(sinks, rule.answers);
    return;
  }
}

}  // namespace

void PluginEntryPointCalled(const char* name, std::initializer_list<std::string> arguments) {
  EntryPointCalled(name, arguments, false);
}

void PluginEntryPointCalled(const char* name, const std::vector<std::string>& arguments) {
  EntryPointCalled(name, arguments, false);
}

void PluginScreenShown(const char* name, std::initializer_list<std::string> arguments) {
  EntryPointCalled(name, arguments, true);
}

// Copies the sinks in a block of its own, so the lock is free again when PausePlayer takes it.
void PausePlayerFromNative(bool pause) {
  StandIn& state = State();
  PluginSinks sinks;
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    sinks = state.sinks;
  }
  PausePlayer(state, sinks, pause);
}

// Affects later calls alone: answers a dropped rule has already scheduled are copies in the queue
// and are still sent.
int DropPluginResponderRules(const std::string& on) {
  StandIn& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  const size_t before = state.rules.size();
  state.rules.erase(std::remove_if(state.rules.begin(), state.rules.end(),
                                   [&](const Rule& rule) { return rule.on == on; }),
                    state.rules.end());
  return static_cast<int>(before - state.rules.size());
}

std::vector<PluginCall> GetPluginJournal() {
  StandIn& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.journal;
}

int GetPluginJournalCount() {
  StandIn& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  return static_cast<int>(state.journal.size());
}

// Copies the entry under the lock, so the caller's copy outlives a reset. When the index is out of
// range *call is left untouched.
bool GetPluginJournalEntry(int index, PluginCall* call) {
  StandIn& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  if (index < 0 || index >= static_cast<int>(state.journal.size())) return false;
  *call = state.journal[static_cast<size_t>(index)];
  return true;
}

int GetPendingPluginAnswerCount() {
  StandIn& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  return static_cast<int>(state.queue.size());
}

// Claims the first empty slot. Results handed out before counting is enabled are not watched, so
// their release is not counted later.
void WatchPluginResult(void* result) {
  if (result == nullptr || !g_CountingEnabled.load(std::memory_order_relaxed)) return;
  for (std::atomic<void*>& slot : g_Watched) {
    // Set anew for each slot, because a failed exchange writes the slot's current value into it.
    void* expected = nullptr;
    if (slot.compare_exchange_strong(expected, result)) {
      g_WatchedCount.fetch_add(1);
      return;
    }
  }
}

void EnablePluginResultCounting() { g_CountingEnabled.store(true); }

bool IsPluginResultCountingEnabled() { return g_CountingEnabled.load(); }

// Compares the pointer without reading the block, and neither locks nor allocates, so it can run
// inside free(). The early exit spares the scan of the slots when nothing is watched.
bool NotePluginResultFreed(void* block) {
  if (block == nullptr || g_WatchedCount.load(std::memory_order_relaxed) == 0) return false;
  for (std::atomic<void*>& slot : g_Watched) {
    void* expected = block;
    // The plain load skips other slots cheaply; the exchange then decides, so if two threads
    // report the same block just one of them counts it.
    if (slot.load(std::memory_order_relaxed) == block &&
        slot.compare_exchange_strong(expected, nullptr)) {
      g_WatchedCount.fetch_sub(1);
      g_Released.fetch_add(1);
      return true;
    }
  }
  return false;
}

// A total for the whole process that a reset does not clear, so a test should compare the values
// before and after its own calls.
int GetReleasedPluginResultCount() { return g_Released.load(); }
