/*
 * Maps instance ids to objects stored in serialized files, opens those files on first use, and
 * reads objects either at once on the main thread or on a loading thread, which queues them for
 * the main thread to register and awaken. A stored reference resolves in two steps: the file on
 * top of the active namespace stack turns a local file number into a global file index, then the
 * remapper turns index and local id into an instance id. m_Mutex guards files and mappings,
 * m_IntegrationMutex the queue; methods that lock both take m_Mutex first.
 */
#include "serialize/PersistentManager.h"

#include <algorithm>
#include <cstring>

#include "core/Logging.h"
#include "files/FileUtilities.h"
#include "files/PathUtilities.h"
#include "platform/PlatformServices.h"
#include "serialize/AwakeFromLoadQueue.h"
#include "serialize/TransferNameConversions.h"
#include "strings/StringUtilities.h"

namespace {

constexpr const char* kPersistentManagerSource = "Runtime/Serialize/PersistentManager";
// Set by the constructor. The destructor clears it only while it still points at the manager being
// destroyed, so a manager created later keeps its place.
PersistentManager* g_PersistentManager = nullptr;

// Orders strings by their lowered characters and puts a string before any longer one that it
// begins: "ab" against "ABc" gives -1. SetPathRemap uses it both for its sorted search and for its
// equality test, so the two agree on which paths are the same.
int CompareIgnoringCase(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const char x = ToLower(a[i]), y = ToLower(b[i]);
    // The casts put characters above 127 after ASCII whether or not char is signed.
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y) ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Sorted (key, value) vectors searched by binary search.
typedef std::vector<std::pair<SInt32, SInt32>> NameSpaceTable;
// lower_bound stops at the first entry not below the key, so one comparison tells a hit from a
// gap. The result points into the vector and holds only until the table next changes.
const SInt32* FindInTable(const NameSpaceTable& table, SInt32 key) {
  auto found =
      std::lower_bound(table.begin(), table.end(), key,
                       [](const std::pair<SInt32, SInt32>& e, SInt32 k) { return e.first < k; });
  return found != table.end() && found->first == key ? &found->second : nullptr;
}
// Keeps one entry per key in ascending order, which FindInTable's search relies on. With keys 0
// and 2 present, setting 1 inserts between them, and setting 2 again replaces its value.
void SetInTable(NameSpaceTable& table, SInt32 key, SInt32 value) {
  auto found =
      std::lower_bound(table.begin(), table.end(), key,
                       [](const std::pair<SInt32, SInt32>& e, SInt32 k) { return e.first < k; });
  if (found != table.end() && found->first == key)
    found->second = value;
  else
    table.insert(found, std::make_pair(key, value));
}

}  // namespace

PersistentManager* GetPersistentManagerPtr() { return g_PersistentManager; }
// Needs a living manager; the pointer form above answers null when there is none.
PersistentManager& GetPersistentManager() { return *g_PersistentManager; }

PersistentManager::PersistentManager(int options, int cacheCount)
    : m_CacheCount(cacheCount), m_Options(options) {
  g_PersistentManager = this;
  SetPersistentObjectSource(this);
  RegisterDefaultAllowTypeNameConversions();
}

PersistentManager::~PersistentManager() {
  {
    MutexLock lock(m_Mutex);
    for (size_t i = 0; i < m_Streams.size(); ++i) DestroyStream(static_cast<int>(i));
    if (g_PersistentManager == this) g_PersistentManager = nullptr;
    if (GetPersistentObjectSource() == this) SetPersistentObjectSource(nullptr);
  }
  m_OnDemandThreadLoadedObjects.clear();
  m_ThreadedObjectActivationQueue.clear();
}

// The three vectors grow together so that a file index is valid in all of them. Growing can move
// their elements, so a reference to a slot or table must not be kept across a call that may add a
// path.
void PersistentManager::AddStream() {
  m_Streams.emplace_back();
  m_GlobalToLocal.emplace_back();
  m_LocalToGlobal.emplace_back();
}

// ---------------------------------------------------------------------------------------------
// Files

const std::string* PersistentManager::FindPathRemap(const std::string& path) const {
  // The returned pointer goes into m_PathRemap and holds only until SetPathRemap changes the list.
  for (const auto& [from, to] : m_PathRemap)
    if (CompareIgnoringCase(from, path) == 0) return &to;
  return nullptr;
}

// An empty actualPath removes the remap. A change affects only later opens, because
// OpenSerializedFile returns a stream that is already open before it looks for a remap.
void PersistentManager::SetPathRemap(const std::string& path, const std::string& actualPath) {
  MutexLock lock(m_Mutex);
  auto found =
      std::lower_bound(m_PathRemap.begin(), m_PathRemap.end(), path,
                       [](const std::pair<std::string, std::string>& e, const std::string& p) {
                         return CompareIgnoringCase(e.first, p) < 0;
                       });
  const bool present = found != m_PathRemap.end() && CompareIgnoringCase(found->first, path) == 0;
  if (actualPath.empty()) {
    if (present) m_PathRemap.erase(found);
  } else if (present) {
    found->second = actualPath;
  } else {
    m_PathRemap.insert(found, std::make_pair(path, actualPath));
  }
}

