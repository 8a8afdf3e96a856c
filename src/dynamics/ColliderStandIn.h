// A collider class whose own area is not built yet (the mesh and terrain colliders): it is a
// Collider in C++ too, so that the collider messages reach it safely, but makes no shape.
#pragma once

#include "dynamics/Collider.h"

class ColliderStandIn : public Collider {
 public:
  typedef Collider Super;
  ColliderStandIn(MemoryLabel label, ObjectCreationMode mode, int classID)
      : Collider(label, mode), m_StandInClassID(classID) {}
  int GetClassIDVirtual() const override { return m_StandInClassID; }
  void Create(Rigidbody*) override {}

  // Registers the stand-in under the class id and name (base Collider).
  static void Register(int classID, const char* name);

 private:
  int m_StandInClassID;
};
