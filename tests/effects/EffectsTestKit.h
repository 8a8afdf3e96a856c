// The effects tests' fixture: the object model with the real Transform, game code, physics,
// camera, light and effects classes; time, delayed-call, physics, render-manager and scene
// registry managers in their slots; scene objects built from component names.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "SceneTestObjects.h"
#include "baseclasses/GameObject.h"
#include "camera/RenderManager.h"
#include "dynamics/PhysicsManager.h"
#include "gamecode/CallDelayed.h"
#include "graphics/Transform.h"
#include "input/TimeManager.h"
#include "renderer/Scene.h"

class EffectsTest : public SceneComponentTest {
 protected:
  EffectsTest() : SceneComponentTest(true) {}
  void SetUp() override;
  void TearDown() override;

  PhysicsManager* m_Physics = nullptr;
  TimeManager* m_Time = nullptr;
  DelayedCallManager* m_Calls = nullptr;
  RenderManager* m_RenderManager = nullptr;
  Korva::Scene* m_Scene = nullptr;
};