SerializedFile* PersistentManager::GetStream(int fileIndex) {
  MutexLock lock(m_Mutex);
  return OpenSerializedFile(fileIndex);
}

// Callers hold m_Mutex. Null means a bad index, an empty path, a file that does not exist or one
// that could not be read.
SerializedFile* PersistentManager::OpenSerializedFile(int fileIndex) {
  if (fileIndex < 0 || fileIndex >= static_cast<int>(m_Streams.size())) return nullptr;
  if (m_Streams[fileIndex].stream != nullptr) return m_Streams[fileIndex].stream;
  const std::string pathName = PathIDToPathName(fileIndex);
  if (pathName.empty()) return nullptr;
  const std::string* remap = FindPathRemap(pathName);
  // A remap target is used as written; only a path without a remap is made absolute.
  const std::string actualPath = remap ? *remap : MakeAbsolutePath(pathName);
  if (!FileExists(actualPath)) return nullptr;
  StreamNameSpace& slot = m_Streams[fileIndex];
  const int64_t length = GetFileLength(actualPath);
  // A file that failed to read is not tried again while its path and length stay the same: after
  // failing at 4096 bytes it is skipped at 4096 and retried at 5000.
  if (slot.failedLength == length && slot.failedPath == actualPath) return nullptr;
  // The name asked for decides, not the remap target, so the builtin resources keep their flag
  // when they are redirected.
  const TransferOptions options = CompareIgnoringCase(pathName, kBuiltinResourcesPath) == 0
                                      ? TransferOptions(kTransferBuiltinResources)
                                      : TransferOptions(0);

  ResourceImageGroup images;
  // Indexed by resource image slot, so the order must follow the slot numbers. Each image is
  // optional and lies beside the main file: for "level0" the second one is "level0.res".
  static const char* const kSuffixes[kResourceImageSlotCount] = {"resG", "res", "resS"};
  // This slot counts resource images and hides the stream slot of the same name until the loop
  // ends.
  for (int slot = 0; slot < kResourceImageSlotCount; ++slot) {
    const std::string imagePath = actualPath + "." + kSuffixes[slot];
    if (FileExists(imagePath))
      images.resourceImages[slot] = new ResourceImage(imagePath, slot == kStreamingResourceImage);
  }
  SerializedFile* file = new SerializedFile();
  if (!file->InitializeRead(actualPath, images, kFileCacheSize, m_CacheCount, options, 0)) {
    delete file;  // and its resource images
    slot.failedPath = actualPath;
    slot.failedLength = length;
    return nullptr;
  }
  slot.failedPath.clear();
  slot.failedLength = -1;
  m_Streams[fileIndex].stream = file;
  // Mapping the externals may add streams and move the elements of m_Streams, so the slot
  // reference must not be used after this call.
  MapExternals(fileIndex);
  return file;
}

// Takes ownership of file, which DestroyStream deletes later, and closes the stream that held the
// index before. file must not be null, since MapExternals dereferences it. With an index out of
// range nothing happens and the file stays with the caller.
void PersistentManager::SetStream(int fileIndex, SerializedFile* file) {
  MutexLock lock(m_Mutex);
  if (fileIndex < 0 || fileIndex >= static_cast<int>(m_Streams.size())) return;
  DestroyStream(fileIndex);
  m_Streams[fileIndex].stream = file;
  MapExternals(fileIndex);
}

// The tables go with the stream because local file numbers have meaning only within that file's
// list of externals. The index, its path and the remapper's ids stay, so the file can be opened
// again under the same index.
void PersistentManager::DestroyStream(int fileIndex) {
  delete m_Streams[fileIndex].stream;
  m_Streams[fileIndex].stream = nullptr;
  m_GlobalToLocal[fileIndex].clear();
  m_LocalToGlobal[fileIndex].clear();
}

// Fills both tables of a newly set stream. Local number 0 is the file itself and external i has
// number i + 1: if a file's two externals have global indexes 7 and 4, its number 1 leads to 7 and
// its number 2 to 4, and the other table holds the reverse.
void PersistentManager::MapExternals(int fileIndex) {
  SerializedFile& file = *m_Streams[fileIndex].stream;
  for (size_t i = 0; i < file.GetExternalCount(); ++i) {
    const SInt32 k = static_cast<SInt32>(i + 1);
    // The path is inserted before the tables are indexed, since a new path may move them. The file
    // reference is unaffected, as the stream is a separate allocation.
    const int global = InsertPathName(file.GetExternal(i), true);
    // If two externals lead to the same global index, both local numbers still resolve, and the
    // reverse direction gives the later one.
    SetInTable(m_GlobalToLocal[fileIndex], global, k);
    SetInTable(m_LocalToGlobal[fileIndex], k, global);
  }
  // Set after the loop, so that a file listing itself among its externals still gets number 0 for
  // its own objects.
  SetInTable(m_GlobalToLocal[fileIndex], fileIndex, 0);
  SetInTable(m_LocalToGlobal[fileIndex], 0, fileIndex);
  // The maximum with the earlier value keeps highestID from falling when a stream is replaced or
  // reopened.
  m_Streams[fileIndex].highestID =
      std::max(m_Streams[fileIndex].highestID, file.GetHighestLocalID());
}

// ---------------------------------------------------------------------------------------------
// References

