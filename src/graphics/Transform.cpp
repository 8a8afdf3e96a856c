#include "graphics/Transform.h"

IMPLEMENT_OBJECT_CLASS(Transform, false)

Transform::Transform(MemoryLabel label, ObjectCreationMode mode)
    : Korva::Component(label, mode), m_LocalScale(1.0f, 1.0f, 1.0f), m_Children(kMemBaseObject) {}

Transform::~Transform() {
  DetachFromFather();
  for (LazyPPtr<Transform>& child : m_Children)
    if (Transform* transform = child.Resolve()) transform->m_Father = nullptr;
}

void Transform::Reset() {
  Super::Reset();
  m_LocalRotation = Quaternionf::Identity();
  m_LocalPosition = Vector3f(0.0f, 0.0f, 0.0f);
  m_LocalScale = Vector3f(1.0f, 1.0f, 1.0f);
}

UInt32 Transform::GetSupportedMessages() {
  Korva::GameObject* gameObject = GetGameObjectPtr();
  return gameObject != nullptr && gameObject->CanHandleMessage(kOnTransformChanged)
             ? static_cast<UInt32>(Korva::kSupportsTransformChanged)
             : 0u;
}

bool Transform::SetParent(Transform* parent) {
  for (Transform* walk = parent; walk != nullptr; walk = walk->GetParent())
    if (walk == this) return false;
  DetachFromFather();
  m_Father = parent;
  if (parent != nullptr) parent->m_Children.push_back(LazyPPtr<Transform>(this));
  return true;
}

void Transform::DetachFromFather() {
  Transform* father = m_Father.Resolve();
  if (father == nullptr) return;
  TransformList& siblings = father->m_Children;
  for (size_t i = 0; i < siblings.size(); ++i) {
    if (siblings[i].Resolve() == this) {
      siblings.erase(siblings.begin() + i);
      return;
    }
  }
}

Matrix4x4f Transform::GetLocalToWorldMatrix() {
  Matrix4x4f local;
  local.SetTRS(m_LocalPosition, m_LocalRotation, m_LocalScale);
  Transform* father = GetParent();
  if (father == nullptr) return local;
  Matrix4x4f world;
  MultiplyAffineMatrices(father->GetLocalToWorldMatrix(), local, world);
  return world;
}

Vector3f Transform::GetPosition() { return GetLocalToWorldMatrix().GetPosition(); }

Quaternionf Transform::GetRotation() {
  Quaternionf rotation = m_LocalRotation;
  for (Transform* father = GetParent(); father != nullptr; father = father->GetParent())
    rotation = father->m_LocalRotation * rotation;
  return rotation;
}

void Transform::SetPosition(const Vector3f& position) {
  Transform* father = GetParent();
  if (father == nullptr) {
    m_LocalPosition = position;
    return;
  }
  Matrix4x4f inverse;
  if (InvertMatrix4x4(father->GetLocalToWorldMatrix(), inverse))
    m_LocalPosition = inverse.MultiplyPoint3(position);
}

void Transform::SetRotation(const Quaternionf& rotation) {
  Transform* father = GetParent();
  m_LocalRotation = father == nullptr ? rotation : Inverse(father->GetRotation()) * rotation;
}

namespace {
int TransformChildCount(Korva::Component& transform) {
  return static_cast<Transform&>(transform).GetChildrenCount();
}
Korva::Component* TransformChild(Korva::Component& transform, int index) {
  return &static_cast<Transform&>(transform).GetChild(index);
}
}  // namespace

void RegisterGraphicsClasses() {
  Object::ReplaceClassCallbacks(Transform::kClassID, &Transform::RegisterClass, nullptr, nullptr);
  Korva::TransformHierarchyAccess access;
  access.childCount = &TransformChildCount;
  access.child = &TransformChild;
  Korva::SetTransformHierarchyAccess(access);
}
