// Helpers shared by the object-model tests: scene objects with components of the stub kit or
// FakeMonoBehaviours, and a recorder of the stub handlers' calls.
#pragma once

#include <string>
#include <vector>

#include "FakeScriptHost.h"
#include "baseclasses/GameObject.h"
#include "baseclasses/StubClassKit.h"

struct StubCall {
  Object* receiver;
  int handlerClassID;
  std::string message;
};

// Records every stub handler call while it lives.
class StubCallRecorder {
 public:
  StubCallRecorder();
  ~StubCallRecorder();
  const std::vector<StubCall>& Calls() const;
  void Clear();
};

// Destroys what a test made, components first.
class SceneScope {
 public:
  ~SceneScope();
  Korva::GameObject& NewGameObject(const std::string& name, bool active = false);
  Korva::Component& Add(Korva::GameObject& gameObject, int classID);
  FakeMonoBehaviour& AddScript(Korva::GameObject& gameObject, const FakeScript* script);
  Object* Track(Object* object);

 private:
  std::vector<Object*> m_Objects;
};
