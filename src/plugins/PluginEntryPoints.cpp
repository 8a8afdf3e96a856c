#include "plugins/PluginEntryPoints.h"

#include <dlfcn.h>

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/Logging.h"
#include "plugins/AnalyticsService.h"
#include "plugins/CloudService.h"
#include "plugins/DeviceService.h"
#include "plugins/GameCenterService.h"
#include "plugins/LantrelPeer.h"
#include "plugins/PluginStandIn.h"
#include "plugins/SocialService.h"

// extern "C" keeps the names unmangled, so a lookup by the plain name finds them, and default
// visibility holds even in a build that hides symbols by default. Both are needed for dlsym to
// succeed in the check at the end.
#define KORVA_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Results go to the script runtime, which releases them with free(). Those of the service
// entry points are watched; the control calls' are not, so that reading the journal does not
// count as a service's result.
char* Copy(const std::string& text) {
  // The block must come from malloc because it is released with free(). The extra byte carries the
  // NUL that c_str() guarantees, so "abc" takes four bytes.
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// Registers the block before its pointer leaves, so a free on another thread cannot come ahead of
// the watch.
char* HandOver(const std::string& text) {
  char* copy = Copy(text);
  WatchPluginResult(copy);
  return copy;
}

// Renders a C string as lower-case hex so the journal shows the exact bytes received: "é" in UTF-8
// becomes "c3a9". A null pointer gives "null", which no hex text can equal, and an empty string
// gives an empty text, so the two stay apart.
std::string Bytes(const char* text) {
  if (text == nullptr) return "null";
  std::string hex;
  char digits[4];
  // Reading through unsigned char matters where plain char is signed: 0xc3 would otherwise widen
  // to a negative int and print as ffffffc3, cut to "fff" by the four-byte buffer.
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c != 0; ++c) {
    std::snprintf(digits, sizeof digits, "%02x", *c);
    hex += digits;
  }
  return hex;
}

// Declared apart from its definition because GCC does not take the attribute on a definition in
// this position. It lets the compiler check the arguments against the format.
std::string Number(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Number(const char* format, ...) {
  // The widest text asked for here is a 64-bit integer, at most 20 characters, or 16 hex digits.
  // Longer output would be cut to 63 characters, not written past the buffer.
  char buffer[64];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(buffer, sizeof buffer, format, arguments);
  va_end(arguments);
  return buffer;
}

// One journal entry, copied: the control calls read one field of it at a time.
const PluginCall* JournalEntry(int index) {
  // The pointer returned refers to this per-thread copy, so it stays valid when another thread
  // resets the journal, but the next call on the same thread overwrites it. Callers take their
  // field at once and keep no pointer. An index outside the journal gives null.
  static thread_local PluginCall entry;
  return GetPluginJournalEntry(index, &entry) ? &entry : nullptr;
}

}  // namespace

// Journals the bytes before copying. A null argument returns null and watches nothing, so it adds
// nothing to the released count.
KORVA_EXPORT char* _korvaEchoString(const char* text) {
  PluginEntryPointCalled("_korvaEchoString", {Bytes(text)});
  return text == nullptr ? nullptr : HandOver(text);
}

// Counts bytes, not characters: "é" in UTF-8 gives 2. The -1 keeps a null pointer apart from an
// empty string, which gives 0.
KORVA_EXPORT int _korvaEchoStringBytes(const char* text) {
  PluginEntryPointCalled("_korvaEchoStringBytes", {Bytes(text)});
  return text == nullptr ? -1 : static_cast<int>(std::strlen(text));
}

// Passes one value of each kind through a single call, so an argument read at the wrong width or
// from the wrong place shows up in the journal. The entry lists them in signature order.
KORVA_EXPORT void _korvaEchoArguments(const char* text, int flag, int number,
                                      uint32_t unsignedNumber, float single, double wide,
                                      int64_t score) {
  // The floating-point values are journaled as their bit patterns, since decimal text could round
  // them or hide the sign of a zero. 1.0 reads 3f800000 as a float and 3ff0000000000000 as a
  // double. memcpy reads the bits without breaking the aliasing rules.
  uint32_t singleBits;
  uint64_t wideBits;
  std::memcpy(&singleBits, &single, sizeof singleBits);
  std::memcpy(&wideBits, &wide, sizeof wideBits);
  PluginEntryPointCalled("_korvaEchoArguments",
                         {Bytes(text), Number("%d", flag), Number("%d", number),
                          Number("%" PRIu32, unsignedNumber), Number("%08" PRIx32, singleBits),
                          Number("%016" PRIx64, wideBits), Number("%" PRId64, score)});
}

