// The test binary's global environment that starts the object model once before its first test:
// one line per test kit instead of an environment class of its own. Header-only, because the
// support library also serves programs that are not test binaries.
#pragma once

#include <gtest/gtest.h>

#include "ObjectModelTestSetup.h"

class ObjectModelBinaryEnvironment : public testing::Environment {
 public:
  ObjectModelBinaryEnvironment(void (*replaceClasses)(), void (*then)(), void (*tearDown)())
      : m_ReplaceClasses(replaceClasses), m_Then(then), m_TearDown(tearDown) {}
  void SetUp() override {
    StartObjectModelForTests(m_ReplaceClasses);
    if (m_Then) m_Then();
  }
  void TearDown() override {
    if (m_TearDown) m_TearDown();
  }

 private:
  void (*m_ReplaceClasses)();
  void (*m_Then)();
  void (*m_TearDown)();
};

// Registers the environment: the object model with replaceClasses (may be null), then then (may
// be null), e.g. the game object utility's tables; tearDown (may be null) runs after the last
// test. Returns true, so that a namespace-scope
// constant can make the call:
//   [[maybe_unused]] const bool g_Environment = StartObjectModelForBinary(&ReplaceClasses);
inline bool StartObjectModelForBinary(void (*replaceClasses)() = nullptr, void (*then)() = nullptr,
                                      void (*tearDown)() = nullptr) {
  testing::AddGlobalTestEnvironment(
      new ObjectModelBinaryEnvironment(replaceClasses, then, tearDown));
  return true;
}
