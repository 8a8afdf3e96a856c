/*
 * Keeps the SDK's persistent state in one dictionary, loaded from a keyed archive on construction
 * and saved whole. Usage and impression records collect under current keys and move as a batch to
 * ready keys, where they wait until cleared. A save runs at once on the calling thread, or is
 * deferred through a main-thread task to a writer thread that merges requests. m_Mutex guards the
 * dictionary and the impression index, m_WriteMutex orders the file writes and m_WriterMutex
 * guards the writer's flags. Methods ending in Locked expect m_Mutex to be held, while saving
 * takes it itself, so it must be released before a save.
 */
#include "playerservices/ZQDataStore.h"

#include <charconv>
#include <cmath>

#include "platform/PlatformServices.h"
#include "platform/linux/AtomicFile.h"
#include "platform/linux/KeyedArchive.h"
#include "platform/linux/WallClock.h"
#include "playerservices/SdkRuntime.h"

namespace Key = ZQDataStoreKey;

namespace {

// Guards the pointer below, not the store's contents, which have their own mutex.
std::mutex g_DataStoreInstanceMutex;
std::shared_ptr<ZQDataStore> g_DataStoreInstance;

// The index key of a slot value that an impression id can equal: text, and numbers by value
// (an integer 7 equals a number 7.0, as the platform's numbers compare). Other kinds have none.
bool ImpressionKey(const PlatformValue& value, std::string* key) {
  switch (value.GetKind()) {
    case PlatformValue::Kind::kString:
      // The prefixes keep text and numbers apart: the text "7" becomes "s7", the number 7 becomes
      // "n7".
      key->assign("s");
      key->append(value.StringValue());
      return true;
    case PlatformValue::Kind::kInteger:
    case PlatformValue::Kind::kNumber:
    case PlatformValue::Kind::kBool: {
      char buffer[40];
      // to_chars without a format writes the shortest text that reads back as the same value, so 7
      // and 7.0 share a key while different values do not. Such a text for a double fits well
      // within 40 characters.
      auto result = std::to_chars(buffer, buffer + sizeof buffer, value.NumberValue());
      key->assign("n");
      key->append(buffer, result.ptr);
      return true;
    }
    default:
      return false;
  }
}

// Numbers compare by value whatever their kinds; the rest falls to PlatformValue's own equality.
bool SlotEquals(const PlatformValue& slot, const PlatformValue& id) {
  if (slot.IsNumber() && id.IsNumber()) return slot.NumberValue() == id.NumberValue();
  return slot == id;
}

}  // namespace

// The first call loads the file while holding the mutex, so simultaneous first callers get the
// same loaded store. The reference does not own it: after releaseSharedInstance it must not be
// used, and the next call here makes a new store from the file.
ZQDataStore& ZQDataStore::sharedInstance() {
  std::lock_guard<std::mutex> lock(g_DataStoreInstanceMutex);
  if (g_DataStoreInstance == nullptr) g_DataStoreInstance = std::make_shared<ZQDataStore>();
  return *g_DataStoreInstance;
}

// The pointer is moved out under the lock, so joining the writer and saving do not block
// sharedInstance. The writer is stopped first and the final save comes last, so it also covers
// changes whose deferred save had not yet reached the writer.
void ZQDataStore::releaseSharedInstance() {
  std::shared_ptr<ZQDataStore> instance;
  {
    std::lock_guard<std::mutex> lock(g_DataStoreInstanceMutex);
    instance = std::move(g_DataStoreInstance);
  }
  if (instance == nullptr) return;
  instance->StopWriter();
  instance->writeToFile();
}

ZQDataStore::ZQDataStore() { readFromFile(); }

// Destroying a std::thread that is still joinable would end the process, so the writer is joined
// here. This does not save; the final save belongs to releaseSharedInstance.
ZQDataStore::~ZQDataStore() { StopWriter(); }

std::string ZQDataStore::saveFilePath() { return GetPersistentDataFolder() + "/DataStore"; }

void ZQDataStore::readFromFile() {
  // Read and decoded before m_Mutex is taken, so other threads wait only for the swap.
  std::optional<PlatformValue> root = ReadKeyedArchiveFile(saveFilePath());
  std::lock_guard<std::mutex> lock(m_Mutex);
  // A file whose root is not a dictionary is as good as a damaged one.
  m_Dictionary = root && root->IsDictionary() ? std::move(*root) : PlatformValue::Dictionary();
  m_IndexValid = false;
}

