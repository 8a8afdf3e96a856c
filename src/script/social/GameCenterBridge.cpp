/*
 * Carries requests from scripts to the GameKit service and brings its answers back as calls on the
 * managed platform class. Service handlers copy what they were given and put a closure on a work
 * queue; DeliverQueuedGameCenterCallback runs those closures on the main thread, where managed
 * strings, arrays and textures are built. Script triggers wait in a second queue, which the same
 * function drains by one entry per call, so it has to be called repeatedly. The signed-in user,
 * the achievement cache and the banner setting are main-thread state without a lock.
 */
#include "script/social/GameCenterBridge.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "baseclasses/Object.h"
#include "core/Log.h"
#include "core/Logging.h"
#include "image/Image.h"
#include "image/TextureFormat.h"
#include "platform/DeviceInfo.h"
#include "platform/linux/DeviceModel.h"
#include "platform/linux/FakeGameKit.h"
#include "script/MonoManager.h"
#include "script/ScriptingUtilities.h"
#include "textures/LoadImageIntoTexture.h"
#include "textures/Texture2D.h"

namespace {

using Error = std::optional<PlatformError>;

// The method name is kept as a bare pointer, so it must outlive the queue; the callers here pass
// string literals. An argument equal to kGameCenterNoArgument makes CallPlatformInt call the
// method without parameters.
struct QueuedCallback {
  const char* method;
  int argument;
};

// The callback queue, and the service answers waiting for the main thread.
struct BridgeQueues {
  // Each queue has its own mutex, held just while entries go in or out and not while an entry
  // runs.
  std::mutex callbackMutex;
  std::deque<QueuedCallback> callbacks;
  std::mutex workMutex;
  std::vector<std::function<void()>> work;
};

// A function-local static is built on first use, and C++ guarantees this happens once even if a
// service handler on another thread gets here first.
BridgeQueues& Queues() {
  static BridgeQueues queues;
  return queues;
}

// Main-thread state.
struct BridgeState {
  // Empty until GetGameCenterLocalUser is first called, which also decides whether the service is
  // available.
  std::optional<GameCenterLocalUser> localUser;
  // An empty optional means the list was not loaded yet, which differs from a loaded list without
  // entries: in the first case ReportProgress has to fetch the list before it can report.
  std::optional<std::map<std::string, GameKitAchievement>> achievementCache;
  bool showCompletionBanner = false;
};

BridgeState& State() {
  static BridgeState state;
  return state;
}

// The native leaderboard handle a managed GcLeaderboard keeps in its pointer field. The owner
// is held by a weak handle: the managed object owns the handle, so a strong one would keep it
// alive for ever, and a raw reference would dangle after the collector moves it.
struct LeaderboardHandle {
  // Shared with the service call that fills it; LeaderboardLoading reads its loading flag.
  std::shared_ptr<GameKitLeaderboard> leaderboard;
  // Zero means no weak handle was made, and the destructor then has nothing to free.
  uint32_t owner = 0;
  // Runs when the last reference goes. The managed object's box and a pending score answer each
  // hold one, so the weak handle stays usable until that answer has been processed.
  ~LeaderboardHandle() {
    if (owner != 0) mono_gchandle_free(owner);
  }
};
using LeaderboardHandleBox = std::shared_ptr<LeaderboardHandle>;

// Hands a service answer to the main thread.
void OnMainThread(std::function<void()> work) {
  // May be called from a service handler's thread. The closure runs after the handler has
  // returned, so it must capture copies and not the handler's references or pointers.
  BridgeQueues& queues = Queues();
  std::lock_guard<std::mutex> lock(queues.workMutex);
  queues.work.push_back(std::move(work));
}

// The bound is inclusive: the same version compares as 0 and counts as reached.
bool SystemAtLeast(const char* version) {
  return CompareSystemVersions(GetDevice().profile.systemVersion, version) >= 0;
}

// Gives null while there is no MonoManager; CallPlatform then drops the call without a message.
MonoClass* PlatformClass() {
  MonoManager* manager = GetMonoManager();
  return manager != nullptr ? manager->GetCommonClasses().gameCenterPlatform : nullptr;
}

void CallPlatform(const char* method, void** arguments) {
  if (MonoClass* klass = PlatformClass())
    CallStaticMethodInClass(klass, method, arguments, nullptr);
}

void CallPlatformInt(const char* method, int value) {
  // The marker value is reserved, so a method cannot receive that number as a real argument.
  if (value == kGameCenterNoArgument) {
    CallPlatform(method, nullptr);
    return;
  }
  // The argument array follows Mono's calling convention: value types go in by address, objects as
  // the pointer itself. Hence &value here, but the bare pointer in CallPlatformObject.
  void* arguments[] = {&value};
  CallPlatform(method, arguments);
}

// The record is a value type and is passed by address, so it has to live until the call returns;
// callers keep it on their stack.
void CallPlatformRecord(const char* method, void* record, int index) {
  void* arguments[] = {record, &index};
  CallPlatform(method, arguments);
}

void CallPlatformObject(const char* method, MonoObject* object) {
  void* arguments[] = {object};
  CallPlatform(method, arguments);
}

void CallPlatformPicture(const char* method, Texture2D* picture, int index) {
  void* arguments[] = {GetMonoWrapper(picture), &index};
  CallPlatform(method, arguments);
}

// An absent text becomes a managed null, so scripts can tell it from an empty string.
MonoString* OptionalString(const std::optional<std::string>& text) {
  return text ? MonoStringNewFromCpp(*text) : nullptr;
}

// A managed array of value records, each copied in with the collector's write barrier.
template <class Record>
MonoArray* NewRecordArray(MonoClass* elementClass, const std::vector<Record>& records) {
  // No element class gives null, while an empty vector gives an array of length zero; the error
  // paths use the latter to answer scripts with an empty result.
  if (elementClass == nullptr) return nullptr;
  MonoArray* array = mono_array_new(mono_domain_get(), elementClass, records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    // The stride is the size of the native struct, so Record must have the same size and field
    // layout as the managed value type.
    void* slot = mono_array_addr_with_size(array, sizeof(Record), i);
    // The records hold string references. A plain memcpy into the managed heap would store them
    // without the collector being told.
    mono_gc_wbarrier_value_copy(slot, const_cast<Record*>(&records[i]), 1, elementClass);
  }
  return array;
}

const CommonScriptingClasses* GameCenterClasses() {
  MonoManager* manager = GetMonoManager();
  return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
}

int64_t WholeSeconds(double seconds) {
  // NaN is the one value that does not equal itself. It must go first, because it fails both range
  // checks below and converting it to an integer is undefined.
  if (!(seconds == seconds)) return 0;
  // INT64_MAX is about 9.22e18, so a limit of 9.2e18 keeps the final cast in range. A date of 1e19
  // becomes INT64_MAX and -1e19 becomes INT64_MIN.
  if (seconds >= 9.2e18) return INT64_MAX;
  if (seconds <= -9.2e18) return INT64_MIN;
  // The cast cuts toward zero: 12.9 gives 12 and -12.9 gives -12.
  return static_cast<int64_t>(seconds);
}

GcScoreData ScoreRecord(const GameKitScore& score) {
  GcScoreData record{};
  record.category = OptionalString(score.category);
  record.value = score.value;
  record.date = WholeSeconds(score.date);
  record.formattedValue = OptionalString(score.formattedValue);
  record.playerID = OptionalString(score.playerID);
  record.rank = score.rank;
  return record;
}

// The records of a score reply, each score logged as it is converted.
std::vector<GcScoreData> ScoreRecordsLogged(const std::vector<GameKitScore>& scores) {
  // The result keeps the order of the scores, so the logged number is also the index in the
  // managed array.
  std::vector<GcScoreData> records;
  for (size_t i = 0; i < scores.size(); ++i) {
    const GameKitScore& score = scores[i];
    records.push_back(ScoreRecord(score));
    PrintConsole("Nr %d: %s - %s - %lld\n", static_cast<int>(i),
                 score.playerID.value_or("(null)").c_str(),
                 score.formattedValue.value_or("(null)").c_str(),
                 static_cast<long long>(WholeSeconds(score.date)));
  }
  return records;
}

// A picture answer copied out of the service's handler, for the main thread.
std::optional<std::vector<uint8_t>> CopyImage(const std::vector<uint8_t>* png) {
  // Keeps "no picture" apart from a picture of zero bytes; PhotoResult and the description images
  // decide by that difference.
  if (png == nullptr) return std::nullopt;
  return *png;
}

// The photo result: the picture of the photo, or a blank one after an error.
Texture2D* PhotoResult(const std::vector<uint8_t>* png, const Error& error) {
  // An error and a picture can arrive together, in which case the picture is used as the cached
  // one. A blank picture is the answer when there are no bytes, with or without an error.
  if (error) {
    PrintConsole("Failed to download image: %s\n",
                 error->localizedDescription.value_or(std::string()).c_str());
    if (error->domain == kGameKitErrorDomain && error->code == kGameKitErrorNoPhoto)
      PrintConsole("The user probably does not have a profile photo set up\n");
    if (png == nullptr) return gamecenter::MakeBlankPicture();
    PrintConsole("Using cached image\n");
  }
  return png != nullptr ? gamecenter::MakePictureFromPNG(*png) : gamecenter::MakeBlankPicture();
}

// --- Players ------------------------------------------------------------------------------------

void TriggerUsersCallback(bool friends, bool succeeded) {
  // The friends trigger carries the outcome as 1 or 0; the users trigger has no parameter, so
  // succeeded is not passed on there.
  if (friends)
    QueueGameCenterCallback("TriggerFriendsCallbackWrapper", succeeded ? 1 : 0);
  else
    QueueGameCenterCallback("TriggerUsersCallbackWrapper");
}

// Counts the photo answers of one user load; the last one fires the trigger.
struct UserLoad {
  // One instance is shared by the photo closures of a load. The counter needs no lock because it
  // changes inside main-thread work.
  bool friends = false;
  size_t expected = 0;
  size_t answered = 0;
};

// Sends the count, then one record per player, and asks for the photos along the way. The
// completion trigger must come after the last photo, so it fires from the photo closures if there
// are any and at the end of this function otherwise.
void ProcessUsers(const std::vector<GameKitPlayer>& players, bool friends) {
  const int n = static_cast<int>(players.size());
  CallPlatformInt(friends ? "ClearFriends" : "ClearUsers", n);
  // From system version 5.0 the photos are requested one by one; below it each record carries a
  // blank picture from the start.
  const bool photos = SystemAtLeast("5.0");
  auto load = std::make_shared<UserLoad>();
  load->friends = friends;
  load->expected = players.size();
  for (int i = 0; i < n; ++i) {
    const GameKitPlayer& player = players[i];
    GcUserProfileData record{};
    // An absent alias or ID reaches the script as null.
    record.userName = OptionalString(player.alias);
    record.userID = OptionalString(player.playerID);
    record.isFriend = player.isFriend ? 1 : 0;
    record.image = photos ? nullptr : GetMonoWrapper(gamecenter::MakeBlankPicture());
    CallPlatformRecord(friends ? "SetFriends" : "SetUser", &record, i);
    if (!photos) continue;
    // The captured index ties the answer to its player, so photos may arrive in any order.
    GetGameKit().LoadPhoto(player.playerID.value_or(std::string()),
                           [load, i](const std::vector<uint8_t>* png, const Error& error) {
                             // The copy must be made here, inside the handler; the pointer is not
                             // kept for the main-thread closure.
                             std::optional<std::vector<uint8_t>> copy = CopyImage(png);
                             OnMainThread([load, i, copy, error] {
                               Texture2D* picture = PhotoResult(copy ? &*copy : nullptr, error);
                               CallPlatformPicture(
                                   load->friends ? "SetFriendImage" : "SetUserImage", picture, i);
                               // With three players the answers bring the count to 1, 2 and 3, and
                               // the third fires the trigger. A failed photo counts too, since
                               // PhotoResult supplies a picture for it.
                               if (++load->answered == load->expected)
                                 TriggerUsersCallback(load->friends, true);
                             });
                           });
  }
  // Without a photo request no closure will ever run, so the trigger has to be queued here. The
  // two cases exclude each other, and a load fires one trigger.
  if (n == 0 || !photos) TriggerUsersCallback(friends, true);
}

void LoadUsersWithCondition(const std::vector<std::string>& ids, bool friends) {
  // Asking for nobody is a success and does not reach the service.
  if (ids.empty()) {
    TriggerUsersCallback(friends, true);
    return;
  }
  GetGameKit().LoadPlayers(
      ids, [friends](const std::vector<GameKitPlayer>& players, const Error& error) {
        OnMainThread([players, error, friends] {
          // IDs were requested, so an answer without players is handled like an error.
          if (players.empty() || error) {
            PrintConsole("Error while loading user list\n");
            // A failed load is reported as a failure, not as a friends list that loaded.
            TriggerUsersCallback(friends, false);
            return;
          }
          ProcessUsers(players, friends);
        });
      });
}

// --- Achievements --------------------------------------------------------------------------------

GcAchievementData AchievementRecord(const GameKitAchievement& achievement) {
  GcAchievementData record{};
  record.identifier = OptionalString(achievement.identifier);
  record.percentCompleted = achievement.percentComplete;
  record.completed = achievement.completed ? 1 : 0;
  record.hidden = achievement.hidden ? 1 : 0;
  record.lastReportedDate = achievement.lastReportedDate;
  return record;
}

// The cache must be loaded before the call, because the optional is dereferenced unchecked.
// ReportProgress ensures this, either by testing it or by filling it first.
void ReportProgressWithCache(const std::string& identifier, double percent) {
  auto& cache = *State().achievementCache;
  PrintConsole("Looking for %s, cache count is %d\n", identifier.c_str(),
               static_cast<int>(cache.size()));
  GameKitAchievement achievement;
  auto it = cache.find(identifier);
  if (it != cache.end()) {
    // Progress only goes up. With 40 stored, a report of 40 or 30 is answered with 0 and not sent,
    // while 55 is stored and sent; once 100 is stored, nothing more goes out.
    if (it->second.percentComplete >= 100.0 || percent <= it->second.percentComplete) {
      PrintConsole("Already reported %s\n", identifier.c_str());
      QueueGameCenterCallback("ProgressCallbackWrapper", 0);
      return;
    }
    it->second.percentComplete = percent;
    achievement = it->second;
  } else {
    achievement.identifier = identifier;
    achievement.percentComplete = percent;
    // The banner setting is applied when an achievement first enters the cache here; one that is
    // already cached is sent with the flag it has.
    if (SystemAtLeast("5.0")) achievement.showsCompletionBanner = State().showCompletionBanner;
    cache[identifier] = achievement;
  }
  PrintConsole("Reporting achievement %s, with %f\n", identifier.c_str(), percent);
  GetGameKit().ReportAchievement(achievement, [](const Error& error) {
    // Queued straight from the handler: this touches no managed object, and the queue takes its
    // own lock.
    QueueGameCenterCallback("ProgressCallbackWrapper", error ? 0 : 1);
  });
}

// Builds a fresh map and swaps it in whole, so entries missing from the new list disappear. For a
// repeated identifier the later entry wins, and achievements without one share the empty key.
void ReplaceAchievementCache(const std::vector<GameKitAchievement>& achievements, bool logAdding) {
  std::map<std::string, GameKitAchievement> cache;
  for (const GameKitAchievement& achievement : achievements) {
    const std::string id = achievement.identifier.value_or(std::string());
    if (logAdding)
      PrintConsole("Adding to cache %s - %f\n", id.c_str(), achievement.percentComplete);
    cache[id] = achievement;
  }
  State().achievementCache = std::move(cache);
}

// --- Leaderboards --------------------------------------------------------------------------------

MonoClassField* LeaderboardPointerField(MonoObject* self) {
  // The field is found by name on the object's class; renaming it on the managed side makes the
  // lookup return null.
  return mono_class_get_field_from_name(mono_object_get_class(self), "m_InternalLeaderboard");
}

// The managed field can hold one raw pointer, not a shared_ptr, so it points to a heap-allocated
// shared_ptr, the box. Null means that nothing was loaded or that it was disposed.
LeaderboardHandleBox* GetHandleBox(MonoObject* self) {
  MonoClassField* field = LeaderboardPointerField(self);
  if (field == nullptr) return nullptr;
  void* pointer = nullptr;
  mono_field_get_value(self, field, &pointer);
  return static_cast<LeaderboardHandleBox*>(pointer);
}

void SetHandleBox(MonoObject* self, LeaderboardHandleBox* box) {
  // Mono takes the address of the value for a pointer-sized value field, hence &box and not box.
  if (MonoClassField* field = LeaderboardPointerField(self))
    mono_field_set_value(self, field, &box);
}

// Gives the managed object a new handle and starts the score request. The answer fills the object
// through its setters and then queues the leaderboard callback.
void LoadLeaderboard(MonoObject* self, GameKitLeaderboardRequest request) {
  if (self == nullptr) return;
  // An earlier handle of this object is dropped.
  delete GetHandleBox(self);
  auto handle = std::make_shared<LeaderboardHandle>();
  handle->leaderboard = std::make_shared<GameKitLeaderboard>();
  handle->leaderboard->request = std::move(request);
  // With false the weak handle does not track resurrection, so it stops giving the object once the
  // object is due for finalization.
  handle->owner = mono_gchandle_new_weakref(self, false);
  SetHandleBox(self, new LeaderboardHandleBox(handle));

  // Capturing the handle keeps the leaderboard and the weak reference alive until the answer is
  // processed, even if LeaderboardDispose deletes the box first.
  GetGameKit().LoadScores(handle->leaderboard, [handle](const GameKitLeaderboardReply& reply,
                                                        const Error& error) {
    OnMainThread([handle, reply, error] {
      const CommonScriptingClasses* classes = GameCenterClasses();
      if (error) {
        PrintConsole("Failed to load scores %s\n",
                     error->localizedDescription.value_or(std::string()).c_str());
        QueueGameCenterCallback("LeaderboardCallbackWrapper", 0);
        return;
      }
      const std::vector<GcScoreData> records = ScoreRecordsLogged(reply.scores);
      // Null when the managed leaderboard was collected in the meantime. The setters are then
      // skipped, but the callback below still reports the load as successful.
      MonoObject* owner = mono_gchandle_get_target(handle->owner);
      if (owner != nullptr && classes != nullptr) {
        MonoArray* array = NewRecordArray(classes->gcScoreData, records);
        CallMethodOnObjectByName(owner, "SetScores", reinterpret_cast<MonoObject*>(array), nullptr);
        if (reply.localPlayerScore) {
          GcScoreData local = ScoreRecord(*reply.localPlayerScore);
          // The setter helper takes objects, so value types such as the score record and the range
          // are boxed first.
          MonoObject* boxed = mono_value_box(mono_domain_get(), classes->gcScoreData, &local);
          CallMethodOnObjectByName(owner, "SetLocalScore", boxed, nullptr);
        } else {
          PrintConsole("No local player score found\n");
        }
        // Copied into a 32-bit unsigned local because boxing reads exactly that type from the
        // address it is given.
        uint32_t maxRange = reply.maxRange;
        MonoObject* boxedRange =
            mono_value_box(mono_domain_get(), mono_get_uint32_class(), &maxRange);
        CallMethodOnObjectByName(owner, "SetMaxRange", boxedRange, nullptr);
        CallMethodOnObjectByName(
            owner, "SetTitle", reinterpret_cast<MonoObject*>(OptionalString(reply.title)), nullptr);
      }
      QueueGameCenterCallback("LeaderboardCallbackWrapper", 1);
    });
  });
}

}  // namespace

