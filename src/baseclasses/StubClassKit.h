// The stub class kit: registry entries and factories for every registered class whose owning
// subsystem is not built yet, so that their objects and managers can be created with defaults.
// RegisterBaseClasses records the class callbacks of all registered classes; an area that builds
// a real class puts its callbacks in place of the stand-in with Object::ReplaceClassCallbacks.
// A stand-in's C++ type is the nearest real base of the kit (Component, Behaviour, a manager
// base, NamedObject), so an area replaces a base class together with the classes derived from
// it, never a base alone under stand-ins that would then not be of its C++ type.
#pragma once

#include "baseclasses/Behaviour.h"
#include "baseclasses/EditorExtension.h"
#include "baseclasses/GameManager.h"
#include "baseclasses/GameObject.h"

// The class-id count: one more than the highest class id a player may use.
constexpr int kMaximumClassID = 221;

// A real class of the base area, registered among the stand-ins.
struct RealClassCallbacks {
  int classID;
  Object::ClassCallback* registerClass;
};
// Records the class callbacks of the given real classes (ascending by id) and of every
// stand-in, in ascending class-id order.
void RegisterClassesInIdOrder(const RealClassCallbacks* real, size_t count);

// A stand-in of a class not built yet: the nearest real base class with the stand-in's id.
template <class Base>
class StubClass : public Base {
 public:
  StubClass(MemoryLabel label, ObjectCreationMode mode, int classID)
      : Base(label, mode), m_StubClassID(classID) {}
  int GetClassIDVirtual() const override { return m_StubClassID; }

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Base::Transfer(transfer);
  }

 private:
  int m_StubClassID;
};

enum StubBaseKind {
  kStubComponent,
  kStubBehaviour,
  kStubGlobalManager,
  kStubLevelManager,
  kStubNamedObject,
  kStubEditorExtension,
};

struct StubClassRecord {
  int classID;
  const char* name;
  int baseClassID;
  bool isAbstract;
  StubBaseKind kind;
};

// The stand-ins, ascending by class id.
const StubClassRecord* GetStubClassRecords(int* count);
// True when the class currently registered under the id is a stand-in of the kit.
bool IsStubClass(int classID);

// The native message handlers of the stand-ins do nothing but tell this observer (for tests):
// the receiver, the class that registered the handler and the message id.
typedef void (*StubMessageObserver)(Object* receiver, int handlerClassID, int messageID);
void SetStubMessageObserver(StubMessageObserver observer);