bool ZQDataStore::writeToFile() { return WriteSnapshot(false); }

// Locks m_WriteMutex first and m_Mutex inside it; a caller already holding m_Mutex would deadlock.
// With copyFirst false the dictionary is encoded under m_Mutex, which spares the copy but makes
// other callers wait for the encoding.
bool ZQDataStore::WriteSnapshot(bool copyFirst) {
  // Held from the snapshot to the rename: files are written in snapshot order.
  std::lock_guard<std::mutex> writeLock(m_WriteMutex);
  // The store grows slowly: the last archive's size plus an eighth saves the regrowth.
  const size_t last = m_LastArchiveSize.load();
  std::string bytes;
  if (copyFirst) {
    // The writer thread copies and encodes outside the lock: the main thread's logging waits
    // for the copy at most.
    PlatformValue snapshot;
    {
      std::lock_guard<std::mutex> lock(m_Mutex);
      snapshot = m_Dictionary;
    }
    // The second argument is only a size hint: after an archive of 8000 bytes it is 9000, and
    // before the first save it is 0.
    bytes = EncodeKeyedArchive(snapshot, last + last / 8);
  } else {
    std::lock_guard<std::mutex> lock(m_Mutex);
    bytes = EncodeKeyedArchive(m_Dictionary, last + last / 8);
  }
  m_LastArchiveSize.store(bytes.size());
  // A failed write is not counted in m_WriteCount and leaves the dictionary untouched, so a later
  // save can still carry the changes.
  if (!WriteFileAtomically(saveFilePath(), bytes)) return false;
  m_WriteCount.fetch_add(1);
  return true;
}

PlatformValue ZQDataStore::dictionary() const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_Dictionary;
}

// The value is taken out under the lock, because the pointer from Find may dangle as soon as
// another thread changes the dictionary.
std::optional<PlatformValue> ZQDataStore::objectForKey(const std::string& key) const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  const PlatformValue* value = m_Dictionary.Find(key);
  return value != nullptr ? std::optional<PlatformValue>(*value) : std::nullopt;
}

// Changes memory only; a caller that needs the value on disk must save afterwards. The index is
// dropped for any key, since the key may be that of the impression list.
void ZQDataStore::setObject(const std::string& key, PlatformValue value) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_Dictionary.Set(key, std::move(value));
  m_IndexValid = false;
}

void ZQDataStore::removeObject(const std::string& key) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_Dictionary.Remove(key);
  m_IndexValid = false;
}

// Usage and impression records share this shape of seven slots. A usage record holds its stamp in
// slot 0, the event name in slot 1 and its detail in slot 6; an impression record holds its id in
// slot 1 and the list of its stamps in slot 5.
PlatformValue ZQDataStore::nullUsageArray() {
  return PlatformValue::Array(std::vector<PlatformValue>(7));
}

// A missing offset, or one that is not a number, counts as 0, which leaves the plain clock time.
double ZQDataStore::AnalyticOffsetLocked() const {
  const PlatformValue* offset = m_Dictionary.Find(Key::kAnalyticTimeOffset);
  return offset != nullptr && offset->IsNumber() ? offset->NumberValue() : 0.0;
}

// Answers a reference into the dictionary, valid only while m_Mutex is held and the dictionary's
// entries stay in place. A value of another kind under the key is replaced by an empty array.
PlatformValue& ZQDataStore::ArrayForKeyLocked(const char* key, size_t capacity) {
  PlatformValue* array = m_Dictionary.FindMutable(key);
  if (array == nullptr || !array->IsArray()) {
    PlatformValue created = PlatformValue::Array();
    created.GetMutableItems().reserve(capacity);
    m_Dictionary.Set(key, std::move(created));
    // Looked up again because the array was moved into the dictionary and the local one no longer
    // holds it.
    array = m_Dictionary.FindMutable(key);
    // The index holds positions in the array that was just replaced.
    if (std::string_view(key) == Key::kCurrentImpression) m_IndexValid = false;
  }
  return *array;
}

