/*
 * Implements a C plugin interface for analytics that keeps what it receives in memory. A logging
 * call is first noted through PluginEntryPointCalled, then its parameter text is decoded and the
 * event is appended to one mutex-guarded state. Offers take the other direction: a JSON script
 * loads them per hook, and a request turns the first one into an icon file and a JSON string. The
 * _korva functions load that script, read the events back, clear the state and simulate a crash
 * report, which is recorded if a session was started before it.
 */
#include "plugins/AnalyticsService.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

#include "core/Logging.h"
#include "image/Image.h"
#include "image/ImageCodecs.h"
#include "image/TextureFormat.h"
#include "platform/PlatformServices.h"
#include "platform/linux/AtomicFile.h"
#include "plugins/PluginStandIn.h"

// extern "C" keeps the names unmangled and the visibility attribute exports them even in a build
// that hides symbols by default, so they can be looked up by name.
#define KORVA_EXPORT extern "C" __attribute__((visibility("default")))

namespace analyticsservice {

using nlohmann::json;

namespace {

struct Offer {
  std::string name, price, description, referral;
  int iconSize = 57;
};

// The mutex guards the three members below it. Events stay in order of arrival, and the offers are
// keyed by hook name.
struct AnalyticsState {
  std::mutex mutex;
  bool session = false;
  std::vector<ReceivedEvent> received;
  std::map<std::string, std::vector<Offer>> offers;
};

// Allocated once and not freed, so the mutex stays valid for calls that arrive while static
// objects are being destroyed.
AnalyticsState& State() {
  static AnalyticsState* state = new AnalyticsState;
  return *state;
}

// A null string becomes empty in a recorded event but the word null in the call journal, so the
// journal can tell null from empty and the event cannot.
std::string Text(const char* text) { return text == nullptr ? std::string() : std::string(text); }
std::string Presence(const char* text) { return text == nullptr ? "null" : std::string(text); }
std::string Flag(int flag) { return flag != 0 ? "1" : "0"; }

// Takes the mutex itself, and std::mutex is not recursive: a caller that still holds it would
// deadlock.
void Receive(ReceivedEvent event) {
  std::lock_guard<std::mutex> lock(State().mutex);
  State().received.push_back(std::move(event));
}

// A small square icon of one colour made from the name, written whole through libpng.
bool WriteIcon(const std::string& path, const std::string& name, int size, std::string* why) {
  // Checked before the size is used: a negative one would become a huge size_t in the allocation
  // below. The largest accepted icon takes 1024 * 1024 * 4 bytes, which is 4 MiB.
  if (size < 1 || size > 1024) return *why = "icon size " + std::to_string(size), false;
  unsigned hash = 2166136261u;
  // The unsigned char keeps bytes above 127 from being sign-extended, and unsigned overflow wraps,
  // so a name gives the same colour on each run.
  for (unsigned char c : name) hash = (hash ^ c) * 16777619u;
  std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 4);
  for (size_t i = 0; i < pixels.size(); i += 4) {
    pixels[i] = static_cast<uint8_t>(hash);
    pixels[i + 1] = static_cast<uint8_t>(hash >> 8);
    pixels[i + 2] = static_cast<uint8_t>(hash >> 16);
    pixels[i + 3] = 255;
  }
  ImageView image(size, size, size * 4, kTexFormatRGBA32, pixels.data());
  std::string bytes;
  if (!EncodeImageToPNGString(image, &bytes)) return *why = "the icon could not be encoded", false;
  return WriteFileAtomically(path, bytes, why);
}

}  // namespace

// Each entry between the ||| separators (found from the left) that holds exactly one || is a
// pair; a later pair of a key already seen replaces its value in place. The entries are read
// where they lie in the text, without copies of them or of their parts.
Parameters DecodeParameters(std::string_view text) {
  // Pairs keep the order in which their keys first appeared: "a||1|||b||2|||a||3" gives (a, 3),
  // (b, 2).
  Parameters parameters;
  if (text.empty()) return parameters;
  size_t start = 0;
  for (bool last = false; !last;) {
    // The leftmost match decides how a longer run of bars splits: "a||||b" becomes "a" and "|b",
    // and neither is a pair.
    size_t end = text.find("|||", start);
    last = end == std::string_view::npos;
    if (last) end = text.size();
    const std::string_view entry = text.substr(start, end - start);
    // After the last entry this points past the end of the text, where substr would throw, but the
    // loop ends first. A text that ends in a separator leaves start equal to its size, which
    // substr accepts; the empty entry is then skipped.
    start = end + 3;
    const size_t at = entry.find("||");
    // "k||v||w" is skipped whole, while a final "k||" is kept with an empty value.
    if (at == std::string_view::npos || entry.find("||", at + 2) != std::string_view::npos)
      continue;
    const std::string_view key = entry.substr(0, at), given = entry.substr(at + 2);
    bool replaced = false;
    for (auto& [known, value] : parameters) {
      if (known != key) continue;
      value = given;
      replaced = true;
    }
    if (!replaced) parameters.emplace_back(key, given);
  }
  return parameters;
}