int CompareSystemVersions(const std::string& a, const std::string& b) {
  return CompareVersionTexts(a, b);
}

// Decides availability on the first call and keeps it for later ones, so the warning is printed
// once. Many entry points call this just for that effect and ignore the result.
GameCenterLocalUser& GetGameCenterLocalUser() {
  BridgeState& state = State();
  if (!state.localUser) {
    state.localUser.emplace();
    // Both conditions are needed: the kit must have the player class and the system must be at
    // least 4.1.
    state.localUser->available = GetGameKit().localPlayerClassExists && SystemAtLeast("4.1");
    if (!state.localUser->available)
      PrintConsole("Warning, GameCenter is not supported on this device\n");
  }
  return *state.localUser;
}

// Nothing is called here; the entry waits for DeliverQueuedGameCenterCallback, which keeps the
// order of queuing.
void QueueGameCenterCallback(const char* method, int argument) {
  BridgeQueues& queues = Queues();
  std::lock_guard<std::mutex> lock(queues.callbackMutex);
  queues.callbacks.push_back(QueuedCallback{method, argument});
}

// Runs every waiting answer but delivers at most one callback: three queued callbacks take three
// calls. A callback queued by an answer in this call can already be the one delivered if the queue
// was empty before.
void DeliverQueuedGameCenterCallback() {
  BridgeQueues& queues = Queues();
  std::vector<std::function<void()>> work;
  {
    std::lock_guard<std::mutex> lock(queues.workMutex);
    // Swapping the list out lets the answers run unlocked. One of them may start a request whose
    // handler calls OnMainThread, which would lock the same non-recursive mutex again; work added
    // that way waits for the next call.
    work.swap(queues.work);
  }
  for (std::function<void()>& item : work) item();

  QueuedCallback callback{};
  {
    std::lock_guard<std::mutex> lock(queues.callbackMutex);
    if (queues.callbacks.empty()) return;
    callback = queues.callbacks.front();
    queues.callbacks.pop_front();
  }
  // Called with the queue unlocked: the managed callback may queue again.
  CallPlatformInt(callback.method, callback.argument);
}