void ZQDataStore::Save(bool immediately) {
  if (immediately)
    writeToFile();
  else
    scheduleDeferredSave();
}

// Of several calls before the main-thread task runs, only the first queues one: ten records logged
// in a row lead to one save. The task holds a weak pointer, so it does not keep a released store
// alive; this needs the store to be owned by a shared_ptr, else the task finds nothing to save.
void ZQDataStore::scheduleDeferredSave() {
  if (m_SavePending.exchange(true)) return;
  std::weak_ptr<ZQDataStore> weak = weak_from_this();
  ZQPerformOnMainThread([weak] {
    std::shared_ptr<ZQDataStore> store = weak.lock();
    if (store == nullptr) return;
    // Cleared before the snapshot: a change after it queues the next save.
    store->m_SavePending.store(false);
    store->HandToWriter();
  });
}

// The thread starts with the first deferred save. The request is a flag and not a count, so
// several requests during one write lead to a single further write.
void ZQDataStore::HandToWriter() {
  std::lock_guard<std::mutex> lock(m_WriterMutex);
  if (m_StopWriting) {
    // Released meanwhile: the release's own save covers it.
    return;
  }
  m_WriteQueued = true;
  if (!m_Writer.joinable()) m_Writer = std::thread([this] { WriterLoop(); });
  m_WriterWake.notify_one();
}

// Sleeps until a save is queued or the store stops. A queued save is looked at before the stop, so
// with both flags set it writes once more and ends on the next round.
void ZQDataStore::WriterLoop() {
  std::unique_lock<std::mutex> lock(m_WriterMutex);
  for (;;) {
    m_WriterWake.wait(lock, [this] { return m_WriteQueued || m_StopWriting; });
    if (!m_WriteQueued) return;  // stopping with nothing left
    // Lowered before the snapshot is taken, so a request made during the write raises it again and
    // gets its own round.
    m_WriteQueued = false;
    m_Writing = true;
    // Released for the write, so HandToWriter on the main thread does not wait for the disk.
    lock.unlock();
    WriteSnapshot(true);  // a failed save leaves the dictionary for the next one
    lock.lock();
    m_Writing = false;
    m_WriterIdle.notify_all();
  }
}

// Waits until no write runs and none is queued. A queued request without a thread to serve it does
// not hold up the caller. A save whose main-thread task has not yet run is not waited for.
void ZQDataStore::waitForDeferredSaves() {
  std::unique_lock<std::mutex> lock(m_WriterMutex);
  m_WriterIdle.wait(lock,
                    [this] { return !m_Writing && (!m_WriteQueued || !m_Writer.joinable()); });
}

// The copied pointer keeps the store alive during the wait, and the instance mutex is free
// meanwhile. Without an instance none is created.
void ZQDataStore::waitForSharedInstanceSaves() {
  std::shared_ptr<ZQDataStore> instance;
  {
    std::lock_guard<std::mutex> lock(g_DataStoreInstanceMutex);
    instance = g_DataStoreInstance;
  }
  if (instance != nullptr) instance->waitForDeferredSaves();
}

// The thread is moved out under the lock but joined after it, because the loop needs m_WriterMutex
// to finish. A second call, as from the destructor after a release, finds no thread and returns.
// m_StopWriting stays set, so HandToWriter starts no new writer.
void ZQDataStore::StopWriter() {
  std::thread writer;
  {
    std::lock_guard<std::mutex> lock(m_WriterMutex);
    m_StopWriting = true;
    m_WriterWake.notify_one();
    writer = std::move(m_Writer);
  }
  // The writer finishes a queued save before it ends.
  if (writer.joinable()) writer.join();
}

void ZQDataStore::logUsageData(PlatformValue record, bool immediately) {
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    PlatformValue& current = ArrayForKeyLocked(Key::kCurrentUsage, 40);
    // With a clock of 1000 seconds and an offset of 5 the record is stamped 1005. Stamp and append
    // happen under one lock, so records stand in the order they were stamped.
    const double stamp = WallClock::SecondsSince1970() + AnalyticOffsetLocked();
    // An array gets the stamp in slot 0, over whatever was there, and an empty one is first grown
    // to hold it. A record of another kind is appended without a stamp.
    if (record.IsArray()) {
      std::vector<PlatformValue>& slots = record.GetMutableItems();
      if (slots.empty()) slots.resize(1);
      slots[0] = PlatformValue::Number(stamp);
    }
    current.Append(std::move(record));
  }
  Save(immediately);
}