// Dropping the slash keeps the result a single path component. "Gold (x2) #1" becomes
// "Goldx21.png"; names that differ just in dropped characters share one file.
std::string OfferIconName(const std::string& displayName) {
  std::string name;
  static const std::string kDropped = " ()=<>-#/";
  for (char c : displayName)
    if (kDropped.find(c) == std::string::npos) name += c;
  return name + ".png";
}

// Returns a copy made under the lock, so the caller can walk it while further events arrive.
std::vector<ReceivedEvent> GetReceivedEvents() {
  std::lock_guard<std::mutex> lock(State().mutex);
  return State().received;
}

// Expects a script such as {"offers": {"hook": [{"appName": "A"}]}}. The offers are collected in a
// local map and swapped in at the end, so a refused script leaves the earlier ones in place, and
// an accepted one replaces them all; "{}" empties them.
bool ConfigureAnalytics(const std::string& text, std::string* error) {
  const json script = json::parse(text, nullptr, false);
  if (!script.is_object()) return *error = "not a JSON object", false;
  std::map<std::string, std::vector<Offer>> offers;
  try {
    for (const auto& [key, value] : script.items()) {
      if (key != "offers") return *error = "unknown key " + key, false;
      for (const auto& [hook, list] : value.items()) {
        for (const json& item : list) {
          Offer offer;
          // The name is required: at() throws when it is missing. The other fields have defaults,
          // but value() still throws when one is present with the wrong type.
          offer.name = item.at("appName").get<std::string>();
          offer.price = item.value("appPrice", "");
          offer.description = item.value("appDescription", "");
          offer.referral = item.value("referralUrl", "");
          offer.iconSize = item.value("iconSize", 57);
          // The hook's entry is created with its first offer, so a hook with an empty list is
          // treated like an unknown one.
          offers[hook].push_back(offer);
        }
      }
    }
  } catch (const json::exception& e) {
    return *error = e.what(), false;
  }
  std::lock_guard<std::mutex> lock(State().mutex);
  State().offers = std::move(offers);
  return true;
}

// Ends the session too, so a simulated crash is ignored until _flurryStartSession is called again.
void ResetAnalytics() {
  std::lock_guard<std::mutex> lock(State().mutex);
  State().session = false;
  State().received.clear();
  State().offers.clear();
}

// The entry points (C names, so the namespace does not change them).

KORVA_EXPORT void _flurryStartSession(const char* apiKey) {
  // The application key is a setting of the build: the journal keeps only that one came.
  PluginEntryPointCalled("_flurryStartSession", {apiKey == nullptr ? "null" : "<withheld>"});
  {
    // The inner scope releases the mutex before Receive locks it again.
    std::lock_guard<std::mutex> lock(State().mutex);
    State().session = true;
  }
  Receive({"session", std::string(), {}, false});
}

KORVA_EXPORT void _flurryLogEvent(const char* eventName, int isTimed) {
  PluginEntryPointCalled("_flurryLogEvent", {Presence(eventName), Flag(isTimed)});
  Receive({"event", Text(eventName), {}, isTimed != 0});
}

// The null test comes first because building a string_view from a null pointer is undefined.
KORVA_EXPORT void _flurryLogEventWithParameters(const char* eventName, const char* parameters,
                                                int isTimed) {
  PluginEntryPointCalled("_flurryLogEventWithParameters",
                         {Presence(eventName), Presence(parameters), Flag(isTimed)});
  Receive({"event", Text(eventName),
           DecodeParameters(parameters == nullptr ? std::string_view() : parameters),
           isTimed != 0});
}

KORVA_EXPORT void _flurryEndTimedEvent(const char* eventName, const char* parameters) {
  PluginEntryPointCalled("_flurryEndTimedEvent", {Presence(eventName), Presence(parameters)});
  Receive({"end", Text(eventName),
           DecodeParameters(parameters == nullptr ? std::string_view() : parameters), true});
}

// From here to _flurryOpenTakeover the calls are journalled but add no event, so the received
// count does not change.
KORVA_EXPORT void _flurrySetAge(int age) {
  PluginEntryPointCalled("_flurrySetAge", {std::to_string(age)});
}

KORVA_EXPORT void _flurrySetGender(const char* gender) {
  PluginEntryPointCalled("_flurrySetGender", {Presence(gender)});
}

KORVA_EXPORT void _flurrySetSessionReportsOnCloseEnabled(int enabled) {
  PluginEntryPointCalled("_flurrySetSessionReportsOnCloseEnabled", {Flag(enabled)});
}