// The whole int is journaled and returned unchanged, with no reduction to 0 or 1. 256 is journaled
// as "256", though its low byte is zero.
KORVA_EXPORT int _korvaEchoRawBool(int raw) {
  PluginEntryPointCalled("_korvaEchoRawBool", {Number("%d", raw)});
  return raw;
}

KORVA_EXPORT int _korvaEchoBool(int flag) {
  PluginEntryPointCalled("_korvaEchoBool", {Number("%d", flag)});
  return flag;
}

// Journaled with an empty argument list, so its argument count reads 0, not the -1 of a missing
// entry.
KORVA_EXPORT char* _korvaEchoNullResult() {
  PluginEntryPointCalled("_korvaEchoNullResult", {});
  return nullptr;
}

// The text is journaled as it stands, not as hex, and a null pointer is recorded as an empty
// string, so the two cannot be told apart here. With no matching rule the call is just journaled.
KORVA_EXPORT void _korvaEchoCall(const char* text) {
  PluginEntryPointCalled("_korvaEchoCall", {text == nullptr ? std::string() : std::string(text)});
}

// A null text counts as an empty script, which loads 0 rules and is no error. Rules are added
// behind those already loaded; the reason for a refusal goes to the log because the script gets
// just the -1.
KORVA_EXPORT int _korvaPluginsLoadScript(const char* text) {
  std::string why;
  const int rules = LoadPluginResponderScript(text == nullptr ? "" : text, &why);
  if (rules < 0) LogError("Plug-in responder script refused: " + why);
  return rules;
}

KORVA_EXPORT void _korvaPluginsReset() { ResetPluginStandIn(); }

// A null name becomes the empty string, which matches no rule because the loader refuses an empty
// "on", so the result is 0.
KORVA_EXPORT int _korvaPluginsDropRules(const char* on) {
  return DropPluginResponderRules(on == nullptr ? "" : on);
}

// Valid indexes run from 0 to one less than this count. It is a snapshot: calls on other threads
// can add entries and a reset can empty the journal before the next read, so readers must still
// handle null or -1.
KORVA_EXPORT int _korvaPluginsJournalCount() { return static_cast<int>(GetPluginJournal().size()); }

KORVA_EXPORT char* _korvaPluginsJournalName(int index) {
  const PluginCall* call = JournalEntry(index);
  return call == nullptr ? nullptr : Copy(call->name);
}

// -1 has two meanings: no such entry, or an entry journaled while no frame-number sink was
// installed. The entry's name tells them apart, being null in the first case.
KORVA_EXPORT int _korvaPluginsJournalFrame(int index) {
  const PluginCall* call = JournalEntry(index);
  return call == nullptr ? -1 : call->frame;
}

KORVA_EXPORT int _korvaPluginsJournalArgumentCount(int index) {
  const PluginCall* call = JournalEntry(index);
  return call == nullptr ? -1 : static_cast<int>(call->arguments.size());
}

// Both indexes are checked, so a bad entry or argument number gives null, while an argument that
// was journaled empty gives an empty string. The copy is the caller's to free and is not watched.
KORVA_EXPORT char* _korvaPluginsJournalArgument(int index, int argument) {
  const PluginCall* call = JournalEntry(index);
  if (call == nullptr || argument < 0 || argument >= static_cast<int>(call->arguments.size()))
    return nullptr;
  return Copy(call->arguments[argument]);
}

// Counts scheduled batches, not single messages: one delayed rule with three answers adds 1. A
// batch leaves the count just before it is sent, so 0 does not prove that the last one has been
// delivered.
KORVA_EXPORT int _korvaPluginsPendingAnswers() { return GetPendingPluginAnswerCount(); }

// -1 keeps a process that cannot observe its frees apart from one that has seen none yet, which
// gives 0.
KORVA_EXPORT int _korvaPluginsReleasedResults() {
  return IsPluginResultCountingEnabled() ? GetReleasedPluginResultCount() : -1;
}

