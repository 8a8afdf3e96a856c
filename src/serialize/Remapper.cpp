#include "serialize/Remapper.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "baseclasses/Object.h"

SInt32 Remapper::SerializedObjectIdentifierToInstanceID(
    const SerializedObjectIdentifier& identifier) {
  if (identifier.serializedFileIndex == -1) return 0;
  // Local ids outside the preallocated range (a damaged table may hold any) are mapped one by
  // one like those of other files, so that they never collide with ids handed out later.
  if (m_PreallocatedFileIndex != -1 && identifier.serializedFileIndex == m_PreallocatedFileIndex) {
    const int64_t instanceID =
        m_ActivePreallocatedIDBase + 2 * static_cast<int64_t>(identifier.localIdentifierInFile);
    if (instanceID >= m_ActivePreallocatedIDBase && instanceID <= m_ActivePreallocatedIDEnd)
      return static_cast<SInt32>(instanceID);
  }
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
  // A range that would run past the id space (a damaged table's largest local id) is not
  // preallocated: the file's ids are then mapped one by one.
  const int64_t end =
      m_HighestMappedInstanceID + 2 + 2 * static_cast<int64_t>(std::max(largestLocalID, 0));
  if (end > std::numeric_limits<SInt32>::max() - 2) {
    ClearPreallocateIDs();
    return;
  }
  m_ActivePreallocatedIDBase = m_HighestMappedInstanceID + 2;
  m_ActivePreallocatedIDEnd = static_cast<SInt32>(end);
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
