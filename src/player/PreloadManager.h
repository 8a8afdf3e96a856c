// The loading thread "KorvaPreload" and its two queues: operations queued by scripts and the
// player run their background part on the thread one at a time by priority (an idle thread
// sleeps until an operation is queued); the main thread,
// once per frame, integrates what the thread has read within a budget, runs an operation's
// main-thread part while the thread waits on a semaphore, and completes finished operations.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "baseclasses/BaseTypes.h"
#include "core/Mutex.h"
#include "core/Semaphore.h"
#include "core/Thread.h"
#include "gamecode/AsyncOperation.h"
#include "script/MonoTypes.h"

// An operation of the preload manager: a background part and, optionally, a main-thread part.
class PreloadManagerOperation : public AsyncOperation {
 public:
  bool IsDone() override { return m_Done.load(std::memory_order_acquire); }
  float GetProgress() override { return m_Progress; }
  int GetPriority() override { return m_Priority; }
  void SetPriority(int priority) override { m_Priority = priority; }

  virtual void Perform() = 0;  // loading thread
  virtual void IntegrateMainThread() {}
  virtual bool HasIntegrateMainThread() { return false; }
  virtual bool MustCompleteAtOnce() { return false; }

 protected:
  int m_Priority = 0;
  std::atomic<bool> m_Done{false};
  float m_Progress = 0.0f;
};

// Level load modes.
enum LevelLoadMode { kLoadLevelSingle = 0, kLoadLevelAdditive = 1, kLoadFirstLevel = 2 };

// Loads a level (or only a preload list when the level path is empty).
class PreloadLevelOperation : public PreloadManagerOperation {
 public:
  PreloadLevelOperation(const std::string& levelPath, const std::string& preloadPath,
                        int levelIndex, int mode, bool completeAtOnce);

  void Perform() override;
  void IntegrateMainThread() override;
  bool HasIntegrateMainThread() override { return !m_LevelPath.empty(); }
  bool MustCompleteAtOnce() override { return m_CompleteAtOnce; }

  const std::string& GetLevelPath() const { return m_LevelPath; }
  const std::string& GetPreloadPath() const { return m_PreloadPath; }
  int GetLevelIndex() const { return m_LevelIndex; }
  int GetMode() const { return m_Mode; }
  const std::vector<SInt32>& GetPreloadIDs() const { return m_PreloadIDs; }
  const std::vector<SInt32>& GetLevelManagerIDs() const { return m_LevelManagerIDs; }
  const std::vector<SInt32>& GetLoadedIDs() const { return m_LoadedIDs; }

 private:
  std::vector<SInt32> m_PreloadIDs;
  int m_LevelIndex = -1;
  std::string m_LevelPath;
  std::string m_PreloadPath;
  int m_Mode = kLoadLevelSingle;
  bool m_CompleteAtOnce = false;
  std::vector<SInt32> m_LevelManagerIDs;
  std::vector<SInt32> m_LoadedIDs;
};

class PreloadManager {
 public:
  static constexpr size_t kStackSize = 524288;
  static constexpr int kProcessor = 1;

  PreloadManager();
  ~PreloadManager();  // stops the thread first
  PreloadManager(const PreloadManager&) = delete;
  PreloadManager& operator=(const PreloadManager&) = delete;

  void AddToQueue(PreloadManagerOperation* operation);  // takes one reference
  bool IsBusy();
  // Main thread, once per frame: everything at once when an operation asks for it, else one
  // step.
  void Update();
  void WaitForAll();
  void Step();
  void Stop();

  // Application.backgroundLoadingPriority; also chooses the integration budget.
  int GetThreadPriority() const { return m_Thread.GetPriority(); }
  void SetThreadPriority(int priority) { m_Thread.SetPriority(priority); }
  bool IsThreadRunning() const { return m_Thread.IsRunning(); }

  // The main thread's integration budget per step, in seconds, for a thread priority.
  static float GetIntegrationBudget(int priority);

 private:
  static void* RunThread(void* self);
  void Run();
  void CompleteFinishedOperations();

  Thread m_Thread;
  Semaphore m_IntegrationSemaphore;
  Semaphore m_QueueSemaphore;  // one signal per queued operation, and one to stop
  Mutex m_QueueMutex;
  Mutex m_IntegrationMutex;
  std::vector<PreloadManagerOperation*> m_Queue;
  std::vector<PreloadManagerOperation*> m_Finished;
  PreloadManagerOperation* m_Running = nullptr;
  std::atomic<PreloadManagerOperation*> m_WaitingForIntegration{nullptr};
  MonoDomain* m_Domain = nullptr;
  bool m_Stopping = false;  // main thread: Stop is waiting for the thread to leave
};

// The instance, created on first use (not running).
PreloadManager& GetPreloadManager();
PreloadManager* GetPreloadManagerPtr();  // null before first use and after deletion
void DeletePreloadManager();

// A new level operation, queued; the caller owns the creation reference.
PreloadLevelOperation* QueueLevelOperation(const std::string& levelPath,
                                           const std::string& preloadPath, int levelIndex, int mode,
                                           bool completeAtOnce);
