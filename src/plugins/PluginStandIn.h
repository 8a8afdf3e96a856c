// The headless stand-in for the device's native plug-in services (alerts, Game Center, social
// networks, cloud storage, analytics): every entry point a script calls is journaled, and a
// responder script loaded by a test (or named by KORVA_PLUGIN_SCRIPT) decides what a person or
// a service would answer, when, and from which thread. Answers travel through the engine's real
// send-message queue and pauses through the player's pause, reached through the sinks the player
// installs, so this area needs nothing of the engine above core.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

struct PluginSinks {
  // The engine's send-message entry point (any thread): object name, method name, payload.
  void (*sendMessage)(const char* object, const char* method, const char* text) = nullptr;
  // The player's pause around a native modal screen (main thread).
  void (*pausePlayer)(bool pause) = nullptr;
  // The player's frame number, for the journal.
  int (*frameNumber)() = nullptr;
};

// Installed by the player at start-up; until then answers are dropped and frames read -1.
void SetPluginSinks(const PluginSinks& sinks);

struct PluginCall {
  int frame;
  std::string name;
  std::vector<std::string> arguments;  // as the entry point decoded them, in signature order
};

// Journals one call of an entry point and answers it as the responder script says.
void PluginEntryPointCalled(const char* name, std::initializer_list<std::string> arguments);
void PluginEntryPointCalled(const char* name, const std::vector<std::string>& arguments);
// The same for an entry point that shows a native modal screen (an alert, a prompt, a page, a
// composer): a rule that answers at once holds the player paused around its answer, as the
// screen does while it is shown; the player resumes before the answer is delivered.
void PluginScreenShown(const char* name, std::initializer_list<std::string> arguments);
// The pause of a screen the service answers itself (main thread), journaled.
void PausePlayerFromNative(bool pause);
// Removes the rules for one entry point; returns how many there were.
int DropPluginResponderRules(const std::string& on);

// Sends one answer of a service through the send-message queue (any thread); dropped until the
// player has installed its sinks.
void SendPluginAnswer(const std::string& object, const std::string& method,
                      const std::string& text);

// Responder scripts: one JSON object a line ("#" lines and blank lines skipped), e.g.
//   {"on": "_etceteraShowAlert", "answer": {"object": "EtceteraManager",
//    "method": "alertViewClickedButton", "text": "OK"}, "after_ms": 0, "thread": false,
//    "modal": false, "times": 1}
// "answer" may also be a list of answers, sent in order. "after_ms" > 0 or "thread": true sends
// from a worker thread (after the delay, real milliseconds); "modal" pauses the player from the
// call until the answer is sent; "times" is how many calls the rule answers (-1: every call).
// Rules are tried in the order loaded. Returns the number of rules, or -1 with the reason
// (file line included) in *error; a bad script changes nothing.
int LoadPluginResponderScript(const std::string& text, std::string* error);
// Rules, journal and answers not yet sent are dropped, and the worker thread is joined.
void ResetPluginStandIn();

std::vector<PluginCall> GetPluginJournal();
int GetPluginJournalCount();
// One call of the journal; false past the end.
bool GetPluginJournalEntry(int index, PluginCall* call);
int GetPendingPluginAnswerCount();  // scheduled on the worker, not yet sent

// Native results handed to the script runtime, which releases them with free(): a process that
// can see its frees (korva-testhost) reports them here, so tests can show each one released
// exactly once.
void WatchPluginResult(void* result);
void EnablePluginResultCounting();
bool IsPluginResultCountingEnabled();
// Called from the process's free(): true when the block was a watched result (counted once).
bool NotePluginResultFreed(void* block);
int GetReleasedPluginResultCount();
