// Scene objects with a Transform for the graphics tests: each node may carry a listener component
// that handles "OnTransformChanged", so that tests read the masks it received.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "baseclasses/GameObject.h"
#include "graphics/Transform.h"

// A native component that records the masks of "OnTransformChanged" (int parameter) and the
// order of delivery in the active CallTrace ("<name>.OnTransformChanged"). Registered for tests
// only, under a class id no engine class uses.
class TransformListener : public Korva::Component {
  DECLARE_OBJECT_CLASS(TransformListener, Korva::Component, 219)
 public:
  TransformListener(MemoryLabel label, ObjectCreationMode mode) : Korva::Component(label, mode) {}
  static void InitializeClass();

  std::vector<int> masks;
  // A transform whose world matrix it reads on every change, as lights and cameras re-read theirs.
  Transform* reads = nullptr;

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
  }
};

struct TransformNode {
  Korva::GameObject* gameObject = nullptr;
  Transform* transform = nullptr;
  TransformListener* listener = nullptr;  // null for a node without one

  // The masks of "OnTransformChanged" received since the last call.
  std::vector<int> TakeMasks();
};

class TransformTest : public testing::Test {
 protected:
  enum NodeOptions { kListening = 1, kActive = 2, kDefaultNode = kListening | kActive };

  // A scene object named name under parent (null: a root), activated and listening by default.
  TransformNode& Make(const std::string& name, TransformNode* parent = nullptr,
                      int options = kDefaultNode);
  // Destroys a node's objects now (the node leaves the fixture).
  void Destroy(TransformNode& node);
  void TearDown() override;

  std::vector<std::unique_ptr<TransformNode>> nodes;
};