void ResetGameCenterBridgeForTests() {
  BridgeQueues& queues = Queues();
  {
    std::lock_guard<std::mutex> lock(queues.workMutex);
    queues.work.clear();
  }
  {
    std::lock_guard<std::mutex> lock(queues.callbackMutex);
    queues.callbacks.clear();
  }
  // The next use decides availability anew and loads the achievement list again.
  State() = BridgeState();
}

namespace gamecenter {

// Makes a 76 by 76 picture with all bytes zero, which in ARGB32 is fully transparent. If the
// texture cannot be initialised it is still returned, without that picture, so callers get a
// texture object in either case.
Texture2D* MakeBlankPicture() {
  Texture2D* texture = NewObject<Texture2D>(kMemTexture);
  texture->Reset();
  if (texture->InitTexture(76, 76, kTexFormatARGB32, 0)) {
    ImageView image;
    // The fill uses the row size reported by the image, not 76 times the pixel size, so padding at
    // the row ends is cleared as well.
    if (texture->GetImageReference(&image))
      std::memset(image.GetImageData(), 0, static_cast<size_t>(image.GetRowBytes()) * 76);
  }
  texture->AwakeFromLoad(4);
  return texture;
}

Texture2D* MakePictureFromPNG(const std::vector<uint8_t>& png) {
  // The size comes from the PNG header: signature, then the IHDR chunk's width and height.
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The 24 bytes are 8 of signature, 4 of chunk length, 4 of chunk type and 4 each for width and
  // height. This check must precede be32, whose last read covers bytes 20 to 23.
  if (png.size() < 24 || std::memcmp(png.data(), kSignature, 8) != 0) return MakeBlankPicture();
  // PNG stores numbers with the highest byte first: 00 00 01 00 is 256.
  auto be32 = [&](size_t at) {
    return (uint32_t{png[at]} << 24) | (uint32_t{png[at + 1]} << 16) |
           (uint32_t{png[at + 2]} << 8) | uint32_t{png[at + 3]};
  };
  const uint32_t width = be32(16), height = be32(20);
  Texture2D* texture = NewObject<Texture2D>(kMemTexture);
  texture->Reset();
  // The limits are tested on the unsigned values before the cast to int, where a huge header value
  // could turn negative. A picture outside them is not decoded, and the texture is returned
  // without its pixels.
  if (width > 0 && height > 0 && width <= static_cast<uint32_t>(Texture2D::kMaxSide) &&
      height <= static_cast<uint32_t>(Texture2D::kMaxSide) &&
      texture->InitTexture(static_cast<int>(width), static_cast<int>(height), kTexFormatARGB32, 0))
    DecodePNGIntoTexture(*texture, png.data(), png.size());
  texture->AwakeFromLoad(4);
  return texture;
}

// An unavailable service or a user who is already signed in is answered at once by a direct call;
// otherwise the result arrives later through the queues.
void Authenticate() {
  GameCenterLocalUser& user = GetGameCenterLocalUser();
  FakeGameKit& kit = GetGameKit();
  if (!user.available) {
    CallPlatformInt("AuthenticateCallbackWrapper", 0);
    return;
  }
  if (kit.authenticated) {
    CallPlatformInt("AuthenticateCallbackWrapper", 1);
    return;
  }
  kit.Authenticate([](const Error& error) {
    OnMainThread([error] {
      FakeGameKit& gameKit = GetGameKit();
      // The absence of an error is not enough; the kit must also say that the user is signed in.
      if (!error && gameKit.authenticated) {
        if (SystemAtLeast("5.0")) {
          PrintConsole("User authenticated (>iOS5)\n");
          gameKit.LoadPhoto(std::string(), [](const std::vector<uint8_t>* png, const Error& e) {
            std::optional<std::vector<uint8_t>> copy = CopyImage(png);
            OnMainThread([copy, e] {
              // The ID is stored, not the pointer, so UserImage can notice that the texture was
              // destroyed. It is set before the callback is queued, so a script reacting to the
              // callback finds the photo in place.
              GetGameCenterLocalUser().imageInstanceID =
                  PhotoResult(copy ? &*copy : nullptr, e)->GetInstanceID();
              QueueGameCenterCallback("AuthenticateCallbackWrapper", 1);
            });
          });
        } else {
          PrintConsole("User authenticated\n");
          GetGameCenterLocalUser().imageInstanceID = MakeBlankPicture()->GetInstanceID();
          QueueGameCenterCallback("AuthenticateCallbackWrapper", 1);
        }
      } else {
        PrintConsole("Failed to authenticate local user %s\n",
                     error ? error->localizedDescription.value_or(std::string()).c_str() : "");
        QueueGameCenterCallback("AuthenticateCallbackWrapper", 0);
      }
    });
  });
}

// An unavailable service hides the kit's own state: this and the getters below then give false or
// an empty text.
bool Authenticated() { return GetGameCenterLocalUser().available && GetGameKit().authenticated; }
bool Underage() { return GetGameCenterLocalUser().available && GetGameKit().underage; }

std::string UserName() {
  if (!GetGameCenterLocalUser().available) return std::string();
  return GetGameKit().alias.value_or(std::string());
}

std::string UserID() {
  if (!GetGameCenterLocalUser().available) return std::string();
  return GetGameKit().playerID.value_or(std::string());
}

// Returns the remembered picture if the user is signed in and the texture still exists. Otherwise
// a new blank one takes its place and its ID is remembered.
MonoObject* UserImage() {
  GameCenterLocalUser& user = GetGameCenterLocalUser();
  Object* image =
      user.imageInstanceID != 0 ? Object::LookupInstanceID(user.imageInstanceID) : nullptr;
  if (user.available && GetGameKit().authenticated && image != nullptr)
    return GetMonoWrapper(image);
  Texture2D* blank = MakeBlankPicture();
  user.imageInstanceID = blank->GetInstanceID();
  return GetMonoWrapper(blank);
}

void LoadFriends() {
  GetGameCenterLocalUser();
  if (!GetGameKit().authenticated) {
    PrintConsole("Must authenticate first\n");
    CallPlatformInt("FriendsCallbackWrapper", 0);
    return;
  }
  GetGameKit().LoadFriends([](const std::vector<std::string>& ids, const Error&) {
    // Friends come in stages: first their IDs, then the player records for those IDs, then the
    // photos, each stage started by main-thread work.
    OnMainThread([ids] { LoadUsersWithCondition(ids, true); });
  });
}

void LoadUsers(const std::vector<std::string>& ids) {
  GetGameCenterLocalUser();
  LoadUsersWithCondition(ids, false);
}

void LoadAchievements() {
  GetGameCenterLocalUser();
  GetGameKit().LoadAchievements([](const std::vector<GameKitAchievement>& list,
                                   const Error& error) {
    OnMainThread([list, error] {
      const CommonScriptingClasses* classes = GameCenterClasses();
      if (classes == nullptr) return;
      if (error) {
        PrintConsole("Failed to load achievements %s\n",
                     error->localizedDescription.value_or(std::string()).c_str());
        // A failed load still answers the script, with an empty array in place of the list.
        CallPlatformObject("AchievementCallbackWrapper",
                           reinterpret_cast<MonoObject*>(NewRecordArray(
                               classes->gcAchievementData, std::vector<GcAchievementData>())));
        return;
      }
      PrintConsole("Achievements loaded %d\n", static_cast<int>(list.size()));
      // The loaded list also becomes the cache, so a later ReportProgress can skip its own load.
      ReplaceAchievementCache(list, false);
      std::vector<GcAchievementData> records;
      for (size_t i = 0; i < list.size(); ++i) {
        PrintConsole("Nr %d: %s - %d - %lld\n", static_cast<int>(i),
                     list[i].identifier.value_or("(null)").c_str(), list[i].completed ? 1 : 0,
                     static_cast<long long>(list[i].lastReportedDate));
        records.push_back(AchievementRecord(list[i]));
      }
      CallPlatformObject("AchievementCallbackWrapper", reinterpret_cast<MonoObject*>(NewRecordArray(
                                                           classes->gcAchievementData, records)));
    });
  });
}

// The first report has to load the achievement list, because only the cache tells whether the new
// value is an advance. The report itself then follows from the load's answer.
void ReportProgress(const std::string& identifier, double percent) {
  GetGameCenterLocalUser();
  if (State().achievementCache) {
    ReportProgressWithCache(identifier, percent);
    return;
  }
  GetGameKit().LoadAchievements(
      [identifier, percent](const std::vector<GameKitAchievement>& list, const Error& error) {
        OnMainThread([identifier, percent, list, error] {
          if (error) {
            PrintConsole("Failed to populate achievement cache\n");
            // The report is lost; say so instead of leaving the script waiting for ever.
            QueueGameCenterCallback("ProgressCallbackWrapper", 0);
            return;
          }
          // The order matters: ReportProgressWithCache needs the cache to exist.
          ReplaceAchievementCache(list, true);
          ReportProgressWithCache(identifier, percent);
        });
      });
}

void LoadAchievementDescriptions() {
  GetGameCenterLocalUser();
  GetGameKit().LoadAchievementDescriptions(
      [](const std::vector<GameKitAchievementDescription>& list, const Error& error) {
        OnMainThread([list, error] {
          if (error) {
            PrintConsole("Failed to load achievement descriptions %s\n",
                         error->localizedDescription.value_or(std::string()).c_str());
            // These two entries go out in two separate deliveries, the clearing first.
            QueueGameCenterCallback("ClearAchievementDescriptions", 0);
            QueueGameCenterCallback("TriggerAchievementDescriptionCallback");
            return;
          }
          const int n = static_cast<int>(list.size());
          CallPlatformInt("ClearAchievementDescriptions", n);
          if (n == 0) {
            PrintConsole("Achievement description loading was successful but none were returned\n");
            QueueGameCenterCallback("TriggerAchievementDescriptionCallback");
            return;
          }
          // Shared by the image closures, which outlive this one.
          auto answered = std::make_shared<int>(0);
          for (int i = 0; i < n; ++i) {
            const GameKitAchievementDescription& description = list[i];
            GcAchievementDescriptionData record{};
            record.identifier = OptionalString(description.identifier);
            record.title = OptionalString(description.title);
            // The picture follows later through SetAchievementDescriptionImage with the same
            // index.
            record.image = nullptr;
            record.achievedDescription = OptionalString(description.achievedDescription);
            record.unachievedDescription = OptionalString(description.unachievedDescription);
            record.hidden = description.hidden ? 1 : 0;
            record.points = description.maximumPoints;
            CallPlatformRecord("SetAchievementDescription", &record, i);
            GetGameKit().LoadDescriptionImage(
                static_cast<size_t>(i),
                [answered, i, n](const std::vector<uint8_t>* png, const Error& e) {
                  std::optional<std::vector<uint8_t>> copy = CopyImage(png);
                  OnMainThread([answered, i, n, copy, e] {
                    if (e || !copy)
                      PrintConsole("Failed to load achievement image nr %d\n", i);
                    else
                      CallPlatformPicture("SetAchievementDescriptionImage",
                                          MakePictureFromPNG(*copy), i);
                    // Failed images are counted as well, otherwise one of them would keep the
                    // trigger from firing.
                    if (++*answered == n)
                      QueueGameCenterCallback("TriggerAchievementDescriptionCallback");
                  });
                });
          }
        });
      });
}

void ReportScore(int64_t score, const std::string& category) {
  GetGameCenterLocalUser();
  GameKitScore record;
  record.category = category;
  record.value = score;
  GetGameKit().ReportScore(record, [](const Error& error) {
    QueueGameCenterCallback("ScoreCallbackWrapper", error ? 0 : 1);
  });
}

// Asks for a single score, starting at rank 1. No managed leaderboard is involved: the result goes
// to the platform class as an array, which is empty after an error.
void LoadScores(const std::string& category) {
  GetGameCenterLocalUser();
  auto leaderboard = std::make_shared<GameKitLeaderboard>();
  leaderboard->request.category = category;
  leaderboard->request.timeScope = 2;
  leaderboard->request.rangeLocation = 1;
  leaderboard->request.rangeLength = 1;
  GetGameKit().LoadScores(
      leaderboard, [](const GameKitLeaderboardReply& reply, const Error& error) {
        OnMainThread([reply, error] {
          const CommonScriptingClasses* classes = GameCenterClasses();
          if (classes == nullptr) return;
          std::vector<GcScoreData> records;
          if (error)
            PrintConsole("Failed to load scores %s\n",
                         error->localizedDescription.value_or(std::string()).c_str());
          else
            records = ScoreRecordsLogged(reply.scores);
          CallPlatformObject(
              "ScoreLoaderCallbackWrapper",
              reinterpret_cast<MonoObject*>(NewRecordArray(classes->gcScoreData, records)));
        });
      });
}

void ShowAchievementsUI() {
  GetGameCenterLocalUser();
  GetGameKit().RecordScreen("present GKAchievementViewController");
}

void ShowLeaderboardUI() {
  GetGameCenterLocalUser();
  GetGameKit().RecordScreen("present GKLeaderboardViewController");
}

void ResetAllAchievements() {
  GetGameCenterLocalUser();
  GetGameKit().ResetAchievements([](const Error& error) {
    QueueGameCenterCallback("TriggerResetAchievementCallback", error ? 0 : 1);
  });
}

// Takes effect for achievements that enter the cache later through a progress report.
void ShowDefaultAchievementBanner(bool show) { State().showCompletionBanner = show; }

// The two scopes are plain ints, so the compiler will not notice a swap: userScope comes before
// timeScope here, whereas LeaderboardLoadScoresWithUsers takes a time scope alone, directly after
// the category.
void LeaderboardLoadScores(MonoObject* self, const std::string& category, int from, int count,
                           int userScope, int timeScope) {
  GetGameCenterLocalUser();
  GameKitLeaderboardRequest request;
  request.category = category;
  request.timeScope = timeScope;
  request.playerScope = userScope;
  request.rangeLocation = from;
  request.rangeLength = count;
  LoadLeaderboard(self, std::move(request));
}

void LeaderboardLoadScoresWithUsers(MonoObject* self, const std::string& category, int timeScope,
                                    const std::vector<std::string>& ids) {
  GetGameCenterLocalUser();
  GameKitLeaderboardRequest request;
  request.category = category;
  request.timeScope = timeScope;
  request.playerScope = 0;
  // The range is fixed at ten entries from 1, whatever the number of IDs.
  request.rangeLocation = 1;
  request.rangeLength = 10;
  request.playerIDs = ids;
  LoadLeaderboard(self, std::move(request));
}

// False as well for a null object and for one that was not loaded or was already disposed.
bool LeaderboardLoading(MonoObject* self) {
  LeaderboardHandleBox* box = self != nullptr ? GetHandleBox(self) : nullptr;
  return box != nullptr && (*box)->leaderboard->loading.load();
}

void LeaderboardDispose(MonoObject* self) {
  LeaderboardHandleBox* box = self != nullptr ? GetHandleBox(self) : nullptr;
  if (box == nullptr) return;
  // The field is cleared before the box is deleted, so a second dispose finds null and returns. An
  // answer still under way holds its own reference and is not cancelled.
  SetHandleBox(self, nullptr);
  delete box;
}

}  // namespace gamecenter