SInt32 PersistentManager::LocalToGlobalInstanceID(SInt32 fileID, SInt32 pathID) {
  // Resolves a stored reference against the file on top of the namespace stack. Suppose that is
  // file 5 and its number 2 leads to file 9: (0, 40) then gives the id of object 40 in file 5, and
  // (2, 40) that of object 40 in file 9. Path id 0, an empty stack and an unknown file number all
  // give the null id 0.
  MutexLock lock(m_Mutex);
  if (m_ActiveNameSpace.empty() || pathID == 0) return 0;
  const SInt32 active = m_ActiveNameSpace.back();
  SInt32 global = active;
  if (fileID != 0) {
    const SInt32* found = FindInTable(m_LocalToGlobal[active], fileID);
    if (found == nullptr) return 0;
    global = *found;
  }
  SerializedObjectIdentifier identifier;
  identifier.serializedFileIndex = global;
  identifier.localIdentifierInFile = pathID;
  return m_Remapper.SerializedObjectIdentifierToInstanceID(identifier);
}

// The reverse of LocalToGlobalInstanceID. Both outputs are zeroed first, so the early returns for
// an unmapped id or a missing active file leave a null reference.
void PersistentManager::GlobalToLocalInstanceID(SInt32 instanceID, SInt32* fileID, SInt32* pathID) {
  MutexLock lock(m_Mutex);
  *fileID = 0;
  *pathID = 0;
  SerializedObjectIdentifier identifier;
  if (instanceID == 0 ||
      !m_Remapper.InstanceIDToSerializedObjectIdentifier(instanceID, &identifier))
    return;
  if (m_ActiveNameSpace.empty()) return;
  const SInt32 active = m_ActiveNameSpace.back();
  if (const SInt32* local = FindInTable(m_GlobalToLocal[active], identifier.serializedFileIndex)) {
    *fileID = *local;
    *pathID = identifier.localIdentifierInFile;
    return;
  }
  SerializedFile* file = m_Streams[active].stream;
  if (file == nullptr) return;  // no file to add the external to
  // The target file is not yet among the active file's externals, so it is appended. Numbers start
  // at 1, hence the new count is its number: after two externals it gets 3, as MapExternals would
  // number it on the next open.
  file->AddExternal(GetFileIdentifier(identifier.serializedFileIndex));
  const SInt32 k = static_cast<SInt32>(file->GetExternalCount());
  SetInTable(m_GlobalToLocal[active], identifier.serializedFileIndex, k);
  SetInTable(m_LocalToGlobal[active], k, identifier.serializedFileIndex);
  *fileID = k;
  *pathID = identifier.localIdentifierInFile;
}

// ---------------------------------------------------------------------------------------------
// Main-thread loads

Object* PersistentManager::LoadObject(SInt32 instanceID) {
  MutexLock lock(m_Mutex);
  bool queued = false;
  // An object that a loading thread has already read is taken from the queue instead of being read
  // twice. queued is set even when the result is null, and the file is then not tried.
  Object* integrated = FindAndIntegrateThreadedObject(instanceID, &queued);
  if (queued) return integrated;
  SerializedObjectIdentifier identifier;
  if (!m_Remapper.InstanceIDToSerializedObjectIdentifier(instanceID, &identifier)) return nullptr;
  SerializedFile* file = OpenSerializedFile(identifier.serializedFileIndex);
  if (file == nullptr) return nullptr;
  Object* object = nullptr;
  // References met during the read are resolved against the top of this stack, so the push and pop
  // must enclose ReadObject.
  PushActiveNameSpace(identifier.serializedFileIndex);
  bool safeLoad = true;
  file->ReadObject(identifier.localIdentifierInFile, instanceID, kCreateObjectLocked, true, nullptr,
                   &safeLoad, object);
  PopActiveNameSpace();
  if (object != nullptr) object->AwakeFromLoad(kAwakeFromLoad);
  return object;
}

// Gives text such as "'level0' object 12", or an empty string for an id with no stored place. It
// opens no file.
std::string PersistentManager::DescribeStoredObject(SInt32 instanceID) {
  MutexLock lock(m_Mutex);
  SerializedObjectIdentifier identifier;
  if (!m_Remapper.InstanceIDToSerializedObjectIdentifier(instanceID, &identifier)) return "";
  return "'" + PathIDToPathName(identifier.serializedFileIndex) + "' object " +
         std::to_string(identifier.localIdentifierInFile);
}

// Differs from LoadObject in handing ReadObject the existing object with its own id instead of a
// null pointer. True says that the object has a stored place and that its file could be opened.
bool PersistentManager::ReloadFromDisk(Object* object) {
  MutexLock lock(m_Mutex);
  SerializedObjectIdentifier identifier;
  if (object == nullptr ||
      !m_Remapper.InstanceIDToSerializedObjectIdentifier(object->GetInstanceID(), &identifier)) {
    LogAt(kLogModeError, "Trying to reload asset from disk that is not stored on disk",
          LogSite{kPersistentManagerSource, 655});
    return false;
  }
  SerializedFile* file = OpenSerializedFile(identifier.serializedFileIndex);
  if (file == nullptr) {
    LogAt(kLogModeError, "Trying to reload asset but can't find object on disk",
          LogSite{kPersistentManagerSource, 662});
    return false;
  }
  PushActiveNameSpace(identifier.serializedFileIndex);
  bool safeLoad = true;
  file->ReadObject(identifier.localIdentifierInFile, object->GetInstanceID(), kCreateObjectLocked,
                   true, nullptr, &safeLoad, object);
  PopActiveNameSpace();
  object->AwakeFromLoad(kAwakeFromLoad);
  return true;
}