void ZQDataStore::logUsageDataForUiActivatedWithType(const std::string& type) {
  PlatformValue record = nullUsageArray();
  record.GetMutableItems()[1] = PlatformValue::String("UI_START");
  record.GetMutableItems()[6] = PlatformValue::String(type);
  logUsageData(std::move(record), false);
}

void ZQDataStore::logUsageDataForTabActivated(const std::string& tabId) {
  PlatformValue record = nullUsageArray();
  record.GetMutableItems()[1] = PlatformValue::String("TAB_ACT");
  record.GetMutableItems()[6] = PlatformValue::String(tabId);
  logUsageData(std::move(record), false);
}

std::optional<PlatformValue> ZQDataStore::currentUsageData() const {
  return objectForKey(Key::kCurrentUsage);
}

// True means that at least one kind has a batch waiting, moved just now or left from an earlier
// call.
bool ZQDataStore::moveUsageDataToReadyToGo() {
  // Every move runs, whatever the earlier ones answered.
  const bool usage = moveLantrelUsageDataToReadyToGo();
  const bool impressions = moveImpressionDataToReadyToGo();
  const bool gameUsage = moveGameUsageDataToReadyToGo();
  return usage || impressions || gameUsage;
}

// A waiting batch is not overwritten or added to: with three records ready and two current, both
// stay as they are and the answer is true without a save. New records go on collecting under the
// current key until the ready one is cleared.
bool ZQDataStore::MoveToReady(const char* current, const char* ready) {
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Dictionary.Find(ready) != nullptr) return true;  // the earlier batch is still waiting
    PlatformValue* buffer = m_Dictionary.FindMutable(current);
    if (buffer == nullptr) return false;
    // Taken out before Remove, which destroys the entry that buffer points to.
    PlatformValue moved = std::move(*buffer);
    m_Dictionary.Remove(current);
    m_Dictionary.Set(ready, std::move(moved));
    m_IndexValid = false;
  }
  // Both keys change under one lock, so a written file holds the batch under either the current or
  // the ready key, not under both.
  writeToFile();
  return true;
}

bool ZQDataStore::moveLantrelUsageDataToReadyToGo() {
  return MoveToReady(Key::kCurrentUsage, Key::kReadyUsage);
}
bool ZQDataStore::moveImpressionDataToReadyToGo() {
  return MoveToReady(Key::kCurrentImpression, Key::kReadyImpression);
}
bool ZQDataStore::moveGameUsageDataToReadyToGo() {
  return MoveToReady(Key::kGameUsage, Key::kReadyGameUsage);
}

std::optional<PlatformValue> ZQDataStore::readyToGoLantrelUsageData() const {
  return objectForKey(Key::kReadyUsage);
}
std::optional<PlatformValue> ZQDataStore::readyToGoImpressionData() const {
  return objectForKey(Key::kReadyImpression);
}
std::optional<PlatformValue> ZQDataStore::readyToGoGameUsageData() const {
  return objectForKey(Key::kReadyGameUsage);
}
// Clearing the ready key is what lets the next MoveToReady bring up the records collected since.
// It saves nothing itself; the removal reaches the file with the next save.
void ZQDataStore::clearReadyToGoLantrelUsageData() { removeObject(Key::kReadyUsage); }
void ZQDataStore::clearReadyToGoImpressionData() { removeObject(Key::kReadyImpression); }
void ZQDataStore::clearReadyToGoGameUsageData() { removeObject(Key::kReadyGameUsage); }

// try_emplace keeps the first position given for a key: an id in records 2 and 5 stays at 2, the
// answer the plain scan would give. This relies on records being added in ascending order. The
// stamp list in slot 5 is an array and has no key, so stamps appended to it need no new indexing.
void ZQDataStore::AddToIndexLocked(const PlatformValue& record, int index) {
  std::string key;
  for (const PlatformValue& slot : record.GetItems())
    if (ImpressionKey(slot, &key)) m_ImpressionIndex.try_emplace(key, index);
}

