// Collects every object reachable from a root through strong references (meta flag 0x40),
// loading objects from their files as it goes. Weak references are not followed.
#pragma once

#include <set>

#include "serialize/GenerateIDFunctor.h"

class Object;

class IDCollectorFunctor : public GenerateIDFunctor {
 public:
  explicit IDCollectorFunctor(std::set<SInt32>& ids) : m_IDs(ids) {}
  SInt32 GenerateInstanceID(SInt32 instanceID, TransferMetaFlags metaFlags) override;

 private:
  std::set<SInt32>& m_IDs;
};

// Fills ids with the object's id and the ids of everything it strongly references.
void CollectReferencedObjects(Object& object, std::set<SInt32>* ids);
