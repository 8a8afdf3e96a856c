#include "player/PreloadManager.h"

#include <atomic>

#include "baseclasses/GameManager.h"
#include "input/TimeManager.h"
#include "player/LevelLoading.h"
#include "player/PreloadData.h"
#include "script/MonoManager.h"
#include "script/ScriptingUtilities.h"
#include "serialize/PersistentManager.h"
#include "settings/BuildSettings.h"

namespace {

PreloadManager* g_PreloadManager = nullptr;

}  // namespace

// ---------------------------------------------------------------------------------------------
// PreloadManager

PreloadManager::PreloadManager() { m_Thread.SetName("KorvaPreload"); }

PreloadManager::~PreloadManager() {
  Stop();
  if (g_PreloadManager == this) g_PreloadManager = nullptr;
}

float PreloadManager::GetIntegrationBudget(int priority) {
  switch (priority) {
    case Thread::kLowPriority:
      return 0.002f;
    case Thread::kBelowNormalPriority:
      return 0.004f;
    case Thread::kNormalPriority:
      return 0.010f;
    case Thread::kHighPriority:
      return 0.050f;
    default:
      return 0.004f;
  }
}

void PreloadManager::AddToQueue(PreloadManagerOperation* operation) {
  {
    MutexLock lock(m_QueueMutex);
    operation->Retain();
    m_Queue.push_back(operation);
  }
  m_QueueSemaphore.Signal();  // wakes the thread if it waits for work
}

bool PreloadManager::IsBusy() {
  // The thread holds the integration lock for the whole of one operation, so a failed try means
  // it is working even while the operation sits between the queue states.
  if (!m_IntegrationMutex.TryLock()) return true;
  m_IntegrationMutex.Unlock();
  MutexLock lock(m_QueueMutex);
  return m_Running != nullptr || !m_Queue.empty();
}

void PreloadManager::Update() {
  bool completeAtOnce = false;
  {
    MutexLock lock(m_QueueMutex);
    for (PreloadManagerOperation* operation : m_Queue)
      if (operation->MustCompleteAtOnce()) completeAtOnce = true;
    if (m_Running != nullptr && m_Running->MustCompleteAtOnce()) completeAtOnce = true;
  }
  if (completeAtOnce)
    WaitForAll();
  else
    Step();
}

void PreloadManager::WaitForAll() {
  while (IsBusy()) {
    Step();
    PersistentManager* persistent = GetPersistentManagerPtr();
    if (persistent == nullptr || !persistent->HasThreadedObjectsToIntegrate()) Thread::Sleep(0.02);
  }
  // The last operation may have finished after the step that saw it running.
  Step();
}

void PreloadManager::Step() {
  bool start = false;
  // Stop steps while the thread finishes; a thread that has just left must not start again.
  if (!m_Stopping && !m_Thread.IsRunning()) {
    MutexLock lock(m_QueueMutex);
    start = !m_Queue.empty();
  }
  if (start) {
    m_Domain = IsMonoRunning() ? GetRootDomain() : nullptr;
    m_Thread.SetPriority(Thread::kBelowNormalPriority);
    m_Thread.Run(&PreloadManager::RunThread, this, kStackSize, kProcessor);
  }

  // Texture uploads of what the thread has read belong here once graphics resources load on
  // the thread; nothing is read that needs one yet.

  if (PersistentManager* persistent = GetPersistentManagerPtr())
    persistent->IntegrateThreadedObjects(GetIntegrationBudget(m_Thread.GetPriority()));

  if (PreloadManagerOperation* waiting =
          m_WaitingForIntegration.exchange(nullptr, std::memory_order_acq_rel)) {
    waiting->IntegrateMainThread();
    std::atomic_thread_fence(std::memory_order_seq_cst);
    m_IntegrationSemaphore.Signal();
  }

  CompleteFinishedOperations();
}

void PreloadManager::CompleteFinishedOperations() {
  std::vector<PreloadManagerOperation*> finished;
  {
    MutexLock lock(m_QueueMutex);
    finished.swap(m_Finished);
  }
  for (PreloadManagerOperation* operation : finished) {
    operation->InvokeCompletion();
    operation->Release();
  }
}

