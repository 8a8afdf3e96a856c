// The analytics family of the plug-in stand-in (`_flurry...`): the session, events and timed
// events are kept as the service would receive them, the parameter text decoded exactly as the
// device's plug-in decodes it; banners, the catalog and the takeover are journaled; offers come
// from a table that tests configure, each offer's icon written as a PNG file in the caches
// folder. The service never answers scripts.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace analyticsservice {

using Parameters = std::vector<std::pair<std::string, std::string>>;

// Split at every "|||", each entry at every "||"; entries of exactly two parts are kept, a later
// key replacing an earlier one in its place.
Parameters DecodeParameters(std::string_view text);

// The icon file name of an offer: the display name without the characters " ()=<>-#/", then
// ".png".
std::string OfferIconName(const std::string& displayName);

struct ReceivedEvent {
  std::string kind;  // "session", "event", "end", "error"
  std::string name;
  Parameters parameters;
  bool timed = false;
};
std::vector<ReceivedEvent> GetReceivedEvents();

// {"offers": {"hook": [{"appName": ..., "appPrice": ..., "appDescription": ...,
//  "referralUrl": ..., "iconSize": N}, ...]}}; false with the reason in *error.
bool ConfigureAnalytics(const std::string& json, std::string* error);
void ResetAnalytics();

}  // namespace analyticsservice

extern "C" {
void _flurryStartSession(const char* apiKey);
void _flurryLogEvent(const char* eventName, int isTimed);
void _flurryLogEventWithParameters(const char* eventName, const char* parameters, int isTimed);
void _flurryEndTimedEvent(const char* eventName, const char* parameters);
void _flurrySetAge(int age);
void _flurrySetGender(const char* gender);
void _flurrySetSessionReportsOnCloseEnabled(int enabled);
void _flurrySetSessionReportsOnPauseEnabled(int enabled);
void _flurrySetAppCircleEnabled(int enabled);
void _flurryGetHook(const char* hookName, int x, int y);
void _flurryUpdateHook();
void _flurryRemoveHook();
void _flurryOpenCatalog(const char* hookName, const char* orientation, int animated);
void _flurryOpenTakeover(const char* hookName, const char* orientation);
char* _flurryGetOffer(const char* hookName);  // null without an offer
int _flurryGetOfferCount(const char* hookName);

int _korvaAnalyticsConfigure(const char* script);  // 1, or 0 with the reason logged
void _korvaAnalyticsReset();
int _korvaAnalyticsReceivedCount();
// One received entry as JSON: {"kind", "name", "parameters": [[key, value], ...], "timed"}.
char* _korvaAnalyticsReceived(int index);
// The device's uncaught native error, reported once a session has started.
void _korvaAnalyticsRaiseUncaught(const char* reason);
}
