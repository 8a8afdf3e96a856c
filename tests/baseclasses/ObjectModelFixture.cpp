/*
 * Holds the scene objects and the message log that object-model tests work with. The creating
 * methods of SceneScope hand each new object to Track, and the destructor walks that list, so a
 * test needs no cleanup of its own. StubCallRecorder empties one file-wide log and installs the
 * observer that fills it, then removes the observer when it dies. Log and observer are shared by
 * the whole binary, so only one recorder should live at a time.
 */
#include "ObjectModelFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "ObjectModelTestEnvironment.h"
#include "ObjectModelTestSetup.h"
#include "baseclasses/MessageHandler.h"

namespace {

std::vector<StubCall> g_Calls;

void RecordStubCall(Object* receiver, int handlerClassID, int messageID) {
  // The ID is turned into its name here, so tests compare readable text.
  g_Calls.push_back({receiver, handlerClassID, GetMessageHandler().GetMessageName(messageID)});
}

[[maybe_unused]] const bool g_Environment = StartObjectModelForBinary();

}  // namespace

StubCallRecorder::StubCallRecorder() {
  g_Calls.clear();
  SetStubMessageObserver(&RecordStubCall);
}
StubCallRecorder::~StubCallRecorder() { SetStubMessageObserver(nullptr); }
const std::vector<StubCall>& StubCallRecorder::Calls() const { return g_Calls; }
void StubCallRecorder::Clear() { g_Calls.clear(); }

SceneScope::~SceneScope() {
  // Components before their scene objects, newest first.
  std::stable_sort(m_Objects.begin(), m_Objects.end(), [](Object* a, Object* b) {
    bool aIsComponent = Object::IsDerivedFromClassID(*a, 2);
    bool bIsComponent = Object::IsDerivedFromClassID(*b, 2);
    return aIsComponent && !bIsComponent;
  });
  for (Object* object : m_Objects) {
    if (Object::IsDerivedFromClassID(*object, 2)) {
      auto* component = static_cast<Korva::Component*>(object);
      // Detaching first keeps the owner from listing a destroyed component. The owner is null for
      // a component that was never attached, and the index is negative when the owner does not
      // list it.
      if (Korva::GameObject* owner = component->GetGameObjectPtr()) {
        int index = owner->GetComponentIndex(component);
        if (index >= 0) owner->RemoveComponentAtIndex(index);
      }
    }
    DestroyObjectNow(object);
  }
}

Korva::GameObject& SceneScope::NewGameObject(const std::string& name, bool active) {
  auto* gameObject = NewObject<Korva::GameObject>();
  gameObject->SetName(name.c_str());
  Track(gameObject);
  if (active) gameObject->Activate();
  return *gameObject;
}

Korva::Component& SceneScope::Add(Korva::GameObject& gameObject, int classID) {
  Object* object = Object::CreateObjectOfClass(classID, 0, kMemBaseObject, kCreateObjectLocked);
  EXPECT_NE(object, nullptr) << classID;
  Track(object);
  auto* component = static_cast<Korva::Component*>(object);
  gameObject.AttachComponent(*component);
  return *component;
}

FakeMonoBehaviour& SceneScope::AddScript(Korva::GameObject& gameObject, const FakeScript* script) {
  auto* behaviour = NewObject<FakeMonoBehaviour>();
  behaviour->SetScript(script);
  Track(behaviour);
  gameObject.AttachComponent(*behaviour);
  return *behaviour;
}

// The scope now owns the object: a test must not destroy it as well, because the destructor reads
// every tracked pointer.
Object* SceneScope::Track(Object* object) {
  m_Objects.push_back(object);
  return object;
}