void PersistentManager::MakeObjectUnpersistent(SInt32 instanceID, UnpersistMode mode) {
  Object* object = Object::LookupInstanceIDWithLock(instanceID);
  // A loaded object that is not persistent has nothing to undo. An id without a loaded object goes
  // on, because its mapping and its entry in the file may still exist.
  if (object != nullptr && !object->IsPersistent()) return;
  MutexLock lock(m_Mutex);
  SerializedObjectIdentifier identifier;
  if (m_Remapper.InstanceIDToSerializedObjectIdentifier(instanceID, &identifier)) {
    if (mode != kDontDestroyFromFile) {
      const int index = identifier.serializedFileIndex;
      // The stored object is destroyed only in a stream that is already open; a closed file is not
      // opened for this.
      if (index >= 0 && index < static_cast<int>(m_Streams.size()) && m_Streams[index].stream)
        m_Streams[index].stream->DestroyObject(identifier.localIdentifierInFile);
    }
    m_Remapper.Remove(instanceID);
  }
  if (object != nullptr) Object::SetIsPersistent(object, false);
}

// Answers without creating the object, though it may open the file. A queued or on-demand id
// counts at once; otherwise the file must hold the object, and its class must be known, have a
// factory and not be abstract.
bool PersistentManager::IsObjectAvailable(SInt32 instanceID) {
  MutexLock lock(m_Mutex);
  {
    MutexLock integration(m_IntegrationMutex);
    if (IsInIntegrationQueue(instanceID) || m_OnDemandThreadLoadedObjects.count(instanceID) != 0)
      return true;
  }
  SerializedObjectIdentifier identifier;
  if (!m_Remapper.InstanceIDToSerializedObjectIdentifier(instanceID, &identifier)) return false;
  SerializedFile* file = OpenSerializedFile(identifier.serializedFileIndex);
  if (file == nullptr || !file->IsAvailable(identifier.localIdentifierInFile)) return false;
  const Object::ClassInfo* info =
      Object::GetClassInfo(file->GetClassID(identifier.localIdentifierInFile));
  return info != nullptr && info->factory != nullptr && !info->isAbstract;
}

// Gives -1 when the file cannot be opened or does not hold the object. The path gets an index even
// then, because it is inserted with create set.
int PersistentManager::GetClassIDFromPathAndFileID(const std::string& path, SInt32 localID) {
  MutexLock lock(m_Mutex);
  SerializedFile* file = OpenSerializedFile(InsertPathNameImpl(path, true));
  if (file == nullptr || !file->IsAvailable(localID)) return -1;
  return file->GetClassID(localID);
}

// Neither opens the file nor checks that the object exists, so an id from here is no proof that a
// load will succeed.
SInt32 PersistentManager::GetInstanceIDFromPathAndFileID(const std::string& path, SInt32 localID) {
  MutexLock lock(m_Mutex);
  SerializedObjectIdentifier identifier;
  identifier.serializedFileIndex = InsertPathNameImpl(path, true);
  identifier.localIdentifierInFile = localID;
  return m_Remapper.SerializedObjectIdentifierToInstanceID(identifier);
}

// ---------------------------------------------------------------------------------------------
// Loading-thread reads and the integration queue

PersistentManager::ThreadedAwakeRecord& PersistentManager::AddThreadedRecord(SInt32 instanceID) {
  // The reference is used after this lock ends, while ReadObject fills the record. The queue's
  // container must therefore leave its elements in place when others are added or removed.
  MutexLock integration(m_IntegrationMutex);
  m_ThreadedObjectActivationQueue.emplace_back();
  ThreadedAwakeRecord& record = m_ThreadedObjectActivationQueue.back();
  record.instanceID = instanceID;
  return record;
}

// The loading thread's last use of the record: once completed is set, the main thread may remove
// it, so callers must not touch the reference afterwards.
void PersistentManager::CompleteThreadedAwake(ThreadedAwakeRecord& record) {
  if (record.object != nullptr) record.object->AwakeFromLoadThreaded(kAwakeFromLoadThreaded);
  // Published after the object's data: the main thread reads it before the object.
  record.completed.store(true, std::memory_order_release);
}

// Callers hold m_IntegrationMutex. Records whose object is still being read count as well.
bool PersistentManager::IsInIntegrationQueue(SInt32 instanceID) {
  for (const ThreadedAwakeRecord& record : m_ThreadedObjectActivationQueue)
    if (record.instanceID == instanceID) return true;
  return false;
}

