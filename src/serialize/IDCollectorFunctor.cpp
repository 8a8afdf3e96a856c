/*
 * Collects a root and its strong references depth first: each newly inserted object is transferred
 * with this collector as functor, so its references come back to GenerateInstanceID.
 */
#include "serialize/IDCollectorFunctor.h"

#include "baseclasses/PPtr.h"
#include "serialize/ReferenceRemapTransfer.h"

SInt32 IDCollectorFunctor::GenerateInstanceID(SInt32 instanceID, TransferMetaFlags metaFlags) {
  if ((metaFlags & kStrongPPtrMask) == 0) return instanceID;
  Object* object = DereferencePPtr(instanceID);
  if (object == nullptr) return instanceID;
  if (!m_IDs.insert(instanceID).second) return instanceID;  // already collected: a cycle ends
  ReferenceRemapTransfer transfer(0, false);
  transfer.SetGenerateIDFunctor(this);
  object->VirtualTransfer(transfer);
  return instanceID;
}

void CollectReferencedObjects(Object& object, std::set<SInt32>* ids) {
  IDCollectorFunctor collector(*ids);
  // Passing the mask as the flags lets the root itself pass the strong-reference test.
  collector.GenerateInstanceID(object.GetInstanceID(), kStrongPPtrMask);
}
