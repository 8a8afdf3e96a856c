// One serialized file: a 20-byte big-endian header, a metadata block (version string, target
// platform, object table, externals) and the objects' data, read through a block reader. Files
// are only read; the object table changes only when an object is destroyed.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "baseclasses/Object.h"
#include "serialize/FileCache.h"
#include "serialize/ResourceImage.h"

class TypeTree;

// A file referenced by another: its k-th external is file id k in that file's references.
struct FileIdentifier {
  std::string pathName;
  SInt32 type = 0;
  UInt32 guid[4] = {0, 0, 0, 0};
  std::string assetPath;
};

class SerializedFile {
 public:
  struct ObjectInfo {
    SInt32 localIdentifierInFile;
    UInt32 byteStart;  // the data offset already added
    UInt32 byteSize;
    SInt32 typeID;
    SInt16 classID;
    UInt16 isDestroyed;
  };

  // The format version this player writes and expects, and its version string.
  static constexpr UInt32 kCurrentFormatVersion = 9;
  static constexpr const char* kEngineVersion = "3.5.1f2";
  static constexpr int kTargetPlatform = 9;
  static constexpr int kMemoryBlockSize = 102400;

  SerializedFile();
  ~SerializedFile();
  SerializedFile(const SerializedFile&) = delete;
  SerializedFile& operator=(const SerializedFile&) = delete;

  // The file on disk. The file takes over the resource images (and frees them with itself).
  bool InitializeRead(const std::string& path, const ResourceImageGroup& images, int cacheSize,
                      int cacheCount, TransferOptions options, UInt32 readOffset = 0);
  // A file held in memory blocks of kMemoryBlockSize bytes (not owned).
  bool InitializeMemoryBlocks(const std::string& path, UInt8** blocks, size_t length,
                              UInt32 readOffset, TransferOptions options);

  // Reads the object of localID into object, creating it (class of the entry, instanceID,
  // mode, label BaseObject) when object is null. A missing or destroyed entry does nothing.
  void ReadObject(SInt32 localID, SInt32 instanceID, ObjectCreationMode mode, bool isPersistent,
                  TypeTree** typeTree, bool* safeLoad, Object*& object);

  // Local ids of the entries that are not destroyed and whose class can be produced.
  void GetAllFileIDs(std::vector<SInt32>* ids) const;
  bool IsAvailable(SInt32 localID) const;
  int GetClassID(SInt32 localID) const;  // -1 when there is no entry
  bool DestroyObject(SInt32 localID);
  SInt32 GetHighestLocalID() const;
  const std::vector<ObjectInfo>& GetObjects() const { return m_Objects; }

  void AddExternal(const FileIdentifier& external) { m_Externals.push_back(external); }
  size_t GetExternalCount() const { return m_Externals.size(); }
  const FileIdentifier& GetExternal(size_t index) const { return m_Externals[index]; }

  TransferOptions GetOptions() const { return m_Options; }
  int GetTargetPlatform() const { return m_TargetPlatform; }
  bool IsMemoryFile() const { return m_IsMemoryFile; }
  CacheReaderBase* GetReader() const { return m_Reader; }
  const ResourceImageGroup& GetResourceImages() const { return m_ResourceImages; }

 private:
  bool FinalizeInitialization(TransferOptions options);
  bool ReadHeader();
  bool ReadMetadata(const UInt8* data, size_t size, UInt32 version, UInt32 dataOffset,
                    UInt32 dataLimit);
  const ObjectInfo* FindObject(SInt32 localID) const;

  UInt32 m_ReadOffset = 0;
  std::vector<ObjectInfo> m_Objects;
  UInt8 m_FileEndianess = 0;
  bool m_IsMemoryFile = false;
  TransferOptions m_Options = 0;
  int m_TargetPlatform = -2;
  std::deque<FileIdentifier> m_Externals;  // grows without moving earlier entries
  CacheReaderBase* m_Reader = nullptr;
  ResourceImageGroup m_ResourceImages;
};
