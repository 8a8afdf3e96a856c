// Scene objects carrying a ParticleSystem (and optionally its renderer) over the real classes,
// and frame helpers that run the particle update on a chosen delta time.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "baseclasses/GameObject.h"
#include "graphics/Transform.h"
#include "particles/ParticleSystem.h"
#include "particles/ParticleSystemRenderer.h"

struct ParticleObject {
  Korva::GameObject* gameObject = nullptr;
  Transform* transform = nullptr;
  ParticleSystem* system = nullptr;
  ParticleSystemRenderer* renderer = nullptr;
};

class ParticleTest : public testing::Test {
 protected:
  void TearDown() override;

  // A system that emits nothing by itself (rate 0, no bursts, shape off), seeded 1, on an
  // inactive scene object; withRenderer adds a ParticleSystemRenderer.
  ParticleObject& Make(bool withRenderer = false);
  // Activates the scene object: the system wakes (seeds, joins the list, plays on awake).
  static void Awake(ParticleObject& o) { o.gameObject->Activate(); }
  static void Frame(ParticleSystem& system, float dt) {
    ParticleSystem* one = &system;
    ParticleSystem::Update(&one, 1, dt, false);
  }
  // A burst of n particles at time 0.
  static void SetBurst(ParticleSystem& system, int n, float time = 0.0f);
  void Destroy(ParticleObject& o);

  std::vector<ParticleObject*> objects;
};
