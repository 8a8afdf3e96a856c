// The legacy particle tests' fixture: the object model with the real Transform, game code,
// physics, renderer and legacy particle classes; time and physics managers in their slots;
// scene objects built from component names; scripts (fake behaviours) recording messages.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "FakeScriptHost.h"
#include "SceneTestObjects.h"
#include "baseclasses/GameObject.h"
#include "dynamics/PhysicsManager.h"
#include "gamecode/CallDelayed.h"
#include "graphics/Transform.h"
#include "input/TimeManager.h"

class LegacyParticlesTest : public SceneComponentTest {
 protected:
  LegacyParticlesTest() : SceneComponentTest(true) {}
  void SetUp() override;
  void TearDown() override;

  PhysicsManager* m_Physics = nullptr;
  TimeManager* m_Time = nullptr;
  DelayedCallManager* m_Calls = nullptr;
};
