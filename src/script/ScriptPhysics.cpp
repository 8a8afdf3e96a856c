/*
 * Copies native physics results into managed objects and values that scripts can read. Raycast
 * hits and contact points are managed structs, written in place through field offsets that are
 * looked up by name and kept in static layouts, while collisions and controller hits are new
 * managed objects filled field by field. Every collider or body goes in as its managed wrapper,
 * and references written into struct memory pass the collector's write barrier. The install
 * function at the end hands the two object builders to the behaviour services and the character
 * controller, which call them later.
 */
#include "script/ScriptPhysics.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cstring>

#include "core/Logging.h"
#include "dynamics/CharacterController.h"
#include "dynamics/Collider.h"
#include "dynamics/PhysicsManager.h"
#include "dynamics/Rigidbody.h"
#include "script/MonoBehaviour.h"
#include "script/MonoManager.h"
#include "script/ScriptingUtilities.h"

namespace {

// Offset of a field inside a value of its class: Mono counts the object header in.
size_t FieldOffset(MonoClass* klass, const char* name) {
  MonoClassField* field = mono_class_get_field_from_name(klass, name);
  KORVA_ASSERT(field != nullptr);
  size_t offset = mono_field_get_offset(field);
  // Callers hold a pointer to the bare struct, without a header. Where the header takes 16 bytes,
  // a first field reported at 16 becomes offset 0.
  if (mono_class_is_valuetype(klass)) offset -= sizeof(MonoObject);
  return offset;
}

// Field offsets of the managed records, read once from the loaded engine assembly (the
// runtime decides the layout of structs that hold references).
struct HitLayout {
  // Null until the offsets have been read; users of the layout test it before they touch any
  // offset.
  MonoClass* klass = nullptr;
  size_t point, normal, face, distance, uv, collider;
};
struct ContactLayout {
  MonoClass* klass = nullptr;
  size_t point, normal, thisCollider, otherCollider;
};

// Null as long as there is no script manager, so each caller has to test the result.
const CommonScriptingClasses* Classes() {
  MonoManager* manager = GetMonoManager();
  return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
}

const HitLayout& GetHitLayout() {
  static HitLayout layout;
  const CommonScriptingClasses* classes = Classes();
  MonoClass* klass = classes != nullptr ? classes->raycastHit : nullptr;
  // Compared by class rather than by a flag: the name lookups run on the first call and again only
  // if the engine class has become a different one.
  if (klass != nullptr && layout.klass != klass) {
    layout.point = FieldOffset(klass, "m_Point");
    layout.normal = FieldOffset(klass, "m_Normal");
    layout.face = FieldOffset(klass, "m_FaceID");
    layout.distance = FieldOffset(klass, "m_Distance");
    layout.uv = FieldOffset(klass, "m_UV");
    layout.collider = FieldOffset(klass, "m_Collider");
    // Set after the offsets, as it marks them as belonging to this class.
    layout.klass = klass;
  }
  return layout;
}

const ContactLayout& GetContactLayout() {
  static ContactLayout layout;
  const CommonScriptingClasses* classes = Classes();
  MonoClass* klass = classes != nullptr ? classes->contactPoint : nullptr;
  if (klass != nullptr && layout.klass != klass) {
    layout.point = FieldOffset(klass, "m_Point");
    layout.normal = FieldOffset(klass, "m_Normal");
    layout.thisCollider = FieldOffset(klass, "m_ThisCollider");
    layout.otherCollider = FieldOffset(klass, "m_OtherCollider");
    layout.klass = klass;
  }
  return layout;
}

// Copies raw bytes, so T must have exactly the width and layout of the managed field; a wider T
// would overwrite the neighbouring field. Object references go through PutReference instead.
template <class T>
void Put(void* base, size_t offset, const T& value) {
  std::memcpy(static_cast<char*>(base) + offset, &value, sizeof(T));
}

// A reference stored into managed memory: the collector must see it (it moves objects and
// tracks references from older objects).
void PutReference(void* base, size_t offset, MonoObject* value) {
  mono_gc_wbarrier_generic_store(static_cast<char*>(base) + offset, value);
}

// For a field of value type, value points to the data to copy. The name must exist in the object's
// class or one of its bases.
void SetField(MonoObject* object, const char* name, void* value) {
  MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(object), name);
  KORVA_ASSERT(field != nullptr);
  mono_field_set_value(object, field, value);
}

void SetReferenceField(MonoObject* object, const char* name, MonoObject* value) {
  // For reference fields the value is the object itself; the runtime stores it with the barrier.
  SetField(object, name, value);
}

void* NewControllerHit(const ControllerHitRecord& record) {
  const CommonScriptingClasses* classes = Classes();
  if (classes == nullptr || classes->controllerColliderHit == nullptr) return nullptr;
  MonoObject* hit = mono_object_new(mono_domain_get(), classes->controllerColliderHit);
  SetReferenceField(hit, "m_Controller", GetMonoWrapper(record.controller));
  SetReferenceField(hit, "m_Collider", GetMonoWrapper(record.collider));
  // Local copies, because the runtime's setter takes a non-const pointer and the record is const.
  Vector3f point = record.point, normal = record.normal, direction = record.moveDirection;
  float length = record.moveLength;
  // Not taken from the record: each new hit starts with a push of 0.
  int push = 0;
  SetField(hit, "m_Point", &point);
  SetField(hit, "m_Normal", &normal);
  SetField(hit, "m_MoveDirection", &direction);
  SetField(hit, "m_MoveLength", &length);
  SetField(hit, "m_Push", &push);
  return hit;
}

}  // namespace