// Runs on the first lookup after a change that may have moved records, so a series of such changes
// costs one rebuild.
void ZQDataStore::RebuildIndexLocked() {
  m_ImpressionIndex.clear();
  const PlatformValue* records = m_Dictionary.Find(Key::kCurrentImpression);
  if (records != nullptr) {
    const std::vector<PlatformValue>& items = records->GetItems();
    for (size_t i = 0; i < items.size(); ++i) AddToIndexLocked(items[i], static_cast<int>(i));
  }
  m_IndexValid = true;
}

// Answers the position of the first record with the id in any of its slots, not only in slot 1, or
// -1 when there is none.
int ZQDataStore::ImpressionIndexLocked(const PlatformValue& id) {
  std::string key;
  if (ImpressionKey(id, &key)) {
    if (!m_IndexValid) RebuildIndexLocked();
    auto it = m_ImpressionIndex.find(key);
    return it != m_ImpressionIndex.end() ? it->second : -1;
  }
  // Ids that are not text or numbers: the plain scan.
  const PlatformValue* records = m_Dictionary.Find(Key::kCurrentImpression);
  if (records == nullptr) return -1;
  const std::vector<PlatformValue>& items = records->GetItems();
  for (size_t i = 0; i < items.size(); ++i)
    for (const PlatformValue& slot : items[i].GetItems())
      if (SlotEquals(slot, id)) return static_cast<int>(i);
  return -1;
}

int ZQDataStore::impressionDataIndex(const PlatformValue& impressionId) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  return ImpressionIndexLocked(impressionId);
}

// The first sighting of an id makes a record; later ones only add a stamp to it. Lookup and change
// share one lock, so two threads logging the same new id cannot both create a record.
void ZQDataStore::logImpressionData(const PlatformValue& impression, const std::string& type,
                                    bool immediately) {
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    PlatformValue& records = ArrayForKeyLocked(Key::kCurrentImpression, 40);
    const double stamp = WallClock::SecondsSince1970() + AnalyticOffsetLocked();
    const std::vector<PlatformValue>& given = impression.GetItems();
    if (given.size() < 2 || given[1].IsNull()) return;  // no id: nothing counted, nothing saved
    const int index = ImpressionIndexLocked(given[1]);
    std::vector<PlatformValue>& items = records.GetMutableItems();
    if (index < 0) {
      PlatformValue record = nullUsageArray();
      std::vector<PlatformValue>& slots = record.GetMutableItems();
      slots[5] = PlatformValue::Array({PlatformValue::Number(stamp)});
      // Only slots 0 to 4 are taken over, so a longer impression cannot overwrite the stamp list
      // in slot 5. Slot 0 keeps the given value; unlike a usage record it gets no stamp.
      for (size_t i = 0; i < 5 && i < given.size(); ++i) slots[i] = given[i];
      items.push_back(std::move(record));
      // A stale index is left alone, since the next lookup that needs it rebuilds it whole,
      // including this record.
      if (m_IndexValid) AddToIndexLocked(items.back(), static_cast<int>(items.size() - 1));
    } else {
      std::vector<PlatformValue>& slots = items[static_cast<size_t>(index)].GetMutableItems();
      // A record that came from the file or through setObject may be shorter, and slot 5 must
      // exist before it is used.
      if (slots.size() < 7) slots.resize(7);
      PlatformValue& stamps = slots[5];
      if (!stamps.IsArray()) stamps = PlatformValue::Array();
      bool counted = true;
      if (type == "lite_banner" && !stamps.GetItems().empty()) {
        // A banner seen again counts only after every banner had its five seconds.
        const double spacing = static_cast<double>(items.size()) * 5.0 - 0.1;
        // With three records the spacing is 3 * 5 - 0.1 = 14.9 seconds: after a last stamp at 100,
        // a sighting at 114 is not counted and one at 115 is. Only the last counted stamp is
        // compared, so uncounted sightings do not extend the wait.
        counted = stamp - stamps.GetItems().back().NumberValue() >= spacing;
      }
      if (counted) stamps.Append(PlatformValue::Number(stamp));
    }
  }
  // Also runs for a sighting that was not counted.
  Save(immediately);
}

