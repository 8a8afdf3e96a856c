// The object model with the texture, shader, renderer and terrain classes in place for the
// terrain tests, and a component that records "OnTerrainChanged".
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "baseclasses/GameObject.h"

class TerrainListener : public Korva::Component {
  DECLARE_OBJECT_CLASS(TerrainListener, Korva::Component, 219)
 public:
  TerrainListener(MemoryLabel label, ObjectCreationMode mode) : Korva::Component(label, mode) {}
  static void InitializeClass();
  std::vector<int> flags;

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
  }
};

class TerrainTest : public testing::Test {
 protected:
  static void SetUpTestSuite();
  void TearDown() override;
  // A scene object holding a listener; destroyed after the test.
  TerrainListener& MakeListener();
  void DestroyGameObject(Korva::GameObject* gameObject);

  std::vector<Korva::GameObject*> gameObjects;
};
