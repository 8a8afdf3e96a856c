#include "dynamics/ColliderStandIn.h"

namespace {

template <int ClassID>
Object* ProduceStandIn(MemoryLabel label, ObjectCreationMode mode) {
  void* memory = AllocateObjectMemory(sizeof(ColliderStandIn), alignof(ColliderStandIn), label);
  return new (memory) ColliderStandIn(label, mode, ClassID);
}

}  // namespace

void ColliderStandIn::Register(int classID, const char* name) {
  if (Object::GetClassInfo(Collider::kClassID) == nullptr) Collider::RegisterClass();
  Object::FactoryFunction* factory = classID == 64 ? &ProduceStandIn<64> : &ProduceStandIn<154>;
  Object::RegisterClassInfo(classID, Collider::kClassID, name,
                            static_cast<int>(sizeof(ColliderStandIn)), factory, false);
  // Its stored fields are the Collider's, whose transfer functions it uses as a derived class.
}
