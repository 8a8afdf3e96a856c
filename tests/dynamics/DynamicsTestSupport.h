// The physics component tests' fixture: the object model with the real Transform, game code,
// time and physics classes; a physics manager and a time manager in their slots for each test;
// scene objects built from component names; fixed steps on a manual clock; and scripts (fake
// behaviours) that record the messages they receive.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "FakeScriptHost.h"
#include "LogCapture.h"
#include "SceneTestObjects.h"
#include "TransferRecorder.h"
#include "dynamics/PhysicsManager.h"
#include "graphics/Transform.h"
#include "input/TimeManager.h"
#include "physics/NxPhysicsSDK.h"

class DynamicsTest : public SceneComponentTest {
 protected:
  DynamicsTest() : SceneComponentTest(false) {}
  static constexpr float kFixedDelta = 0.02f;

  void SetUp() override;
  void TearDown() override;

  static std::vector<std::string> Names(const FakeMonoBehaviour& behaviour);
  // Fixed steps on the manual clock: the frame clock advances by the fixed delta each step.
  void Step(int count = 1);

  NxScene& Scene() { return *GetDynamicsScene(); }

  // The type-tree walk of an object's fields, one line per node, runs of equal lines folded
  // into one line with " xN".
  template <class T>
  static std::vector<std::string> Layout(T& object) {
    TransferRecorder recorder;
    object.Transfer(recorder);
    std::vector<std::string> folded;
    int run = 0;
    for (size_t i = 0; i < recorder.lines.size(); ++i) {
      ++run;
      if (i + 1 < recorder.lines.size() && recorder.lines[i + 1] == recorder.lines[i]) continue;
      folded.push_back(run > 1 ? recorder.lines[i] + " x" + std::to_string(run)
                               : recorder.lines[i]);
      run = 0;
    }
    return folded;
  }

  PhysicsManager* m_Physics = nullptr;
  TimeManager* m_Time = nullptr;
  LogCapture m_Log;
  double m_Now = 0.0;
};
