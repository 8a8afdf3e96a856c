// MeshFilter (class 33): says which Mesh its scene object shows, and hands that mesh to the
// MeshRenderer of the same object whenever either of them arrives.
#pragma once

#include "baseclasses/GameObject.h"
#include "baseclasses/PPtr.h"

class Mesh;

class MeshFilter : public Korva::Component {
  DECLARE_OBJECT_CLASS(MeshFilter, Korva::Component, 33)
 public:
  MeshFilter(MemoryLabel label, ObjectCreationMode mode) : Korva::Component(label, mode) {}

  static void InitializeClass();

  void AwakeFromLoad(int mode) override;

  // Stores the mesh and passes it on to a sibling of exactly class MeshRenderer.
  void SetSharedMesh(PPtr<Mesh> mesh);
  PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
  // Pushes the mesh into the sibling MeshRenderer when that one shows another.
  void AssignMeshToRenderer();

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer);

 private:
  PPtr<Mesh> m_Mesh;
};

template <class TransferFunction>
void MeshFilter::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.Transfer(m_Mesh, "m_Mesh", 2048);
}
