#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "baseclasses/GameObject.h"
#include "core/Log.h"
#include "player/PreloadManager.h"

namespace {

// What the operations did, from both threads, in order.
class PreloadTrace {
 public:
  void Add(const std::string& entry) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Entries.push_back(entry);
  }
  std::vector<std::string> Entries() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Entries;
  }

 private:
  std::mutex m_Mutex;
  std::vector<std::string> m_Entries;
};

class FakeOperation : public PreloadManagerOperation {
 public:
  FakeOperation(PreloadTrace& trace, const std::string& name, int priority, bool needsMainThread,
                bool completeAtOnce = false)
      : m_Trace(trace),
        m_Name(name),
        m_NeedsMainThread(needsMainThread),
        m_CompleteAtOnce(completeAtOnce) {
    SetPriority(priority);
  }

  void Perform() override {
    m_Trace.Add("perform " + m_Name + (IsMainThread() ? " main" : " thread"));
    while (m_Gate != nullptr && !m_Gate->load()) Thread::Sleep(0.001);
    if (!m_NeedsMainThread) m_Done = true;
  }
  void IntegrateMainThread() override {
    m_Trace.Add("integrate " + m_Name + (IsMainThread() ? " main" : " thread"));
    m_Done = true;
  }
  bool HasIntegrateMainThread() override { return m_NeedsMainThread; }
  bool MustCompleteAtOnce() override { return m_CompleteAtOnce; }

  // Holds the thread inside Perform until the gate opens.
  void HoldUntil(const std::atomic<bool>* gate) { m_Gate = gate; }

  // A completion that records "complete <name>" and a cleanup that records "cleanup <name>".
  void RecordCompletion(Object* owner) {
    SetCompletionCallback(&OnComplete, owner, this, &OnCleanup);
  }

 private:
  static void OnComplete(Object*, void* self) {
    auto* operation = static_cast<FakeOperation*>(self);
    operation->m_Trace.Add("complete " + operation->m_Name);
  }
  static void OnCleanup(void* self) {
    auto* operation = static_cast<FakeOperation*>(self);
    operation->m_Trace.Add("cleanup " + operation->m_Name);
  }

  PreloadTrace& m_Trace;
  std::string m_Name;
  bool m_NeedsMainThread;
  bool m_CompleteAtOnce;
  const std::atomic<bool>* m_Gate = nullptr;
};

std::vector<std::string> Only(const std::vector<std::string>& entries, const std::string& prefix) {
  std::vector<std::string> result;
  for (const std::string& entry : entries)
    if (entry.compare(0, prefix.size(), prefix) == 0) result.push_back(entry);
  return result;
}

class PreloadManagerTest : public testing::Test {
 protected:
  // Queues an operation, keeping the creation reference until the test ends.
  FakeOperation* Queue(const std::string& name, int priority, bool needsMainThread,
                       bool completeAtOnce = false) {
    auto* operation = new FakeOperation(trace, name, priority, needsMainThread, completeAtOnce);
    manager.AddToQueue(operation);
    operations.push_back(operation);
    return operation;
  }
  void SetUp() override {
    owner = Object::CreateObjectOfClass(Korva::GameObject::kClassID, 0, kMemBaseObject,
                                        kCreateObjectLocked);
  }
  void TearDown() override {
    manager.Stop();
    for (FakeOperation* operation : operations) operation->Release();
    DestroyObjectNow(owner);
  }

  Object* owner = nullptr;  // keeps the completion callbacks alive
  PreloadTrace trace;
  PreloadManager manager;
  std::vector<FakeOperation*> operations;
};

TEST_F(PreloadManagerTest, HigherPriorityRunsFirstAndEqualPrioritiesInQueueOrder) {
  Queue("a", 0, false);
  Queue("b", 5, false);
  Queue("c", 5, false);
  Queue("d", 0, false);
  EXPECT_FALSE(manager.IsThreadRunning());  // started by the first step, not by queueing
  manager.WaitForAll();
  EXPECT_EQ(Only(trace.Entries(), "perform"),
            (std::vector<std::string>{"perform b thread", "perform c thread", "perform a thread",
                                      "perform d thread"}));
  EXPECT_TRUE(manager.IsThreadRunning());  // it idles until stopped
  EXPECT_FALSE(manager.IsBusy());
  for (FakeOperation* operation : operations) EXPECT_TRUE(operation->IsDone());
}