// The text comes before the token in the arguments, but the table is keyed by the token. A value
// under the key that is no dictionary is replaced by an empty one first.
void ZQDataStore::setText(const std::string& text, const std::string& token) {
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    PlatformValue* table = m_Dictionary.FindMutable(Key::kUiReplacement);
    if (table == nullptr || !table->IsDictionary()) {
      m_Dictionary.Set(Key::kUiReplacement, PlatformValue::Dictionary());
      table = m_Dictionary.FindMutable(Key::kUiReplacement);
    }
    table->Set(token, PlatformValue::String(text));
  }
  writeToFile();
}

std::optional<std::string> ZQDataStore::textForToken(const std::string& token) const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  const PlatformValue* table = m_Dictionary.Find(Key::kUiReplacement);
  const PlatformValue* text = table != nullptr ? table->Find(token) : nullptr;
  return text != nullptr && text->IsString() ? std::optional<std::string>(text->StringValue())
                                             : std::nullopt;
}

// Changes memory only, as resetAllTokens does, while setText writes the file at once.
void ZQDataStore::removeTextForToken(const std::string& token) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  if (PlatformValue* table = m_Dictionary.FindMutable(Key::kUiReplacement)) table->Remove(token);
}

void ZQDataStore::resetAllTokens() {
  std::lock_guard<std::mutex> lock(m_Mutex);
  if (PlatformValue* table = m_Dictionary.FindMutable(Key::kUiReplacement))
    *table = PlatformValue::Dictionary();
}

// An absent list removes the key, after which isImageActivationSetForToken answers false for every
// token.
void ZQDataStore::setImageActivationList(const std::optional<PlatformValue>& tokens) {
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (tokens)
      m_Dictionary.Set(Key::kImageActivate, *tokens);
    else
      m_Dictionary.Remove(Key::kImageActivate);
  }
  writeToFile();
}

bool ZQDataStore::isImageActivationSetForToken(const std::string& token) const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  const PlatformValue* list = m_Dictionary.Find(Key::kImageActivate);
  if (list == nullptr) return false;
  for (const PlatformValue& item : list->GetItems())
    if (item.IsString() && item.StringValue() == token) return true;
  return false;
}

std::optional<std::string> ZQDataStore::StringFor(const char* key) const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  const PlatformValue* value = m_Dictionary.Find(key);
  return value != nullptr && value->IsString() ? std::optional<std::string>(value->StringValue())
                                               : std::nullopt;
}

// Enabled is the default: only the text "no" disables, while a missing key or a value of another
// kind counts as enabled.
bool ZQDataStore::EnabledFor(const char* key) const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  const PlatformValue* value = m_Dictionary.Find(key);
  return !(value != nullptr && value->IsString() && value->StringValue() == "no");
}

// The opposite default of EnabledFor: a missing key, a text or another kind that is neither
// boolean nor number reads as false.
bool ZQDataStore::BoolFor(const char* key) const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  const PlatformValue* value = m_Dictionary.Find(key);
  return value != nullptr &&
         (value->GetKind() == PlatformValue::Kind::kBool || value->IsNumber()) &&
         value->BoolValue();
}

// An absent value removes the key instead of storing a null, so a later lookup finds nothing.
void ZQDataStore::SetSpoof(const char* key, const std::optional<PlatformValue>& value) {
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (value)
      m_Dictionary.Set(key, *value);
    else
      m_Dictionary.Remove(key);
  }
  writeToFile();
}

void ZQDataStore::setSpoofUdid(const std::optional<PlatformValue>& value) {
  SetSpoof(Key::kSpoofUdid, value);
}
void ZQDataStore::setSpoofUUID(const std::optional<PlatformValue>& value) {
  SetSpoof(Key::kSpoofUuid, value);
}
void ZQDataStore::setSpoofUserId(const std::optional<PlatformValue>& value) {
  SetSpoof(Key::kSpoofUserId, value);
}

// Enabling removes the key, because EnabledFor reads a missing key as enabled. Neither branch
// saves; the change goes to disk with the next save.
void ZQDataStore::setUDIDEnabled(bool enabled) {
  ZQLog(enabled ? "Enabling UDID" : "Disabling UDID");
  if (enabled)
    removeObject(Key::kUdidEnabled);
  else
    setObject(Key::kUdidEnabled, PlatformValue::String("no"));
}