KORVA_EXPORT void _flurrySetSessionReportsOnPauseEnabled(int enabled) {
  PluginEntryPointCalled("_flurrySetSessionReportsOnPauseEnabled", {Flag(enabled)});
}

KORVA_EXPORT void _flurrySetAppCircleEnabled(int enabled) {
  PluginEntryPointCalled("_flurrySetAppCircleEnabled", {Flag(enabled)});
}

KORVA_EXPORT void _flurryGetHook(const char* hookName, int x, int y) {
  PluginEntryPointCalled("_flurryGetHook",
                         {Presence(hookName), std::to_string(x), std::to_string(y)});
}

KORVA_EXPORT void _flurryUpdateHook() { PluginEntryPointCalled("_flurryUpdateHook", {}); }

KORVA_EXPORT void _flurryRemoveHook() { PluginEntryPointCalled("_flurryRemoveHook", {}); }

KORVA_EXPORT void _flurryOpenCatalog(const char* hookName, const char* orientation, int animated) {
  PluginEntryPointCalled("_flurryOpenCatalog",
                         {Presence(hookName), Presence(orientation), Flag(animated)});
}

KORVA_EXPORT void _flurryOpenTakeover(const char* hookName, const char* orientation) {
  PluginEntryPointCalled("_flurryOpenTakeover", {Presence(hookName), Presence(orientation)});
}

// Hands out the hook's first offer without removing it, so repeated calls return the same one;
// null means there is none. A failed icon write is just logged, and the JSON still carries the
// icon's path. The result is a malloc block.
KORVA_EXPORT char* _flurryGetOffer(const char* hookName) {
  PluginEntryPointCalled("_flurryGetOffer", {Presence(hookName)});
  Offer offer;
  {
    // The offer is copied out so that the mutex is not held while the icon is encoded and written.
    std::lock_guard<std::mutex> lock(State().mutex);
    auto found = State().offers.find(Text(hookName));
    if (found == State().offers.end() || found->second.empty()) return nullptr;
    offer = found->second.front();
  }
  const std::string icon = GetUserCachesFolder() + "/" + OfferIconName(offer.name);
  std::string why;
  if (!WriteIcon(icon, offer.name, offer.iconSize, &why))
    LogError("The offer's icon was not written: " + why);
  const std::string text = json{
      {"appName", offer.name},
      {"appIcon", icon},
      {"appPrice", offer.price},
      {"appDescription", offer.description},
      {"referralUrl",
       offer.referral}}.dump();
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  std::memcpy(copy, text.c_str(), text.size() + 1);
  WatchPluginResult(copy);
  return copy;
}

// Counts all offers of the hook, although _flurryGetOffer returns just the first. find() is used
// because operator[] would add an entry for an unknown hook.
KORVA_EXPORT int _flurryGetOfferCount(const char* hookName) {
  PluginEntryPointCalled("_flurryGetOfferCount", {Presence(hookName)});
  std::lock_guard<std::mutex> lock(State().mutex);
  auto found = State().offers.find(Text(hookName));
  return found == State().offers.end() ? 0 : static_cast<int>(found->second.size());
}

KORVA_EXPORT int _korvaAnalyticsConfigure(const char* script) {
  std::string why;
  if (ConfigureAnalytics(script == nullptr ? "" : script, &why)) return 1;
  LogError("Analytics stand-in configuration refused: " + why);
  return 0;
}

KORVA_EXPORT void _korvaAnalyticsReset() { ResetAnalytics(); }

KORVA_EXPORT int _korvaAnalyticsReceivedCount() {
  std::lock_guard<std::mutex> lock(State().mutex);
  return static_cast<int>(State().received.size());
}

// Valid indexes run from 0 to the received count minus one; others give null, as any index does
// right after a reset. The caller gets its own malloc block.
KORVA_EXPORT char* _korvaAnalyticsReceived(int index) {
  ReceivedEvent event;
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    if (index < 0 || index >= static_cast<int>(State().received.size())) return nullptr;
    event = State().received[index];
  }
  // Starts as an explicit array so that an event without parameters yields [] and not null. A pair
  // (a, 1) becomes ["a","1"], which preserves the order.
  json parameters = json::array();
  for (const auto& [key, value] : event.parameters) parameters.push_back({key, value});
  const std::string text = json{
      {"kind", event.kind},
      {"name", event.name},
      {"parameters", parameters},
      {"timed", event.timed}}.dump();
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// The flag is read under the lock and the lock released before Receive takes it. Without a session
// nothing is recorded.
KORVA_EXPORT void _korvaAnalyticsRaiseUncaught(const char* reason) {
  bool session;
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    session = State().session;
  }
  if (!session) return;
  Receive(
      {"error", "Uncaught Exception", {{"message", "Crashed"}, {"reason", Text(reason)}}, false});
}

}  // namespace analyticsservice