void PreloadManager::Stop() {
  if (m_Thread.IsRunning()) {
    // The flag is raised first so that the thread leaves its loop after the running operation;
    // stepping lets an operation that waits for integration finish.
    m_Thread.SignalQuit();
    m_QueueSemaphore.Signal();  // an idle thread wakes and sees the flag
    m_Stopping = true;
    while (m_Thread.IsRunning()) {
      Step();
      Thread::Sleep(0.01);
    }
    m_Stopping = false;
  }
  m_Thread.WaitForExit();
  CompleteFinishedOperations();
  MutexLock lock(m_QueueMutex);
  for (PreloadManagerOperation* operation : m_Queue) {
    operation->DropCompletion();
    operation->Release();
  }
  m_Queue.clear();
  for (PreloadManagerOperation* operation : m_Finished) {
    operation->DropCompletion();
    operation->Release();
  }
  m_Finished.clear();
  m_Domain = nullptr;
}

void* PreloadManager::RunThread(void* self) {
  static_cast<PreloadManager*>(self)->Run();
  return nullptr;
}

void PreloadManager::Run() {
  const bool attached = m_Domain != nullptr && AttachCurrentThreadToMono(m_Domain) != nullptr;
  while (!m_Thread.IsQuitSignaled()) {
    PreloadManagerOperation* operation = nullptr;
    {
      MutexLock lock(m_QueueMutex);
      if (!m_Queue.empty()) {
        // Highest priority first; among equal priorities the one queued first.
        size_t best = 0;
        for (size_t i = 1; i < m_Queue.size(); ++i)
          if (m_Queue[i]->GetPriority() > m_Queue[best]->GetPriority()) best = i;
        operation = m_Queue[best];
        m_Queue.erase(m_Queue.begin() + static_cast<std::ptrdiff_t>(best));
        m_Running = operation;
      }
    }
    if (operation == nullptr) {
      // One signal per queued operation and one to quit: a signal left over from an operation
      // taken without waiting only makes the loop look once more.
      m_QueueSemaphore.WaitForSignal();
      continue;
    }
    m_IntegrationMutex.Lock();
    operation->Perform();
    if (operation->HasIntegrateMainThread()) {
      m_WaitingForIntegration.store(operation, std::memory_order_release);
      m_IntegrationSemaphore.WaitForSignal();
      std::atomic_thread_fence(std::memory_order_seq_cst);
    }
    {
      MutexLock lock(m_QueueMutex);
      m_Finished.push_back(operation);
      m_Running = nullptr;
    }
    m_IntegrationMutex.Unlock();
  }
  if (attached) DetachCurrentThreadFromMono();
}

PreloadManager& GetPreloadManager() {
  if (g_PreloadManager == nullptr) g_PreloadManager = new PreloadManager();
  return *g_PreloadManager;
}

PreloadManager* GetPreloadManagerPtr() { return g_PreloadManager; }

void DeletePreloadManager() {
  PreloadManager* manager = g_PreloadManager;
  g_PreloadManager = nullptr;
  delete manager;
}

// ---------------------------------------------------------------------------------------------
// PreloadLevelOperation

PreloadLevelOperation::PreloadLevelOperation(const std::string& levelPath,
                                             const std::string& preloadPath, int levelIndex,
                                             int mode, bool completeAtOnce)
    : m_LevelIndex(levelIndex),
      m_LevelPath(levelPath),
      m_PreloadPath(preloadPath),
      m_Mode(mode),
      m_CompleteAtOnce(completeAtOnce) {}

PreloadLevelOperation* QueueLevelOperation(const std::string& levelPath,
                                           const std::string& preloadPath, int levelIndex, int mode,
                                           bool completeAtOnce) {
  auto* operation =
      new PreloadLevelOperation(levelPath, preloadPath, levelIndex, mode, completeAtOnce);
  GetPreloadManager().AddToQueue(operation);
  return operation;
}

