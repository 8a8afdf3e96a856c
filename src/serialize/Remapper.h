// The one instance id of every persistent object for the life of the process: (file index,
// local identifier) <-> instance id. Ids are positive and even. A preallocated range gives the
// objects of one file being read in bulk ids without entering them into the maps.
#pragma once

#include <cstddef>
#include <map>

#include "baseclasses/BaseTypes.h"

struct SerializedObjectIdentifier {
  SInt32 serializedFileIndex = -1;
  SInt32 localIdentifierInFile = 0;

  bool operator<(const SerializedObjectIdentifier& other) const {
    if (serializedFileIndex != other.serializedFileIndex)
      return serializedFileIndex < other.serializedFileIndex;
    return localIdentifierInFile < other.localIdentifierInFile;
  }
  bool operator==(const SerializedObjectIdentifier& other) const {
    return serializedFileIndex == other.serializedFileIndex &&
           localIdentifierInFile == other.localIdentifierInFile;
  }
};

class Remapper {
 public:
  // Assigns an id when the object has none yet; file index -1 gives 0.
  SInt32 SerializedObjectIdentifierToInstanceID(const SerializedObjectIdentifier& identifier);
  // False (and (-1, 0)) for ids the remapper does not know.
  bool InstanceIDToSerializedObjectIdentifier(SInt32 instanceID,
                                              SerializedObjectIdentifier* identifier) const;
  void Remove(SInt32 instanceID);

  // Reserves first = highest + 2 up to first + 2 x largestLocalID for the file's objects.
  void PreallocateIDs(SInt32 largestLocalID, SInt32 fileIndex);
  void ClearPreallocateIDs();
  bool IsPreallocatedID(SInt32 instanceID) const {
    return m_PreallocatedFileIndex != -1 && instanceID >= m_ActivePreallocatedIDBase &&
           instanceID <= m_ActivePreallocatedIDEnd;
  }
  SInt32 GetPreallocatedIDBase() const { return m_ActivePreallocatedIDBase; }

  // highest = max(highest, 10000), then the run-time id counter is clamped.
  void ClampHighestInstanceID();
  SInt32 GetHighestInstanceID() const { return m_HighestMappedInstanceID; }
  size_t Size() const { return m_InstanceIDToSerializedObject.size(); }

 private:
  std::map<SerializedObjectIdentifier, SInt32> m_SerializedObjectToInstanceID;
  std::map<SInt32, SerializedObjectIdentifier> m_InstanceIDToSerializedObject;
  SInt32 m_HighestMappedInstanceID = 0;
  SInt32 m_ActivePreallocatedIDBase = 0;
  SInt32 m_ActivePreallocatedIDEnd = 0;
  SInt32 m_PreallocatedFileIndex = -1;
};