void ZQDataStore::setUUIDEnabled(bool enabled) {
  ZQLog(enabled ? "Enabling UUID" : "Disabling UUID");
  if (enabled)
    removeObject(Key::kUuidEnabled);
  else
    setObject(Key::kUuidEnabled, PlatformValue::String("no"));
}

// Read and raised under one lock, so simultaneous calls do not lose a count. A missing or
// non-numeric count starts from 0, which makes the first session 1.
void ZQDataStore::setAppSessionCount() {
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    const PlatformValue* count = m_Dictionary.Find(Key::kSessionCount);
    const int64_t previous = count != nullptr && count->IsNumber() ? count->IntegerValue() : 0;
    m_Dictionary.Set(Key::kSessionCount, PlatformValue::Integer(previous + 1));
  }
  writeToFile();
}

int ZQDataStore::appSessionCountSinceInstall() const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  const PlatformValue* count = m_Dictionary.Find(Key::kSessionCount);
  return count != nullptr && count->IsNumber() ? static_cast<int>(count->IntegerValue()) : 0;
}

// A date already stored stays, so repeated calls keep the first one; a value of another kind is
// replaced.
void ZQDataStore::setAppInstallDate() {
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    const PlatformValue* date = m_Dictionary.Find(Key::kAppInstallDate);
    if (date == nullptr || !date->IsDate())
      m_Dictionary.Set(Key::kAppInstallDate, PlatformValue::Date(WallClock::SecondsSince2001()));
  }
  writeToFile();
}

// Cut toward zero: 119 seconds give 1 minute. A clock set back behind the stored date gives a
// negative result from a full minute on, so -90 seconds give -1. Without a date the answer is 0,
// the same as for an install less than a minute old.
int ZQDataStore::minsSinceAppInstallDate() const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  const PlatformValue* date = m_Dictionary.Find(Key::kAppInstallDate);
  if (date == nullptr || !date->IsDate()) return 0;
  return static_cast<int>(std::trunc((WallClock::SecondsSince2001() - date->NumberValue()) / 60.0));
}

void ZQDataStore::setUserOptOut(bool optOut) {
  setObject(Key::kUserOptOut, PlatformValue::Bool(optOut));
  writeToFile();
}

bool ZQDataStore::userOptOut() const { return BoolFor(Key::kUserOptOut); }

// Not saved here, unlike the setters around it; the id reaches the file with the next save.
void ZQDataStore::setLastBannerId(const std::string& bannerId) {
  setObject(Key::kLastBannerId, PlatformValue::String(bannerId));
}

// Only a missing key is set, so an existing value stays even when it is false.
void ZQDataStore::setAppInstalled() {
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Dictionary.Find(Key::kAppInstalled) == nullptr)
      m_Dictionary.Set(Key::kAppInstalled, PlatformValue::Bool(true));
  }
  writeToFile();
}

bool ZQDataStore::appInstalled() const { return BoolFor(Key::kAppInstalled); }

void ZQDataStore::setLastUserLevel(const std::optional<std::string>& level) {
  if (level)
    setObject(Key::kLastUserLevel, PlatformValue::String(*level));
  else
    removeObject(Key::kLastUserLevel);
  writeToFile();
}

// Applies to stamps made from now on; records already logged keep theirs.
void ZQDataStore::setAnalyticTimeOffset(double seconds) {
  setObject(Key::kAnalyticTimeOffset, PlatformValue::Number(seconds));
  writeToFile();
}

double ZQDataStore::analyticTimeOffset() const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  return AnalyticOffsetLocked();
}

// analyticTimeOffset locks m_Mutex, so this must not be called with it held; the logging methods
// add AnalyticOffsetLocked themselves for that reason.
double ZQDataStore::intervalSince1970WithAnalyticOffset() const {
  return WallClock::SecondsSince1970() + analyticTimeOffset();
}

// Dates count from 2001 and the interval from 1970, hence the subtraction: 978307260 seconds since
// 1970 become a date of 60.
PlatformValue ZQDataStore::dateWithAnalyticsOffset() const {
  return PlatformValue::Date(intervalSince1970WithAnalyticOffset() - kSecondsFrom1970To2001);
}
