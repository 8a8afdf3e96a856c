/*
 * Starts the object model for the terrain tests and manages their listener objects. Suite setup
 * registers the needed classes, and initializing the listener class ties the terrain change
 * message to a callback that appends the message's integer to the receiver's flags. Game objects
 * made for listeners stay in one list until they are destroyed, at the latest in teardown.
 */
#include "TerrainTestKit.h"

#include <algorithm>

#include "ObjectModelTestSetup.h"
#include "baseclasses/MessageHandler.h"
#include "baseclasses/MessageIdentifier.h"
#include "mesh/MeshClasses.h"
#include "renderer/RendererClasses.h"
#include "shaders/ShadersClasses.h"
#include "terrain/TerrainClasses.h"
#include "textures/TexturesClasses.h"

IMPLEMENT_OBJECT_CLASS(TerrainListener, false)

namespace {

void RecordTerrainChange(Object* receiver, int, MessageData& data) {
  // The cast holds because this callback is registered only under TerrainListener's class ID.
  static_cast<TerrainListener*>(receiver)->flags.push_back(data.GetInt());
}

void RegisterTestClasses() {
  RegisterTexturesClasses();
  RegisterShadersClasses();
  RegisterMeshClasses();
  RegisterRendererClasses();
  RegisterTerrainClasses();
  Object::RegisterClassCallbacks(TerrainListener::kClassID, &TerrainListener::RegisterClass,
                                 &TerrainListener::InitializeClass, nullptr);
}

}  // namespace

void TerrainListener::InitializeClass() {
  RegisterMessageCallback(kClassID, kOnTerrainChanged, &RecordTerrainChange);
}

void TerrainTest::SetUpTestSuite() { StartObjectModelForTests(&RegisterTestClasses); }

TerrainListener& TerrainTest::MakeListener() {
  Korva::GameObject* gameObject = NewObject<Korva::GameObject>();
  TerrainListener* listener = NewObject<TerrainListener>();
  gameObject->AttachComponent(*listener);
  // The fixture owns the object from here; the returned reference dies with it.
  gameObjects.push_back(gameObject);
  return *listener;
}

void TerrainTest::DestroyGameObject(Korva::GameObject* gameObject) {
  while (gameObject->GetComponentCount() > 0) {
    // Taken before the removal, after which this index no longer leads to the component.
    Korva::Component& component =
        gameObject->GetComponentAtIndex(gameObject->GetComponentCount() - 1);
    gameObject->RemoveComponentAtIndex(gameObject->GetComponentCount() - 1);
    DestroyObjectNow(&component);
  }
  DestroyObjectNow(gameObject);
  // Dropping the entry prevents a second destruction and lets the loop in TearDown end. The
  // pointer is only compared here, not followed.
  gameObjects.erase(std::remove(gameObjects.begin(), gameObjects.end(), gameObject),
                    gameObjects.end());
}

void TerrainTest::TearDown() {
  while (!gameObjects.empty()) DestroyGameObject(gameObjects.back());
}
