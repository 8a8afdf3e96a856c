/*
 * Tests the reference count and the completion callback of an asynchronous operation. A test
 * operation reports its destruction through a bool, and the callbacks write to one global log,
 * which is cleared before each scenario so that order can be compared. Invoking a completion runs
 * the callback if its owner is still alive and then the cleanup; dropping it runs the cleanup
 * alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "GameCodeTestKit.h"
#include "gamecode/AsyncOperation.h"

namespace {

std::vector<std::string> g_Log;

class TestOperation : public AsyncOperation {
 public:
  explicit TestOperation(bool* deleted) : m_Deleted(deleted) {}
  bool IsDone() override { return true; }
  float GetProgress() override { return 1.0f; }

 private:
  // Private, so a test holding this type has to end it through Release. The bool must outlive the
  // operation, because it is written here.
  ~TestOperation() override { *m_Deleted = true; }
  bool* m_Deleted;
};

void Resume(Object*, void* userData) {
  g_Log.push_back(std::string("resume ") + static_cast<const char*>(userData));
}
void Cleanup(void* userData) {
  g_Log.push_back(std::string("cleanup ") + static_cast<const char*>(userData));
}

TEST(AsyncOperation, DeletesItselfWhenTheLastReferenceGoes) {
  bool deleted = false;
  AsyncOperation* operation = new TestOperation(&deleted);
  EXPECT_EQ(operation->GetReferenceCount(), 1);
  operation->Retain();   // the loading queue
  operation->Release();  // the creator lets go first
  EXPECT_FALSE(deleted);
  EXPECT_EQ(operation->GetReferenceCount(), 1);
  operation->Release();
  EXPECT_TRUE(deleted);
}

TEST(AsyncOperation, ReferencesFromTwoThreadsBalance) {
  bool deleted = false;
  AsyncOperation* operation = new TestOperation(&deleted);
  // Every Retain is paired and the creator's reference is held throughout, so the count never
  // falls below 1 during the 20000 pairs. A lost update between the threads would show as a wrong
  // final count or an early deletion.
  auto churn = [operation] {
    for (int i = 0; i < 10000; ++i) {
      operation->Retain();
      operation->Release();
    }
  };
  std::thread loader(churn);
  churn();
  loader.join();
  EXPECT_EQ(operation->GetReferenceCount(), 1);
  operation->Release();
  EXPECT_TRUE(deleted);
}

TEST(AsyncOperation, CompletionRunsForALiveOwnerOnlyAndOnce) {
  bool deleted = false;
  AsyncOperation* operation = new TestOperation(&deleted);
  Korva::GameObject* owner = NewObject<Korva::GameObject>();
  g_Log.clear();
  operation->SetCompletionCallback(&Resume, owner, const_cast<char*>("a"), &Cleanup);
  operation->InvokeCompletion();
  operation->InvokeCompletion();  // cleared: nothing
  EXPECT_EQ(g_Log, (std::vector<std::string>{"resume a", "cleanup a"}));

  g_Log.clear();
  operation->SetCompletionCallback(&Resume, owner, const_cast<char*>("b"), &Cleanup);
  // The cleanup is still due for a dead owner, since the user data has to be given back whether or
  // not anyone is resumed.
  DestroyObjectNow(owner);  // the waiting behaviour is gone
  operation->InvokeCompletion();
  EXPECT_EQ(g_Log, (std::vector<std::string>{"cleanup b"}));

  g_Log.clear();
  Korva::GameObject* second = NewObject<Korva::GameObject>();
  operation->SetCompletionCallback(&Resume, second, const_cast<char*>("c"), &Cleanup);
  operation->DropCompletion();
  // The second drop finds nothing left, so "cleanup c" is logged once.
  operation->DropCompletion();
  operation->InvokeCompletion();
  EXPECT_EQ(g_Log, (std::vector<std::string>{"cleanup c"}));

  operation->SetCompletionCallback(&Resume, second, const_cast<char*>("d"), &Cleanup);
  operation->SetCompletionCallback(nullptr, nullptr, nullptr, nullptr);
  EXPECT_FALSE(operation->HasCompletionCallback());
  DestroyObjectNow(second);
  operation->Release();
  EXPECT_TRUE(deleted);
}

// A waiting coroutine that ends in its own resumption releases its reference, which may be the
// last one: the completion must not touch the operation afterwards.
AsyncOperation* g_Waited = nullptr;
void ResumeAndRelease(Object*, void*) {
  g_Log.push_back("resume");
  // InvokeCompletion has to have taken the callback, user data and cleanup out of the operation by
  // now: the log expects "cleanup w" exactly once and after "resume", although this reset and the
  // deletion come in between.
  g_Waited->SetCompletionCallback(nullptr, nullptr, nullptr, nullptr);
  g_Waited->Release();
}

TEST(AsyncOperation, ResumedWaiterMayReleaseTheLastReference) {
  bool deleted = false;
  g_Waited = new TestOperation(&deleted);
  Korva::GameObject* owner = NewObject<Korva::GameObject>();
  g_Log.clear();
  g_Waited->SetCompletionCallback(&ResumeAndRelease, owner, const_cast<char*>("w"), &Cleanup);
  g_Waited->InvokeCompletion();
  EXPECT_TRUE(deleted);
  EXPECT_EQ(g_Log, (std::vector<std::string>{"resume", "cleanup w"}));
  DestroyObjectNow(owner);
}

}  // namespace
