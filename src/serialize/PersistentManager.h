// The owner of every serialized file: gives each path a file index, opens files on first use,
// maps instance ids to (file index, local identifier) and back, and reads objects - one at a
// time on the main thread, or in bulk on the loading thread, whose objects the main thread then
// integrates. One instance per process, a PathNamePersistentManager, found by
// GetPersistentManager().
//
// Lock order: this manager's mutex (Lock), then its integration mutex, then the object-creation
// mutex (LockObjectCreation). Code that holds the object-creation mutex and then frees, reloads
// or unloads persistent objects takes Lock first (recursive); the loading thread may run at any
// moment, so only the order keeps the two sides apart.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "baseclasses/Object.h"
#include "core/Mutex.h"
#include "core/Semaphore.h"
#include "serialize/Remapper.h"
#include "serialize/SerializedFile.h"

class PersistentManager : public PersistentObjectSource {
 public:
  enum UnpersistMode { kDontDestroyFromFile = 0, kDestroyFromFile = 1, kDestroyFromFileForce = 2 };
  static constexpr int kFileCacheSize = 7168;

  struct ProgressInfo {
    float* progress = nullptr;  // updated when given
    float scale = 1.0f;
    float total = 0.0f;
    float done = 0.0f;
  };

  // Installs itself as the process-wide instance and as the object registry's persistent source.
  PersistentManager(int options, int cacheCount);
  ~PersistentManager() override;
  PersistentManager(const PersistentManager&) = delete;
  PersistentManager& operator=(const PersistentManager&) = delete;

  // File indices.
  int InsertPathName(const FileIdentifier& identifier, bool create) {
    return InsertPathNameImpl(identifier.pathName, create);
  }
  virtual int InsertPathNameImpl(const std::string& pathName, bool create) = 0;
  virtual std::string PathIDToPathName(int fileIndex) = 0;
  virtual FileIdentifier GetFileIdentifier(int fileIndex) = 0;

  // The manager lock, for callers that run several operations as one.
  void Lock() { m_Mutex.Lock(); }
  void Unlock() { m_Mutex.Unlock(); }

  Object* LoadObject(SInt32 instanceID) override;          // main thread
  Object* LoadObjectThreaded(SInt32 instanceID) override;  // loading thread
  // One object a file load read: its instance id and its stored class.
  struct LoadedObject {
    SInt32 instanceID;
    int classID;
  };
  // Which stored classes a file load reads; null reads them all.
  typedef std::function<bool(int classID)> ClassFilter;
  // Runs once a file load has chosen its objects (count of them, 0 when the file cannot be
  // opened) and before it reads any, outside the manager lock: what they reference loads here.
  typedef std::function<void(size_t count)> BeforeReading;

  // Loading thread: reads the live objects of a file whose stored class the filter accepts into
  // the integration queue, in file order, with preallocated instance ids, and returns them with
  // their classes. False, with the failure logged and nothing read, when the file cannot be
  // opened. Level loading enters here.
  bool LoadFileObjectsThreaded(const std::string& path, const ClassFilter& filter,
                               std::vector<LoadedObject>* loaded, ProgressInfo* progress,
                               const BeforeReading& beforeReading = nullptr);
  // A whole file (count -1: every object, instanceIDs may be null) or the given local ids, read
  // into the integration queue. 1, logged, when the file cannot be opened, else 0.
  int LoadFileCompletelyThreaded(const std::string& path, const SInt32* localIDs,
                                 SInt32* instanceIDs, int count, bool preallocate,
                                 ProgressInfo* progress);
  void LoadObjectsThreaded(const SInt32* instanceIDs, int count, ProgressInfo* progress);

  // Integration on the main thread.
  void IntegrateThreadedObjects(float timeLimit);
  void IntegrateAllThreadedObjects();
  void WaitForIntegration();  // loading thread
  bool HasThreadedObjectsToIntegrate();

  bool ReloadFromDisk(Object* object);
  void MakeObjectUnpersistent(SInt32 instanceID, UnpersistMode mode);
  void MakeObjectUnpersistent(Object& object) override {
    MakeObjectUnpersistent(object.GetInstanceID(), kDestroyFromFile);
  }
  bool IsObjectAvailable(SInt32 instanceID);
  bool IsInstanceIDAvailable(SInt32 instanceID) override { return IsObjectAvailable(instanceID); }
  int GetClassIDFromPathAndFileID(const std::string& path, SInt32 localID);
  SInt32 GetInstanceIDFromPathAndFileID(const std::string& path, SInt32 localID);

  // Files held in memory.
  bool LoadFromMemory(const std::string& path, UInt8** blocks, UInt32 offset, size_t length);
  void UnloadStream(const std::string& path);
  bool IsMemoryLoaded(const std::string& path);
  bool IsStreamLoaded(const std::string& path);
  void UnloadNonDirtyStreams();
  // An empty actual path removes the remap.
  void SetPathRemap(const std::string& path, const std::string& actualPath);
  void ClampHighestInstanceID() { m_Remapper.ClampHighestInstanceID(); }