namespace {

// Makes the string and the address from one token, so a name cannot drift from its function.
// Turning a function pointer into a data pointer is what dlsym relies on too, so the two can be
// compared.
#define KORVA_ENTRY(name) \
  { #name, reinterpret_cast < const void*>(&name) }
// A new entry point needs a line here as well as its definition, or neither the lookup nor the
// export check knows of it. Taking the addresses also makes the link fail if a listed function is
// declared but never defined.
const PluginEntryPoint kPluginEntryPoints[] = {
    KORVA_ENTRY(_korvaEchoString),
    KORVA_ENTRY(_korvaEchoStringBytes),
    KORVA_ENTRY(_korvaEchoArguments),
    KORVA_ENTRY(_korvaEchoRawBool),
    KORVA_ENTRY(_korvaEchoBool),
    KORVA_ENTRY(_korvaEchoNullResult),
    KORVA_ENTRY(_korvaEchoCall),
    KORVA_ENTRY(_korvaPluginsLoadScript),
    KORVA_ENTRY(_korvaPluginsReset),
    KORVA_ENTRY(_korvaPluginsDropRules),
    KORVA_ENTRY(_korvaPluginsJournalCount),
    KORVA_ENTRY(_korvaPluginsJournalName),
    KORVA_ENTRY(_korvaPluginsJournalFrame),
    KORVA_ENTRY(_korvaPluginsJournalArgumentCount),
    KORVA_ENTRY(_korvaPluginsJournalArgument),
    KORVA_ENTRY(_korvaPluginsPendingAnswers),
    KORVA_ENTRY(_korvaPluginsReleasedResults),
    KORVA_ENTRY(_gameCenterIsGameCenterAvailable),
    KORVA_ENTRY(_gameCenterAuthenticateLocalPlayer),
    KORVA_ENTRY(_gameCenterIsPlayerAuthenticated),
    KORVA_ENTRY(_gameCenterPlayerAlias),
    KORVA_ENTRY(_gameCenterPlayerIdentifier),
    KORVA_ENTRY(_gameCenterIsUnderage),
    KORVA_ENTRY(_gameCenterRetrieveFriends),
    KORVA_ENTRY(_gameCenterLoadPlayerData),
    KORVA_ENTRY(_gameCenterLoadProfilePhotoForLocalPlayer),
    KORVA_ENTRY(_gameCenterLoadLeaderboardLeaderboardTitles),
    KORVA_ENTRY(_gameCenterReportScore),
    KORVA_ENTRY(_gameCenterShowLeaderboardWithTimeScope),
    KORVA_ENTRY(_gameCenterShowLeaderboardWithTimeScopeAndLeaderboardId),
    KORVA_ENTRY(_gameCenterRetrieveScores),
    KORVA_ENTRY(_gameCenterRetrieveScoresForLeaderboard),
    KORVA_ENTRY(_gameCenterRetrieveScoresForPlayerId),
    KORVA_ENTRY(_gameCenterRetrieveScoresForPlayerIdAndLeaderboard),
    KORVA_ENTRY(_gameCenterReportAchievement),
    KORVA_ENTRY(_gameCenterGetAchievements),
    KORVA_ENTRY(_gameCenterResetAchievements),
    KORVA_ENTRY(_gameCenterShowAchievements),
    KORVA_ENTRY(_gameCenterRetrieveAchievementMetadata),
    KORVA_ENTRY(_gameCenterShowCompletionBannerForAchievements),
    KORVA_ENTRY(_korvaGameCenterConfigure),
    KORVA_ENTRY(_korvaGameCenterReset),
    KORVA_ENTRY(_korvaGameCenterWait),
    KORVA_ENTRY(_korvaGameCenterReceived),
    KORVA_ENTRY(_iCloudIsiCloudAvailable),
    KORVA_ENTRY(_iCloudSynchronize),
    KORVA_ENTRY(_iCloudRemoveObjectForKey),
    KORVA_ENTRY(_iCloudHasKey),
    KORVA_ENTRY(_iCloudStringForKey),
    KORVA_ENTRY(_iCloudSetString),
    KORVA_ENTRY(_iCloudDictionaryForKey),
    KORVA_ENTRY(_iCloudSetDictionary),
    KORVA_ENTRY(_iCloudDoubleForKey),
    KORVA_ENTRY(_iCloudSetDouble),
    KORVA_ENTRY(_iCloudIntForKey),
    KORVA_ENTRY(_iCloudSetInt),
    KORVA_ENTRY(_iCloudBoolForKey),
    KORVA_ENTRY(_iCloudSetBool),
    KORVA_ENTRY(_iCloudDocumentStoreAvailable),
    KORVA_ENTRY(_iCloudDocumentsDirectory),
    KORVA_ENTRY(_iCloudIsFileInCloud),
    KORVA_ENTRY(_iCloudIsFileDownloaded),
    KORVA_ENTRY(_iCloudAddFile),
    KORVA_ENTRY(_iCloudEvictFile),
    KORVA_ENTRY(_korvaCloudConfigure),
    KORVA_ENTRY(_korvaCloudReset),
    KORVA_ENTRY(_facebookInit),
    KORVA_ENTRY(_facebookIsLoggedIn),
    KORVA_ENTRY(_facebookGetFacebookAccessToken),
    KORVA_ENTRY(_facebookExtendAccessToken),
    KORVA_ENTRY(_facebookLogin),
    KORVA_ENTRY(_facebookLoginWithRequestedPermissions),
    KORVA_ENTRY(_facebookLogout),
    KORVA_ENTRY(_facebookGetLoggedinUsersName),
    KORVA_ENTRY(_facebookPostMessage),
    KORVA_ENTRY(_facebookPostMessageWithLink),
    KORVA_ENTRY(_facebookPostMessageWithLinkAndLinkToImage),
    KORVA_ENTRY(_facebookPostImage),
    KORVA_ENTRY(_facebookPostImageInAlbum),
    KORVA_ENTRY(_facebookGetFriends),
    KORVA_ENTRY(_facebookShowPostMessageDialog),
    KORVA_ENTRY(_facebookShowPostMessageDialogWithOptions),
    KORVA_ENTRY(_facebookShowPostMessageDialogWithCustomOptions),
    KORVA_ENTRY(_facebookShowDialog),
    KORVA_ENTRY(_facebookGraphRequest),
    KORVA_ENTRY(_facebookRestRequest),
    KORVA_ENTRY(_twitterInit),
    KORVA_ENTRY(_twitterIsLoggedIn),
    KORVA_ENTRY(_twitterLoggedInUsername),
    KORVA_ENTRY(_twitterLogin),
    KORVA_ENTRY(_twitterShowOauthLoginDialog),
    KORVA_ENTRY(_twitterLogout),
    KORVA_ENTRY(_twitterPostStatusUpdate),
    KORVA_ENTRY(_twitterPostStatusUpdateWithImage),
    KORVA_ENTRY(_twitterGetHomeTimeline),
    KORVA_ENTRY(_twitterPerformRequest),
    KORVA_ENTRY(_twitterIsTweetSheetSupported),
    KORVA_ENTRY(_twitterCanUserTweet),
    KORVA_ENTRY(_twitterShowTweetComposer),
    KORVA_ENTRY(_korvaSocialConfigure),
    KORVA_ENTRY(_korvaSocialReset),
    KORVA_ENTRY(_korvaSocialPendingRequests),
    KORVA_ENTRY(_korvaSocialFinishLogin),
    KORVA_ENTRY(_flurryStartSession),
    KORVA_ENTRY(_flurryLogEvent),
    KORVA_ENTRY(_flurryLogEventWithParameters),
    KORVA_ENTRY(_flurryEndTimedEvent),
    KORVA_ENTRY(_flurrySetAge),
    KORVA_ENTRY(_flurrySetGender),
    KORVA_ENTRY(_flurrySetSessionReportsOnCloseEnabled),
    KORVA_ENTRY(_flurrySetSessionReportsOnPauseEnabled),
    KORVA_ENTRY(_flurrySetAppCircleEnabled),
    KORVA_ENTRY(_flurryGetHook),
    KORVA_ENTRY(_flurryUpdateHook),
    KORVA_ENTRY(_flurryRemoveHook),
    KORVA_ENTRY(_flurryOpenCatalog),
    KORVA_ENTRY(_flurryOpenTakeover),
    KORVA_ENTRY(_flurryGetOffer),
    KORVA_ENTRY(_flurryGetOfferCount),
    KORVA_ENTRY(_korvaAnalyticsConfigure),
    KORVA_ENTRY(_korvaAnalyticsReset),
    KORVA_ENTRY(_korvaAnalyticsReceivedCount),
    KORVA_ENTRY(_korvaAnalyticsReceived),
    KORVA_ENTRY(_korvaAnalyticsRaiseUncaught),
    KORVA_ENTRY(_etceteraGetCurrentLanguage),
    KORVA_ENTRY(_etceteraGetLocalizedString),
    KORVA_ENTRY(_etceteraShowAlertWithTitleMessageAndButton),
    KORVA_ENTRY(_etceteraShowAlertWithTitleMessageAndButtons),
    KORVA_ENTRY(_etceteraSetPromptColors),
    KORVA_ENTRY(_etceteraShowPromptWithOneField),
    KORVA_ENTRY(_etceteraShowPromptWithTwoFields),
    KORVA_ENTRY(_etceteraShowWebPage),
    KORVA_ENTRY(_etceteraIsEmailAvailable),
    KORVA_ENTRY(_etceteraIsSMSAvailable),
    KORVA_ENTRY(_etceteraShowMailComposer),
    KORVA_ENTRY(_etceteraShowMailComposerWithAttachment),
    KORVA_ENTRY(_etceteraShowSMSComposer),
    KORVA_ENTRY(_etceteraShowActivityView),
    KORVA_ENTRY(_etceteraHideActivityView),
    KORVA_ENTRY(_etceteraShowBezelActivityViewWithLabel),
    KORVA_ENTRY(_etceteraShowBezelActivityViewWithImage),
    KORVA_ENTRY(_etceteraAskForReview),
    KORVA_ENTRY(_etceteraAskForReviewImmediately),
    KORVA_ENTRY(_etceteraSetPopoverPoint),
    KORVA_ENTRY(_etceteraPromptForPhoto),
    KORVA_ENTRY(_etceteraResizeImageAtPath),
    KORVA_ENTRY(_etceteraGetImageSize),
    KORVA_ENTRY(_etceteraSaveImageToPhotoAlbum),
    KORVA_ENTRY(_etceteraSetUrbanAirshipCredentials),
    KORVA_ENTRY(_etceteraRegisterForRemoteNotifications),
    KORVA_ENTRY(_etceteraGetEnabledRemoteNotificationTypes),
    KORVA_ENTRY(_etceteraGetBadgeCount),
    KORVA_ENTRY(_etceteraSetBadgeCount),
    KORVA_ENTRY(_etceteraUnzipFile),
    KORVA_ENTRY(_etceteraGetStatusBarOrientation),
    KORVA_ENTRY(_etceteraUniqueDeviceIdentifier),
    KORVA_ENTRY(_etceteraUniqueGlobalDeviceIdentifier),
    KORVA_ENTRY(_korvaDeviceConfigure),
    KORVA_ENTRY(_korvaDeviceReset),
    KORVA_ENTRY(_korvaDeviceCloseWebPage),
    KORVA_ENTRY(_korvaLantrelPeerRun),
    KORVA_ENTRY(_korvaLantrelPeerStart),
    KORVA_ENTRY(_korvaLantrelPeerStop),
    KORVA_ENTRY(_korvaLantrelPeerAnswers),
    KORVA_ENTRY(_korvaLantrelPeerReset),
};
#undef KORVA_ENTRY

}  // namespace

// The table is static: callers must not free it, and it stays valid for the life of the process.
// count must not be null, as it is written without a check.
const PluginEntryPoint* GetPluginEntryPoints(size_t* count) {
  *count = sizeof kPluginEntryPoints / sizeof kPluginEntryPoints[0];
  return kPluginEntryPoints;
}

// Looks each name up in the running program as a by-name binding would. A failure is logged and
// the loop goes on, so one run names every entry point that fails.
void CheckPluginEntryPointsExported() {
  void* self = dlopen(nullptr, RTLD_NOW);
  for (const PluginEntryPoint& entry : kPluginEntryPoints) {
    // Comparing addresses, not just testing for null, also catches a name that resolves to a
    // different function. With no handle the test stops before dlsym, where glibc would take a
    // null handle for the default search, and every entry is logged.
    if (self == nullptr || dlsym(self, entry.name) != entry.function)
      LogError(std::string("Native entry point ") + entry.name + " is not exported by the player");
  }
  if (self != nullptr) dlclose(self);
}