TEST_F(PreloadManagerTest, MainThreadPartRunsOnTheMainThreadWhileTheThreadWaits) {
  FakeOperation* level = Queue("level", 0, true);
  FakeOperation* list = Queue("list", 0, false);
  level->RecordCompletion(owner);
  list->RecordCompletion(owner);
  manager.WaitForAll();
  // The thread may take the next operation before the main thread completes the first.
  const std::vector<std::string> entries = trace.Entries();
  EXPECT_EQ(Only(entries, "perform"),
            (std::vector<std::string>{"perform level thread", "perform list thread"}));
  EXPECT_EQ(Only(entries, "integrate"), (std::vector<std::string>{"integrate level main"}));
  EXPECT_EQ(Only(entries, "c"), (std::vector<std::string>{"complete level", "cleanup level",
                                                          "complete list", "cleanup list"}));
  // The operation without a level part never waited for the main thread.
  EXPECT_EQ(Only(trace.Entries(), "integrate list").size(), 0u);
}

TEST_F(PreloadManagerTest, UpdateWaitsForEverythingWhenAnOperationMustCompleteAtOnce) {
  Queue("first", 0, true);
  Queue("now", 0, true, true);
  manager.Update();  // one call: everything queued has finished and completed
  EXPECT_FALSE(manager.IsBusy());
  for (FakeOperation* operation : operations) EXPECT_TRUE(operation->IsDone());
  // Two references were the creator's and the queue's; the queue's is gone.
  for (FakeOperation* operation : operations) EXPECT_EQ(operation->GetReferenceCount(), 1);
}

TEST_F(PreloadManagerTest, UpdateTakesOneStepOtherwise) {
  Queue("level", 0, true);
  manager.Update();  // starts the thread; the operation may or may not be waiting yet
  EXPECT_TRUE(manager.IsThreadRunning());
  manager.WaitForAll();
  EXPECT_TRUE(operations[0]->IsDone());
}

TEST_F(PreloadManagerTest, StopFinishesTheRunningOperationAndOnlyCleansUpTheQueuedOnes) {
  // The thread is held inside the running operation's Perform until the second operation is
  // queued, so neither the starting step integrates it nor an idle thread takes the second one.
  std::atomic<bool> gate{false};
  FakeOperation* running = Queue("running", 0, true);
  running->RecordCompletion(owner);
  running->HoldUntil(&gate);
  manager.Step();  // starts the thread, which performs and then waits for the main thread
  while (trace.Entries().empty()) Thread::Sleep(0.001);
  FakeOperation* queued = Queue("queued", 9, false);
  queued->RecordCompletion(owner);
  gate.store(true);
  manager.Stop();
  EXPECT_FALSE(manager.IsThreadRunning());
  EXPECT_EQ(trace.Entries(),
            (std::vector<std::string>{"perform running thread", "integrate running main",
                                      "complete running", "cleanup running", "cleanup queued"}));
  EXPECT_TRUE(running->IsDone());
  EXPECT_FALSE(queued->IsDone());
  EXPECT_EQ(queued->GetReferenceCount(), 1);
  EXPECT_FALSE(manager.IsBusy());
}

TEST(PreloadManagerBudget, FollowsTheLoadingPriority) {
  const struct {
    int priority;
    float seconds;
  } cases[] = {{0, 0.002f}, {1, 0.004f}, {2, 0.010f}, {4, 0.050f}, {3, 0.004f}, {-1, 0.004f}};
  for (const auto& c : cases)
    EXPECT_EQ(PreloadManager::GetIntegrationBudget(c.priority), c.seconds) << c.priority;
}

TEST(PreloadManagerBudget, APriorityChangeWhileIdleTakesEffectAtOnceAndStartResetsIt) {
  PreloadTrace trace;
  PreloadManager manager;
  manager.SetThreadPriority(Thread::kHighPriority);
  EXPECT_EQ(manager.GetThreadPriority(), Thread::kHighPriority);
  auto* operation = new FakeOperation(trace, "x", 0, false);
  manager.AddToQueue(operation);
  manager.WaitForAll();
  EXPECT_EQ(manager.GetThreadPriority(), Thread::kBelowNormalPriority);
  manager.SetThreadPriority(Thread::kHighPriority);  // while running and idle
  EXPECT_EQ(manager.GetThreadPriority(), Thread::kHighPriority);
  manager.Stop();
  operation->Release();
}

}  // namespace