// Loads a single object on the loading thread, such as one that another object's read asks for,
// and leaves it in the queue for the main thread to register.
Object* PersistentManager::LoadObjectThreaded(SInt32 instanceID) {
  MutexLock lock(m_Mutex);
  {
    MutexLock integration(m_IntegrationMutex);
    // A queued object is returned as it stands. If its own read led back here it may be null or
    // only partly read, but returning it ends a cycle of references.
    for (ThreadedAwakeRecord& record : m_ThreadedObjectActivationQueue)
      if (record.instanceID == instanceID) return record.object;
  }
  SerializedObjectIdentifier identifier;
  if (!m_Remapper.InstanceIDToSerializedObjectIdentifier(instanceID, &identifier)) return nullptr;
  SerializedFile* file = OpenSerializedFile(identifier.serializedFileIndex);
  if (file == nullptr) return nullptr;
  PushActiveNameSpace(identifier.serializedFileIndex);
  // Queued before the read starts, so that a nested request for the same id finds the record in
  // the loop above.
  ThreadedAwakeRecord& record = AddThreadedRecord(instanceID);
  {
    MutexLock integration(m_IntegrationMutex);
    // The set remembers the id even after the main thread has taken the record, so a running batch
    // does not read the object a second time.
    m_OnDemandThreadLoadedObjects.insert(instanceID);
  }
  // A preallocated id belongs to a batch whose objects are read as not persistent; one pulled in
  // early by a reference must get the same flag.
  const bool persistent = !m_Remapper.IsPreallocatedID(instanceID);
  // Registration is deferred: the object enters the id table only when the main thread integrates
  // it.
  file->ReadObject(identifier.localIdentifierInFile, instanceID, kCreateObjectDeferredRegistration,
                   persistent, &record.typeTree, &record.safeLoad, record.object);
  PopActiveNameSpace();
  // Copied out first, because the record may be gone once CompleteThreadedAwake has published it.
  Object* object = record.object;
  CompleteThreadedAwake(record);
  return object;
}

// Counts one object, never past the total, and publishes done * scale / total: the third of 4
// objects at scale 0.5 gives 0.375. A total of 0 publishes 1 instead of dividing by zero.
void PersistentManager::AdvanceProgress(ProgressInfo* progress) {
  if (progress == nullptr) return;
  progress->done = std::min(progress->done + 1.0f, progress->total);
  if (progress->progress != nullptr)
    *progress->progress =
        progress->total == 0.0f ? 1.0f : progress->done * progress->scale / progress->total;
}

// Turns ids that need no read into 0 and keeps their positions, so callers can still match them
// with other arrays.
void PersistentManager::ZeroLoadedOrQueuedIDs(std::vector<SInt32>& instanceIDs) {
  {
    MutexLock integration(m_IntegrationMutex);
    for (SInt32& id : instanceIDs)
      if (IsInIntegrationQueue(id)) id = 0;
  }
  // The object table is checked after the queue because objects move from queue to table. One
  // integrated between the two checks is found here; in the opposite order it could be missed by
  // both and read twice.
  for (SInt32& id : instanceIDs)
    if (id != 0 && Object::LookupInstanceIDWithLock(id) != nullptr) id = 0;
}

// Reads many objects of one file into the queue: all of them when count is -1, otherwise the
// listed local ids. With preallocate they get ids from a fresh range and are read as not
// persistent. Returns 1 if the file cannot be opened, otherwise 0.
int PersistentManager::LoadFileCompletelyThreaded(const std::string& path, const SInt32* localIDs,
                                                  SInt32* instanceIDs, int count, bool preallocate,
                                                  ProgressInfo* progress) {
  MutexLock lock(m_Mutex);
  const int fileIndex = InsertPathNameImpl(path, true);
  SerializedFile* file = OpenSerializedFile(fileIndex);
  if (file == nullptr) {
    LogError("Could not open the file '" + path + "' to load its objects");
    return 1;
  }

  std::vector<SInt32> locals;
  if (count == -1) {
    file->GetAllFileIDs(&locals);
    // Only this case raises the total; with an explicit list it stays as the caller set it.
    if (progress) progress->total += static_cast<float>(locals.size());
  } else {
    locals.assign(localIDs, localIDs + count);
  }
  std::vector<SInt32> ids(locals.size());
  if (preallocate) {
    // The largest local id decides how far the range must reach: locals 1, 4 and 9 ask for a range
    // up to 9 and get base + 2, base + 8 and base + 18.
    SInt32 largest = 0;
    for (SInt32 local : locals) largest = std::max(largest, local);
    m_Remapper.PreallocateIDs(largest, fileIndex);
  }
  // Within the preallocated range this is base + 2 * local id, fresh ids; damaged local ids
  // outside it are mapped one by one, and may name objects already loaded or queued.
  std::vector<SInt32> mapped;
  for (size_t i = 0; i < locals.size(); ++i) {
    SerializedObjectIdentifier identifier{fileIndex, locals[i]};
    ids[i] = m_Remapper.SerializedObjectIdentifierToInstanceID(identifier);
    if (!preallocate || !m_Remapper.IsPreallocatedID(ids[i])) mapped.push_back(ids[i]);
  }
  if (!mapped.empty()) {
    ZeroLoadedOrQueuedIDs(mapped);
    // Repeats the test that filled mapped, in the same order, so k stays in step. If only the
    // second of three locals lies outside the range, mapped has one entry, which goes back to
    // ids[1].
    for (size_t i = 0, k = 0; i < locals.size(); ++i)
      if (!preallocate || !m_Remapper.IsPreallocatedID(ids[i])) ids[i] = mapped[k++];
  }

  PushActiveNameSpace(fileIndex);
  for (size_t i = 0; i < locals.size(); ++i) {
    // A zeroed id is skipped but still advances the progress below, so the total is reached.
    if (ids[i] != 0) {
      bool onDemand;
      {
        // Asked anew before each read, since reading an earlier object may have loaded this one
        // through LoadObjectThreaded.
        MutexLock integration(m_IntegrationMutex);
        onDemand = m_OnDemandThreadLoadedObjects.count(ids[i]) != 0;
      }
      if (!onDemand) {
        ThreadedAwakeRecord& record = AddThreadedRecord(ids[i]);
        file->ReadObject(locals[i], ids[i], kCreateObjectDeferredRegistration, !preallocate,
                         &record.typeTree, &record.safeLoad, record.object);
        AdvanceProgress(progress);
        CompleteThreadedAwake(record);
        continue;
      }
    }
    AdvanceProgress(progress);
  }
  PopActiveNameSpace();
  {
    MutexLock integration(m_IntegrationMutex);
    // Emptied after the batch, so that an old on-demand load does not keep a later batch from
    // reading the object again.
    m_OnDemandThreadLoadedObjects.clear();
  }
  if (preallocate) m_Remapper.ClearPreallocateIDs();
  // An object skipped as loaded or queued comes back as 0, while one read on demand during the
  // batch keeps its id.
  if (instanceIDs != nullptr && count != -1) std::copy(ids.begin(), ids.end(), instanceIDs);
  return 0;
}

