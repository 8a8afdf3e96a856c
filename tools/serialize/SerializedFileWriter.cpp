/*
 * Lays out live objects as one serialized file in memory and saves it. The constructor registers
 * an empty file with the manager, CreateObject and AddObject collect entries, and Write transfers
 * each object to bytes, then puts header and metadata in front. Transferring can add externals to
 * the registered file, so the metadata is built afterwards. EndAuthoring comes last, once nothing
 * more is to be written.
 */
#include "SerializedFileWriter.h"

#include <algorithm>
#include <cstring>

#include "files/FileUtilities.h"
#include "serialize/BinaryWriteTransfer.h"
#include "serialize/FileCache.h"

namespace {

// Lowest byte first, dropping what does not fit: 0x1234 in 2 bytes gives 34 12. At most 4 bytes
// can be asked for, the width of the value.
void PutLittle(std::vector<UInt8>& out, UInt32 value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<UInt8>(value >> (8 * i)));
}
void PutBig(std::vector<UInt8>& out, UInt32 value) {
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<UInt8>(value >> (8 * i)));
}
void PutString(std::vector<UInt8>& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
}
// Counts from the start of out: 20 bytes grow to 32, while 32 or none stay as they are.
void PadTo16(std::vector<UInt8>& out) {
  while (out.size() % 16 != 0) out.push_back(0);
}

}  // namespace

SerializedFileWriter::SerializedFileWriter(PersistentManager& manager, const std::string& pathName)
    : m_Manager(manager), m_PathName(pathName) {
  m_Manager.Lock();
  m_FileIndex = m_Manager.InsertPathNameImpl(pathName, true);
  // An empty file without a reader takes the index's slot: its externals grow as references
  // to other files are written.
  m_File = new SerializedFile();
  m_Manager.SetStream(m_FileIndex, m_File);
  m_Manager.Unlock();
}

// Deletes neither m_File nor the added objects, and does not call EndAuthoring; that is left to
// the caller.
SerializedFileWriter::~SerializedFileWriter() = default;

SInt32 SerializedFileWriter::GetInstanceID(SInt32 localID) {
  return m_Manager.GetInstanceIDFromPathAndFileID(m_PathName, localID);
}

Object* SerializedFileWriter::CreateObject(int classID, SInt32 localID) {
  Object* object = Object::CreateObjectOfClass(classID, GetInstanceID(localID), kMemBaseObject,
                                               kCreateObjectLocked);
  // An object that could not be created is returned as null and gets no entry.
  if (object != nullptr) AddObject(*object, localID);
  return object;
}

void SerializedFileWriter::AddObject(Object& object, SInt32 localID) {
  // References are written as file references only to persistent objects.
  Object::SetIsPersistent(&object, true);
  // Only the pointer is kept, so the object must stay alive until the last Write.
  m_Entries.push_back({localID, &object});
}

std::vector<UInt8> SerializedFileWriter::Write() {
  // The object table comes out in ascending local id, whatever order the objects were added in.
  std::sort(m_Entries.begin(), m_Entries.end(),
            [](const Entry& a, const Entry& b) { return a.localID < b.localID; });
  struct Placed {
    SInt32 localID;
    UInt32 start, size;
    SInt32 classID;
  };
  std::vector<Placed> table;
  std::vector<UInt8> data;
  BlockMemoryCacheWriter blocks(kMemSerializationTemp);
  m_Manager.Lock();
  // Makes this file the one that references are written relative to while its objects are
  // transferred.
  m_Manager.PushActiveNameSpace(m_FileIndex);
  for (const Entry& entry : m_Entries) {
    BinaryWriteTransfer transfer(kTransferSerializedFile | kTransferFileReferences);
    transfer.GetCachedWriter().InitWrite(blocks);
    entry.object->VirtualTransfer(transfer);
    transfer.GetCachedWriter().CompleteWriting();
    // Padding goes before an object and is not part of its size: after a first object of 20 bytes,
    // the second starts at 32.
    PadTo16(data);
    const size_t start = data.size();
    data.resize(start + blocks.GetFileLength());
    MemoryCacherReadBlocks reader(blocks.GetCacheBlocks(), blocks.GetFileLength(),
                                  BlockMemoryCacheWriter::kCacheSize);
    reader.DirectRead(data.data() + start, 0, blocks.GetFileLength());
    // The start counts from the beginning of the data section, not of the file.
    table.push_back({entry.localID, static_cast<UInt32>(start),
                     static_cast<UInt32>(blocks.GetFileLength()),
                     entry.object->GetClassIDVirtual()});
  }
  m_Manager.PopActiveNameSpace();
  m_Manager.Unlock();

  std::vector<UInt8> metadata;
  PutString(metadata, SerializedFile::kEngineVersion);
  PutLittle(metadata, SerializedFile::kTargetPlatform, 4);
  PutLittle(metadata, 0, 4);  // no type trees
  PutLittle(metadata, 0, 4);  // 32-bit local identifiers
  PutLittle(metadata, static_cast<UInt32>(table.size()), 4);
  for (const Placed& placed : table) {
    PutLittle(metadata, static_cast<UInt32>(placed.localID), 4);
    PutLittle(metadata, placed.start, 4);
    PutLittle(metadata, placed.size, 4);
    PutLittle(metadata, static_cast<UInt32>(placed.classID), 4);  // type id: the class id
    // Only the low 16 bits of the class id are kept here.
    PutLittle(metadata, static_cast<UInt32>(placed.classID), 2);
    PutLittle(metadata, 0, 2);
  }
  PutLittle(metadata, static_cast<UInt32>(m_File->GetExternalCount()), 4);
  for (size_t i = 0; i < m_File->GetExternalCount(); ++i) {
    const FileIdentifier& external = m_File->GetExternal(i);
    PutString(metadata, external.assetPath);
    for (UInt32 word : external.guid) PutLittle(metadata, word, 4);
    PutLittle(metadata, static_cast<UInt32>(external.type), 4);
    PutString(metadata, external.pathName);
  }
  PutString(metadata, "");  // user information

  std::vector<UInt8> file;
  // The header takes 20 bytes: four 4-byte words and the 4 bytes after them. The data offset is
  // rounded up to 16 to keep the objects aligned in the file: 100 bytes of metadata give head 120
  // and offset 128.
  const UInt32 head = 20 + static_cast<UInt32>(metadata.size());
  const UInt32 dataOffset = (head + 15) & ~15u;
  // The header words are big-endian, unlike the metadata.
  PutBig(file, static_cast<UInt32>(metadata.size()));
  PutBig(file, dataOffset + static_cast<UInt32>(data.size()));
  PutBig(file, SerializedFile::kCurrentFormatVersion);
  PutBig(file, dataOffset);
  file.insert(file.end(), {0, 0, 0, 0});  // little-endian, 3 reserved bytes
  file.insert(file.end(), metadata.begin(), metadata.end());
  // Fills the gap up to the data with zeros; dataOffset is at least head, so nothing is cut off.
  file.resize(dataOffset, 0);
  file.insert(file.end(), data.begin(), data.end());
  return file;
}

bool SerializedFileWriter::WriteToFile(const std::string& outputPath) {
  const std::vector<UInt8> bytes = Write();
  return WriteBytesToFile(bytes.data(), static_cast<int>(bytes.size()), outputPath);
}

void SerializedFileWriter::EndAuthoring() { m_Manager.UnloadStream(m_PathName); }
