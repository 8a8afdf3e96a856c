// Writes one serialized file (format version 9, this machine's byte order) from objects that
// live in memory. The file is authored through the persistent manager: its objects get the
// instance ids of (path, local id), and references written with file references append the
// externals they need, exactly as the reader will resolve them. Objects start at 16-byte
// aligned positions, so that alignment inside them is the same for writer and reader.
#pragma once

#include <string>
#include <vector>

#include "serialize/PersistentManager.h"

class SerializedFileWriter {
 public:
  // pathName is the name the player knows the file by ("mainData", "sharedassets0.assets").
  SerializedFileWriter(PersistentManager& manager, const std::string& pathName);
  ~SerializedFileWriter();
  SerializedFileWriter(const SerializedFileWriter&) = delete;
  SerializedFileWriter& operator=(const SerializedFileWriter&) = delete;

  // The instance id of the file's object localID (for references to it).
  SInt32 GetInstanceID(SInt32 localID);
  // Creates an object of the class with the instance id of localID and adds it to the file.
  Object* CreateObject(int classID, SInt32 localID);
  // Adds an existing object under localID (its instance id should be GetInstanceID(localID)).
  // The file's objects are persistent: references to them are written as file references.
  void AddObject(Object& object, SInt32 localID);

  // The file's bytes: every added object through the write pass, then the container.
  std::vector<UInt8> Write();
  bool WriteToFile(const std::string& outputPath);
  // Forgets the authoring file in the manager (its index stays), so that the written file can
  // be opened from disk.
  void EndAuthoring();

 private:
  struct Entry {
    SInt32 localID;
    Object* object;
  };
  PersistentManager& m_Manager;
  std::string m_PathName;
  int m_FileIndex;
  SerializedFile* m_File;
  std::vector<Entry> m_Entries;
};