// First lists the objects that are not destroyed and pass the filter, then has
// LoadFileCompletelyThreaded read them with preallocated ids. localIDs and loaded grow together,
// so entry i of both is the same object and the ids can be filled in by position. An empty filter
// takes every class.
bool PersistentManager::LoadFileObjectsThreaded(const std::string& path, const ClassFilter& filter,
                                                std::vector<LoadedObject>* loaded,
                                                ProgressInfo* progress,
                                                const BeforeReading& beforeReading) {
  loaded->clear();
  std::vector<SInt32> localIDs;
  bool opened = false;
  {
    MutexLock lock(m_Mutex);
    SerializedFile* file = OpenSerializedFile(InsertPathNameImpl(path, true));
    if (file != nullptr) {
      opened = true;
      for (const SerializedFile::ObjectInfo& entry : file->GetObjects()) {
        if (entry.isDestroyed != 0 || (filter && !filter(entry.classID))) continue;
        localIDs.push_back(entry.localIdentifierInFile);
        loaded->push_back(LoadedObject{0, entry.classID});
      }
    }
  }
  // Called outside the lock scope above and before any read, also with 0 when the file did not
  // open or nothing passed. A caller can set its progress total here, as an explicit list does not
  // raise it.
  if (beforeReading) beforeReading(localIDs.size());
  if (!opened) {
    LogError("Could not open the file '" + path + "' to load its objects");
    return false;
  }
  if (localIDs.empty()) return true;
  std::vector<SInt32> instanceIDs(localIDs.size(), 0);
  if (LoadFileCompletelyThreaded(path, localIDs.data(), instanceIDs.data(),
                                 static_cast<int>(localIDs.size()), true, progress) != 0) {
    loaded->clear();
    return false;
  }
  for (size_t i = 0; i < instanceIDs.size(); ++i) (*loaded)[i].instanceID = instanceIDs[i];
  return true;
}

// The ids may lie in different files, so the namespace is pushed for each object rather than once
// for the batch. Ids that are skipped or cannot be found still advance the progress.
void PersistentManager::LoadObjectsThreaded(const SInt32* instanceIDs, int count,
                                            ProgressInfo* progress) {
  MutexLock lock(m_Mutex);
  std::vector<SInt32> ids(instanceIDs, instanceIDs + count);
  ZeroLoadedOrQueuedIDs(ids);
  for (SInt32 id : ids) {
    SerializedObjectIdentifier identifier;
    SerializedFile* file = nullptr;
    if (id != 0 && m_Remapper.InstanceIDToSerializedObjectIdentifier(id, &identifier))
      file = OpenSerializedFile(identifier.serializedFileIndex);
    bool onDemand = false;
    if (file != nullptr) {
      MutexLock integration(m_IntegrationMutex);
      onDemand = m_OnDemandThreadLoadedObjects.count(id) != 0;
    }
    if (file == nullptr || onDemand) {
      AdvanceProgress(progress);
      continue;
    }
    PushActiveNameSpace(identifier.serializedFileIndex);
    ThreadedAwakeRecord& record = AddThreadedRecord(id);
    file->ReadObject(identifier.localIdentifierInFile, id, kCreateObjectDeferredRegistration, true,
                     &record.typeTree, &record.safeLoad, record.object);
    PopActiveNameSpace();
    AdvanceProgress(progress);
    CompleteThreadedAwake(record);
  }
}

