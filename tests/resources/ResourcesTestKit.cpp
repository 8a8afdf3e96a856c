/*
 * Backs the resource tests with objects made on demand and with script types derived from class
 * ids. The persistent source runs the recipe for a requested id and counts the request, while the
 * script host maps class ids to token addresses and back to answer type questions. Both are
 * installed globally, so one of each should live at a time. The object model must be started
 * before any test object is created, and freeing the non-manager objects separates one test from
 * the next.
 */
#include "ResourcesTestKit.h"

#include "ObjectModelTestSetup.h"
#include "baseclasses/GameManager.h"
#include "baseclasses/StubClassKit.h"
#include "resources/ResourceManager.h"
#include "resources/ResourcesClasses.h"
#include "serialize/TransferFunctions.h"

IMPLEMENT_OBJECT_CLASS(TestMaterial, false)
IMPLEMENT_OBJECT_CLASS(TestRenderer, false)

TestPersistentSource::TestPersistentSource() { SetPersistentObjectSource(this); }
TestPersistentSource::~TestPersistentSource() { SetPersistentObjectSource(nullptr); }

// Uses find because operator[] would insert an entry; an id never requested gives 0.
int TestPersistentSource::LoadCount(SInt32 instanceID) const {
  auto found = m_Loads.find(instanceID);
  return found == m_Loads.end() ? 0 : found->second;
}

int TestPersistentSource::TotalLoads() const {
  int total = 0;
  for (const auto& entry : m_Loads) total += entry.second;
  return total;
}

// The request is counted before the recipe is looked up, so failed loads count as well.
Object* TestPersistentSource::LoadObject(SInt32 instanceID) {
  ++m_Loads[instanceID];
  auto found = m_Recipes.find(instanceID);
  if (found == m_Recipes.end()) return nullptr;
  Object* object = found->second(instanceID);
  if (object != nullptr) Object::SetIsPersistent(object, true);
  return object;
}

namespace {
// One distinct address per class id stands for its managed class.
char g_ClassTokens[kMaximumClassID];
}  // namespace

// Class 28 becomes g_ClassTokens + 28, and ClassIDOf subtracts the base to get 28 back. Ids must
// lie below kMaximumClassID, and ClassIDOf accepts only pointers made here.
ResourceScriptClass TestResourceScriptHost::ClassOf(int classID) { return &g_ClassTokens[classID]; }
int TestResourceScriptHost::ClassIDOf(ResourceScriptClass scriptClass) {
  return static_cast<int>(static_cast<const char*>(scriptClass) - g_ClassTokens);
}

ResourceScriptClass TestResourceScriptHost::GetScriptObjectClass(Object& object) {
  if (object.GetCachedScriptingObject() == nullptr)
    Object::SetCachedScriptingObject(&object, m_Handles.NewWrapper(&object));
  return ClassOf(object.GetClassIDVirtual());
}

bool TestResourceScriptHost::IsAssignableTo(ResourceScriptClass scriptClass,
                                            ResourceScriptClass type) {
  const int classID = ClassIDOf(scriptClass);
  const int typeID = ClassIDOf(type);
  if (Object::IsDerivedFromClassID(classID, typeID)) return true;
  // Pairs are compared exactly: (28, 8) does not extend to classes derived from 28.
  for (const auto& entry : interfaces)
    if (entry.first == classID && entry.second == typeID) return true;
  return false;
}

namespace {
void ReplaceTestClasses() {
  Object::ReplaceClassCallbacks(TestMaterial::kClassID, &TestMaterial::RegisterClass, nullptr,
                                nullptr);
  Object::ReplaceClassCallbacks(TestRenderer::kClassID, &TestRenderer::RegisterClass, nullptr,
                                nullptr);
  RegisterResourcesClasses();
}
}  // namespace

void StartResourcesTestObjectModel() {
  // Fixtures call this before each test, but the classes are registered once per process.
  static bool started = false;
  if (started) return;
  started = true;
  StartObjectModelForTests(&ReplaceTestClasses);
  RegisterObjectTransferFunctions<Korva::GameObject>();
  RegisterObjectTransferFunctions<Korva::Component>();
  RegisterObjectTransferFunctions<TestMaterial>();
  RegisterObjectTransferFunctions<TestRenderer>();
}

Object* NewObjectOfClass(int classID, SInt32 instanceID) {
  return Object::CreateObjectOfClass(classID, instanceID, kMemBaseObject, kCreateObjectLocked);
}

Korva::GameObject* NewGameObjectWith(const std::vector<Korva::Component*>& components) {
  Korva::GameObject* gameObject = NewObject<Korva::GameObject>();
  for (Korva::Component* component : components) gameObject->AttachComponent(*component);
  return gameObject;
}

// The objects are gathered before the first is freed, so the search never runs over a changing
// set. A manager that is in no context slot is freed like the rest.
void FreeAllObjectsExceptManagers() {
  std::vector<Object*> objects;
  Object::FindObjectsOfType(0, &objects, false);
  for (Object* object : objects) {
    bool isManager = false;
    for (int slot = 0; slot < kManagerCount; ++slot)
      if (GetManagerFromContext(slot) == object) isManager = true;
    if (!isManager) FreeObject(object);
  }
}
