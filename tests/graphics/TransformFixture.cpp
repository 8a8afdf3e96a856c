/*
 * Builds the scene objects that the transform tests work on and tears them down again. Make
 * creates a node, links it under its father and empties its mask list, so a test sees just the
 * messages its own edits cause. On a change message the callback stores the mask in the listener,
 * adds a trace entry and may read another transform's matrix while delivery is still going on. The
 * fixture owns the nodes, but their engine objects are destroyed by hand, before the node is
 * dropped.
 */
#include "TransformFixture.h"

#include "CallTrace.h"
#include "ObjectModelTestEnvironment.h"
#include "ObjectModelTestSetup.h"
#include "baseclasses/MessageHandler.h"
#include "graphics/GraphicsClasses.h"

IMPLEMENT_OBJECT_CLASS(TransformListener, false)

namespace {

void OnTransformChanged(Object* receiver, int, MessageData& data) {
  TransformListener& listener = *static_cast<TransformListener*>(receiver);
  listener.masks.push_back(data.GetInt());
  CallTrace::Record(std::string(listener.GetName()) + ".OnTransformChanged");
  if (listener.reads != nullptr) listener.reads->GetLocalToWorldMatrix();
}

void RegisterTestClasses() {
  RegisterGraphicsClasses();
  Object::RegisterClassCallbacks(TransformListener::kClassID, &TransformListener::RegisterClass,
                                 &TransformListener::InitializeClass, nullptr);
}

[[maybe_unused]] const bool g_Environment = StartObjectModelForBinary(&RegisterTestClasses);

void DestroyNodeObjects(TransformNode& node) {
  // Components are detached before they are destroyed, so the scene object, which goes last, holds
  // no pointer to a dead one.
  while (node.gameObject->GetComponentCount() > 0)
    node.gameObject->RemoveComponentAtIndex(node.gameObject->GetComponentCount() - 1);
  if (node.listener != nullptr) DestroyObjectNow(node.listener);
  DestroyObjectNow(node.transform);
  DestroyObjectNow(node.gameObject);
}

}  // namespace

void TransformListener::InitializeClass() {
  RegisterMessageCallback(kClassID, kOnTransformChanged, &OnTransformChanged, kMessageIntParameter);
}

std::vector<int> TransformNode::TakeMasks() {
  std::vector<int> masks;
  if (listener != nullptr) masks.swap(listener->masks);
  return masks;
}

TransformNode& TransformTest::Make(const std::string& name, TransformNode* parent, int options) {
  nodes.emplace_back(new TransformNode());
  TransformNode& node = *nodes.back();
  node.gameObject = NewObject<Korva::GameObject>();
  node.gameObject->SetName(name.c_str());
  node.transform = NewObject<Transform>();
  node.transform->Reset();
  node.gameObject->AttachComponent(*node.transform);
  if (options & kListening) {
    // Attached before activation, so that the message bits computed below count the listener.
    node.listener = NewObject<TransformListener>();
    node.gameObject->AttachComponent(*node.listener);
  }
  if (options & kActive) {
    node.gameObject->Activate();
    node.gameObject->UpdateSupportedMessages();
  }
  if (parent != nullptr) {
    EXPECT_TRUE(node.transform->SetParent(parent->transform));
  }
  node.TakeMasks();
  return node;
}

void TransformTest::Destroy(TransformNode& node) {
  DestroyNodeObjects(node);
  for (auto it = nodes.begin(); it != nodes.end(); ++it) {
    if (it->get() == &node) {
      nodes.erase(it);
      return;
    }
  }
}

void TransformTest::TearDown() {
  // Newest first: a parent passed to Make already existed, so children made under it go before it.
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) DestroyNodeObjects(**it);
  nodes.clear();
}