void PreloadLevelOperation::Perform() {
  PersistentManager& persistent = GetPersistentManager();
  m_PreloadIDs.clear();
  if (!m_PreloadPath.empty()) {
    SInt32 id = persistent.GetInstanceIDFromPathAndFileID(m_PreloadPath, 1);
    // Find first: a shared-assets file loaded before keeps its PreloadData alive.
    Object* object = id != 0 ? Object::LookupInstanceIDWithLock(id) : nullptr;
    if (object == nullptr && id != 0) object = persistent.LoadObjectThreaded(id);
    if (object != nullptr && Object::IsDerivedFromClassID(*object, PreloadData::kClassID)) {
      for (const PPtr<Object>& asset : static_cast<PreloadData*>(object)->m_Assets)
        m_PreloadIDs.push_back(asset.GetInstanceID());
    }
  }

  PersistentManager::ProgressInfo progress;
  progress.progress = &m_Progress;
  progress.scale = 0.9f;
  // What the level's objects reference loads first, and is integrated before they are read.
  auto loadPreloaded = [&](size_t levelObjectCount) {
    progress.total = static_cast<float>(levelObjectCount + m_PreloadIDs.size());
    if (!m_PreloadIDs.empty())
      persistent.LoadObjectsThreaded(m_PreloadIDs.data(), static_cast<int>(m_PreloadIDs.size()),
                                     &progress);
    if (!m_LevelPath.empty() && !m_PreloadPath.empty())
      persistent.LoadFileCompletelyThreaded(m_PreloadPath, nullptr, nullptr, -1, false, nullptr);
    persistent.WaitForIntegration();
  };

  if (m_LevelPath.empty()) {
    loadPreloaded(0);
    m_Progress = 1.0f;
    m_Done.store(true, std::memory_order_release);
    return;
  }

  // The level file's objects by their stored class: global managers are loaded once at
  // start-up; an additive load takes only the lightmap settings of the level managers.
  const bool additive = m_Mode == kLoadLevelAdditive;
  auto levelClass = [additive](int classID) {
    if (Object::IsDerivedFromClassID(classID, GlobalGameManager::kClassID)) return false;
    return !additive || classID == kLightmapSettingsClassID ||
           !Object::IsDerivedFromClassID(classID, LevelGameManager::kClassID);
  };
  std::vector<PersistentManager::LoadedObject> loaded;
  persistent.LoadFileObjectsThreaded(m_LevelPath, levelClass, &loaded, &progress, loadPreloaded);
  m_LoadedIDs.clear();
  m_LevelManagerIDs.clear();
  for (const PersistentManager::LoadedObject& object : loaded) {
    m_LoadedIDs.push_back(object.instanceID);
    if (Object::IsDerivedFromClassID(object.classID, LevelGameManager::kClassID))
      m_LevelManagerIDs.push_back(object.instanceID);
  }
  m_Progress = 0.9f;
}

void PreloadLevelOperation::IntegrateMainThread() {
  if (!m_LevelPath.empty()) {
    const LoadedLevel level{m_LevelPath, m_LevelIndex, m_LevelManagerIDs, m_LoadedIDs};
    switch (m_Mode) {
      case kLoadLevelSingle:
        CompleteSingleLevelLoad(level);
        break;
      case kLoadLevelAdditive:
        CompleteAdditiveLevelLoad(level);
        break;
      default:
        CompleteFirstLevelLoad(level);
        break;
    }
    // One line per level, so that a recorded run's log shows what its data loaded and when: the
    // frame is the one the scene's scripts first run in.
    const BuildSettings* build = GetBuildSettingsPtr();
    const TimeManager* time = GetTimeManagerPtr();
    PrintConsole("Loaded level %d \"%s\"%s at frame %d\n", m_LevelIndex,
                 build != nullptr ? build->GetLevelName(m_LevelIndex).c_str() : "",
                 m_Mode == kLoadLevelAdditive ? " additively" : "",
                 time != nullptr ? time->GetFrameCount() : 0);
  } else {
    GetPersistentManager().IntegrateAllThreadedObjects();
  }
  m_Progress = 1.0f;
  m_Done.store(true, std::memory_order_release);
}