// Entered with m_IntegrationMutex held and left with it released. Registering before the release
// means that a thread checking the queue and then the id table finds the object in one of them.
// Awakening runs after the release, so the loading thread can go on queueing meanwhile.
void PersistentManager::IntegrateObjectAndUnlockIntegrationMutex(Object* object) {
  if (object == nullptr) {
    m_IntegrationMutex.Unlock();
    return;
  }
  Object::RegisterInstanceID(object);
  m_IntegrationMutex.Unlock();
  object->AwakeFromLoad(kAwakeFromLoadThreaded);
}

// Awakens queued objects until the time limit has passed. TryLock keeps the main thread from
// waiting for the loading thread: a busy mutex only puts the work off to the next call.
void PersistentManager::IntegrateThreadedObjects(float timeLimit) {
  if (!m_AllowIntegration.load(std::memory_order_acquire)) return;
  if (!m_IntegrationMutex.TryLock()) return;
  const double start = GetTimeSinceStartup();
  while (!m_ThreadedObjectActivationQueue.empty()) {
    ThreadedAwakeRecord& first = m_ThreadedObjectActivationQueue.front();
    // Only the front record is examined, so objects awaken in the order they were queued, and an
    // unfinished one holds back finished ones behind it.
    if (!first.completed.load(std::memory_order_acquire)) {
      LogAt(kLogModeError, "Stalling Integration because ThreadAwake for object is not completed",
            LogSite{kPersistentManagerSource, 901});
      break;
    }
    Object* object = first.object;
    m_ThreadedObjectActivationQueue.pop_front();
    NoteQueueEmptied();
    IntegrateObjectAndUnlockIntegrationMutex(object);
    // The call above released the mutex, so it must be taken again before the queue is touched.
    // This return holds no lock, whereas leaving by break reaches the Unlock after the loop.
    if (!m_AllowIntegration.load(std::memory_order_acquire) || !m_IntegrationMutex.TryLock())
      return;
    // The budget is spent once it has passed (a limit of 0 integrates exactly one object).
    if (GetTimeSinceStartup() - start >= timeLimit) break;
  }
  m_IntegrationMutex.Unlock();
}

Object* PersistentManager::FindAndIntegrateThreadedObject(SInt32 instanceID, bool* found) {
  *found = false;
  // Takes one object out of turn for LoadObject. found separates an id that is not queued from a
  // queued one that yields null. Each way out releases the mutex, either directly or through
  // IntegrateObjectAndUnlockIntegrationMutex.
  m_IntegrationMutex.Lock();
  for (auto it = m_ThreadedObjectActivationQueue.begin();
       it != m_ThreadedObjectActivationQueue.end(); ++it) {
    if (it->instanceID != instanceID) continue;
    *found = true;
    if (!it->completed.load(std::memory_order_acquire)) {
      m_IntegrationMutex.Unlock();
      LogAt(kLogModeError,
            "Internal thread activation error. Activating object that has not been fully "
            "thread loaded.",
            LogSite{kPersistentManagerSource, 935});
      return nullptr;
    }
    Object* object = it->object;
    m_ThreadedObjectActivationQueue.erase(it);
    NoteQueueEmptied();
    IntegrateObjectAndUnlockIntegrationMutex(object);
    return object;
  }
  m_IntegrationMutex.Unlock();
  return nullptr;
}

// Empties the whole queue with no time limit. It does not look at completed, so it must be called
// only when the loading thread has finished with every record.
void PersistentManager::IntegrateAllThreadedObjects() {
  MutexLock integration(m_IntegrationMutex);
  AwakeFromLoadQueue queue;
  queue.Reserve(m_ThreadedObjectActivationQueue.size());
  // Held once around the loop because RegisterInstanceIDNoLock takes no lock itself. All objects
  // are registered before the first one awakens, so they can find each other by id.
  LockObjectCreation();
  for (ThreadedAwakeRecord& record : m_ThreadedObjectActivationQueue) {
    if (record.object == nullptr) continue;
    Object::RegisterInstanceIDNoLock(record.object);
    queue.Add(*record.object);
  }
  m_ThreadedObjectActivationQueue.clear();
  // A waiting loading thread is signalled here but goes on only after this method returns, as it
  // needs m_IntegrationMutex to check the queue.
  NoteQueueEmptied();
  UnlockObjectCreation();
  queue.PersistentManagerAwakeFromLoad(kAwakeFromLoadThreaded);
}

// Lets the main thread integrate, sleeps until the queue is empty and then closes integration
// again. It must not run on the thread that integrates, which would wait for itself.
void PersistentManager::WaitForIntegration() {
  {
    MutexLock integration(m_IntegrationMutex);
    m_AllowIntegration.store(true, std::memory_order_release);
  }
  // The main thread signals once it has taken the last queued object.
  for (;;) {
    {
      MutexLock integration(m_IntegrationMutex);
      if (m_ThreadedObjectActivationQueue.empty()) break;
      // Set under the same lock as the emptiness test, so whoever removes the last record
      // afterwards sees the flag. The signal can come before the wait below begins, so
      // m_QueueEmptied has to remember it.
      m_WaitingForEmptyQueue = true;
    }
    m_QueueEmptied.WaitForSignal();
  }
  MutexLock integration(m_IntegrationMutex);
  m_AllowIntegration.store(false, std::memory_order_release);
}