// managedHit must point to the struct itself, not to a boxed object, since the offsets leave out
// the header. Without a layout nothing is written and the memory keeps its old content.
void WriteManagedRaycastHit(void* managedHit, const RaycastHit& hit, MonoObject* collider) {
  const HitLayout& layout = GetHitLayout();
  if (layout.klass == nullptr) return;
  Put(managedHit, layout.point, hit.point);
  Put(managedHit, layout.normal, hit.normal);
  Put(managedHit, layout.face, hit.faceIndex);
  Put(managedHit, layout.distance, hit.distance);
  // m_UV receives barycentric coordinates, the weights within the hit triangle, not texture
  // coordinates.
  Put(managedHit, layout.uv, hit.barycentric);
  PutReference(managedHit, layout.collider, collider);
}

void ClearManagedRaycastHitCollider(void* managedHit) {
  const HitLayout& layout = GetHitLayout();
  if (layout.klass != nullptr) PutReference(managedHit, layout.collider, nullptr);
}

MonoArray* NewManagedRaycastHitArray(const std::vector<RaycastHit>& hits) {
  const HitLayout& layout = GetHitLayout();
  // An empty hit list still gives an array, of length 0; null comes back only when the managed
  // class is not available.
  if (layout.klass == nullptr) return nullptr;
  MonoArray* array = mono_array_new(mono_domain_get(), layout.klass, hits.size());
  // The elements are structs stored inline, so the step between them is the struct's size and not
  // that of a pointer.
  const int size =
      mono_array_element_size(mono_object_get_class(reinterpret_cast<MonoObject*>(array)));
  for (size_t i = 0; i < hits.size(); ++i) {
    // The wrapper may allocate (and move objects): the element address is taken after it.
    MonoObject* collider = GetMonoWrapper(hits[i].collider);
    WriteManagedRaycastHit(GetMonoArrayElementAddress(array, size, static_cast<int>(i)), hits[i],
                           collider);
  }
  return array;
}

MonoObject* NewManagedCollision(void* collisionRecord) {
  const CommonScriptingClasses* classes = Classes();
  if (collisionRecord == nullptr || classes == nullptr || classes->collision == nullptr)
    return nullptr;
  // The untyped parameter fits the service's function pointer; whoever calls must pass a
  // CollisionRecord.
  const CollisionRecord& record = *static_cast<const CollisionRecord*>(collisionRecord);
  // Not flipped, the receiver is side 0 and the other side is body1 and collider1; flipped, the
  // roles swap. A recorded velocity of (0, -5, 0) reaches side 0 as (0, 5, 0) and side 1
  // unchanged.
  const bool flipped = record.flipped != 0;
  // The receiver sees the other side, the velocity of the pair relative to itself and normals
  // pointing from the other side into it.
  Vector3f velocity = flipped ? record.relativeVelocity : -record.relativeVelocity;
  Rigidbody* otherBody = flipped ? record.body0 : record.body1;
  Collider* otherCollider = flipped ? record.collider0 : record.collider1;

  MonoObject* collision = mono_object_new(mono_domain_get(), classes->collision);
  SetField(collision, "m_RelativeVelocity", &velocity);
  SetReferenceField(collision, "m_Rigidbody", GetMonoWrapper(otherBody));
  SetReferenceField(collision, "m_Collider", GetMonoWrapper(otherCollider));

  const ContactLayout& layout = GetContactLayout();
  // Without the contact class the collision is still delivered, with m_Contacts left null.
  if (layout.klass != nullptr) {
    MonoArray* contacts = mono_array_new(mono_domain_get(), layout.klass, record.points.size());
    // Stored first, so the array is reachable while the wrappers below are made.
    SetReferenceField(collision, "m_Contacts", reinterpret_cast<MonoObject*>(contacts));
    const int size =
        mono_array_element_size(mono_object_get_class(reinterpret_cast<MonoObject*>(contacts)));
    for (size_t i = 0; i < record.points.size(); ++i) {
      const ContactPointRecord& point = record.points[i];
      // Both wrappers are made before the slot address is taken, as making them may allocate and
      // move the array.
      MonoObject* self = GetMonoWrapper(flipped ? point.collider1 : point.collider0);
      MonoObject* other = GetMonoWrapper(flipped ? point.collider0 : point.collider1);
      void* slot = GetMonoArrayElementAddress(contacts, size, static_cast<int>(i));
      Put(slot, layout.point, point.point);
      // The recorded normal already suits side 0: (0, 1, 0) stays as it is there and becomes (0,
      // -1, 0) for side 1.
      Put(slot, layout.normal, flipped ? -point.normal : point.normal);
      PutReference(slot, layout.thisCollider, self);
      PutReference(slot, layout.otherCollider, other);
    }
  }
  return collision;
}

void InstallScriptPhysicsHooks() {
  // The current set is read, changed in one entry and written back, so services installed by
  // others are kept.
  ScriptBehaviourServices services = GetScriptBehaviourServices();
  services.makeManagedCollision = &NewManagedCollision;
  SetScriptBehaviourServices(services);
  CharacterController::SetHitObjectFactory(&NewControllerHit);
}
