#include "serialize/Remapper.h"

#include <algorithm>

#include "baseclasses/Object.h"

SInt32 Remapper::SerializedObjectIdentifierToInstanceID(
    const SerializedObjectIdentifier& identifier) {
  if (identifier.serializedFileIndex == -1) return 0;
  if (m_PreallocatedFileIndex != -1 && identifier.serializedFileIndex == m_PreallocatedFileIndex)
    return m_ActivePreallocatedIDBase + 2 * identifier.localIdentifierInFile;
  auto found = m_SerializedObjectToInstanceID.find(identifier);
  if (found != m_SerializedObjectToInstanceID.end()) return found->second;
  m_HighestMappedInstanceID += 2;
  const SInt32 instanceID = m_HighestMappedInstanceID;
  m_SerializedObjectToInstanceID.emplace(identifier, instanceID);
  m_InstanceIDToSerializedObject.emplace(instanceID, identifier);
  return instanceID;
}

bool Remapper::InstanceIDToSerializedObjectIdentifier(
    SInt32 instanceID, SerializedObjectIdentifier* identifier) const {
  if (IsPreallocatedID(instanceID)) {
    identifier->serializedFileIndex = m_PreallocatedFileIndex;
    identifier->localIdentifierInFile = (instanceID - m_ActivePreallocatedIDBase) / 2;
    return true;
  }
  auto found = m_InstanceIDToSerializedObject.find(instanceID);
  if (found == m_InstanceIDToSerializedObject.end()) {
    *identifier = SerializedObjectIdentifier();
    return false;
  }
  *identifier = found->second;
  return true;
}

void Remapper::Remove(SInt32 instanceID) {
  auto found = m_InstanceIDToSerializedObject.find(instanceID);
  if (found == m_InstanceIDToSerializedObject.end()) return;
  m_SerializedObjectToInstanceID.erase(found->second);
  m_InstanceIDToSerializedObject.erase(found);
}

void Remapper::PreallocateIDs(SInt32 largestLocalID, SInt32 fileIndex) {
  m_ActivePreallocatedIDBase = m_HighestMappedInstanceID + 2;
  m_ActivePreallocatedIDEnd = m_ActivePreallocatedIDBase + 2 * std::max(largestLocalID, 0);
  m_HighestMappedInstanceID = m_ActivePreallocatedIDEnd;
  m_PreallocatedFileIndex = fileIndex;
}

void Remapper::ClearPreallocateIDs() {
  m_ActivePreallocatedIDBase = 0;
  m_ActivePreallocatedIDEnd = 0;
  m_PreallocatedFileIndex = -1;
}

void Remapper::ClampHighestInstanceID() {
  m_HighestMappedInstanceID = std::max(m_HighestMappedInstanceID, 10000);
  Object::ClampLowestInstanceID();
}