  // References: (file id, path id) of the file being read or written <-> instance id.
  SInt32 LocalToGlobalInstanceID(SInt32 fileID, SInt32 pathID);
  void GlobalToLocalInstanceID(SInt32 instanceID, SInt32* fileID, SInt32* pathID);
  SInt32 FileIDAndPathIDToInstanceID(SInt32 fileID, SInt32 pathID) override {
    return LocalToGlobalInstanceID(fileID, pathID);
  }
  // "'path' object <local id>" for an instance id of a file, else "".
  std::string DescribeStoredObject(SInt32 instanceID) override;
  void InstanceIDToFileIDAndPathID(SInt32 instanceID, SInt32* fileID, SInt32* pathID) override {
    GlobalToLocalInstanceID(instanceID, fileID, pathID);
  }

  // The open file of an index (opening it), or null.
  SerializedFile* GetStream(int fileIndex);
  // The file whose references are in force while objects are read or written.
  void PushActiveNameSpace(int fileIndex) { m_ActiveNameSpace.push_back(fileIndex); }
  void PopActiveNameSpace() { m_ActiveNameSpace.pop_back(); }
  // Puts a file in an index's slot (an authoring tool's file without a reader) and builds its
  // name-space tables; the manager owns it from then on.
  void SetStream(int fileIndex, SerializedFile* file);
  Remapper& GetRemapper() { return m_Remapper; }
  int GetStreamCount() const { return static_cast<int>(m_Streams.size()); }
  size_t GetIntegrationQueueSize();

 protected:
  // Appends the stream slot and the name-space tables of a new file index.
  void AddStream();

 private:
  typedef std::vector<std::pair<SInt32, SInt32>> NameSpaceTable;  // sorted by key
  struct StreamNameSpace {
    SerializedFile* stream = nullptr;
    SInt32 highestID = 0;
    // The file that last failed to open (it was corrupt) and its length then: it is not read
    // and reported again, for every object asked of it, until it changes.
    std::string failedPath;
    int64_t failedLength = -1;
  };
  struct ThreadedAwakeRecord {
    SInt32 instanceID = 0;
    TypeTree* typeTree = nullptr;
    Object* object = nullptr;
    bool safeLoad = true;
    std::atomic<bool> completed{false};
  };

  SerializedFile* OpenSerializedFile(int fileIndex);
  void DestroyStream(int fileIndex);
  void MapExternals(int fileIndex);
  ThreadedAwakeRecord& AddThreadedRecord(SInt32 instanceID);
  void CompleteThreadedAwake(ThreadedAwakeRecord& record);
  bool IsInIntegrationQueue(SInt32 instanceID);  // integration lock held
  // Main thread; the entry's state decides: found is false without an entry.
  Object* FindAndIntegrateThreadedObject(SInt32 instanceID, bool* found);
  void IntegrateObjectAndUnlockIntegrationMutex(Object* object);
  void NoteQueueEmptied();  // under the integration mutex, after taking objects off the queue
  void ZeroLoadedOrQueuedIDs(std::vector<SInt32>& instanceIDs);
  void AdvanceProgress(ProgressInfo* progress);
  const std::string* FindPathRemap(const std::string& path) const;

  std::vector<StreamNameSpace> m_Streams;
  std::vector<NameSpaceTable> m_GlobalToLocal;
  std::vector<NameSpaceTable> m_LocalToGlobal;
  Remapper m_Remapper;
  std::vector<std::pair<std::string, std::string>> m_PathRemap;
  int m_CacheCount;
  std::deque<SInt32> m_ActiveNameSpace;
  int m_Options;
  std::set<std::string> m_MemoryLoadedFiles;
  Mutex m_Mutex;
  Mutex m_IntegrationMutex;
  Mutex m_MemoryLoadedFilesMutex;
  std::atomic<bool> m_AllowIntegration{false};
  std::list<ThreadedAwakeRecord> m_ThreadedObjectActivationQueue;
  // The loading thread waits in WaitForIntegration (flag under the integration mutex) until
  // whoever takes the last queued object signals.
  bool m_WaitingForEmptyQueue = false;
  Semaphore m_QueueEmptied;
  std::set<SInt32> m_OnDemandThreadLoadedObjects;
};

class PathNamePersistentManager : public PersistentManager {
 public:
  PathNamePersistentManager(int options, int cacheCount) : PersistentManager(options, cacheCount) {}
  int InsertPathNameImpl(const std::string& pathName, bool create) override;
  std::string PathIDToPathName(int fileIndex) override;
  FileIdentifier GetFileIdentifier(int fileIndex) override;

 private:
  std::map<std::string, int> m_PathToIndex;  // lower-cased path
  std::vector<std::string> m_IndexToPath;    // spelled as first given
};

// The process-wide instance, null before it is made.
PersistentManager* GetPersistentManagerPtr();
PersistentManager& GetPersistentManager();

// The path of the built-in resources file as the player knows it.
constexpr const char* kBuiltinResourcesPath = "library/korva default resources";