// Called with m_IntegrationMutex held after records are taken for integration. Clearing the flag
// gives one signal per wait, and with nobody waiting no signal is left over to wake a later wait
// too early.
void PersistentManager::NoteQueueEmptied() {
  if (!m_WaitingForEmptyQueue || !m_ThreadedObjectActivationQueue.empty()) return;
  m_WaitingForEmptyQueue = false;
  m_QueueEmptied.Signal();
}

// True also while the queued objects are still being read, not only when one is ready to
// integrate.
bool PersistentManager::HasThreadedObjectsToIntegrate() {
  MutexLock integration(m_IntegrationMutex);
  return !m_ThreadedObjectActivationQueue.empty();
}

size_t PersistentManager::GetIntegrationQueueSize() {
  MutexLock integration(m_IntegrationMutex);
  return m_ThreadedObjectActivationQueue.size();
}

// ---------------------------------------------------------------------------------------------
// Memory files and unloading

bool PersistentManager::LoadFromMemory(const std::string& path, UInt8** blocks, UInt32 offset,
                                       size_t length) {
  MutexLock lock(m_Mutex);
  const int fileIndex = InsertPathNameImpl(path, true);
  const TransferOptions options =
      kTransferSerializedFile | (CompareIgnoringCase(path, kBuiltinResourcesPath) == 0
                                     ? TransferOptions(kTransferBuiltinResources)
                                     : TransferOptions(0));
  SerializedFile* file = new SerializedFile();
  // The remap supplies only the name given to the file; its data comes from blocks.
  const std::string* remap = FindPathRemap(path);
  if (!file->InitializeMemoryBlocks(remap ? *remap : path, blocks, length, offset, options)) {
    delete file;
    return false;
  }
  // The old stream is closed only after the new file has initialised, so a failed load leaves the
  // earlier one in place.
  DestroyStream(fileIndex);
  m_Streams[fileIndex].stream = file;
  MapExternals(fileIndex);
  MutexLock memory(m_MemoryLoadedFilesMutex);
  m_MemoryLoadedFiles.insert(path);
  return true;
}

void PersistentManager::UnloadStream(const std::string& path) {
  MutexLock lock(m_Mutex);
  // Looked up without create, so that unloading an unknown path does not register it.
  const int fileIndex = InsertPathNameImpl(path, false);
  if (fileIndex == -1 || m_Streams[fileIndex].stream == nullptr) return;
  DestroyStream(fileIndex);
  MutexLock memory(m_MemoryLoadedFilesMutex);
  m_MemoryLoadedFiles.erase(path);
}

// Takes only its own mutex, so it can answer while a long load holds m_Mutex; IsStreamLoaded has
// to wait for that.
bool PersistentManager::IsMemoryLoaded(const std::string& path) {
  MutexLock memory(m_MemoryLoadedFilesMutex);
  return m_MemoryLoadedFiles.count(path) != 0;
}

bool PersistentManager::IsStreamLoaded(const std::string& path) {
  MutexLock lock(m_Mutex);
  const int fileIndex = InsertPathNameImpl(path, false);
  return fileIndex != -1 && m_Streams[fileIndex].stream != nullptr;
}

void PersistentManager::UnloadNonDirtyStreams() {
  MutexLock lock(m_Mutex);
  int closed = 0, kept = 0;
  for (size_t i = 0; i < m_Streams.size(); ++i) {
    SerializedFile* file = m_Streams[i].stream;
    if (file == nullptr) continue;
    // Memory files are kept because OpenSerializedFile reads only from disk and could not bring
    // back their data.
    if (file->IsMemoryFile()) {
      ++kept;
      continue;
    }
    DestroyStream(static_cast<int>(i));
    ++closed;
  }
  PrintConsole(
      "Unloading %d Unused Serialized files (Serialized files now loaded: %d / Dirty "
      "serialized files: %d)\n",
      closed, kept, 0);
}

// ---------------------------------------------------------------------------------------------
// PathNamePersistentManager

int PathNamePersistentManager::InsertPathNameImpl(const std::string& pathName, bool create) {
  // Paths that differ only in case share an index, while m_IndexToPath keeps the spelling seen
  // first. If "Level0" arrives as the fourth path it gets index 3, and "level0" later finds the
  // same 3. Without create an unknown path gives -1.
  const std::string key = ToLower(pathName);
  auto found = m_PathToIndex.find(key);
  if (found != m_PathToIndex.end()) return found->second;
  if (!create) return -1;
  const int index = static_cast<int>(m_IndexToPath.size());
  m_PathToIndex.emplace(key, index);
  m_IndexToPath.push_back(pathName);
  // Adds the stream slot and tables for the new index, which callers use to subscript m_Streams
  // without a further check.
  AddStream();
  return index;
}

// An index out of range gives an empty string, which OpenSerializedFile takes to mean that there
// is no file.
std::string PathNamePersistentManager::PathIDToPathName(int fileIndex) {
  if (fileIndex < 0 || fileIndex >= static_cast<int>(m_IndexToPath.size())) return std::string();
  return m_IndexToPath[fileIndex];
}

// Fills in only the path, in the spelling first registered; GlobalToLocalInstanceID stores the
// result as a new external.
FileIdentifier PathNamePersistentManager::GetFileIdentifier(int fileIndex) {
  FileIdentifier identifier;
  identifier.pathName = PathIDToPathName(fileIndex);
  return identifier;
}
