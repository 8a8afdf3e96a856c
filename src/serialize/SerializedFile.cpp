/*
 * Parses a serialized file's header and metadata into an object table and a list of externals,
 * then fills objects from their byte ranges on demand. Both ways of opening a file create the
 * reader and run the same header and metadata checks, which must succeed before objects are read.
 * Lookups, reads and destruction share the object table, which is binary searched and so has to
 * stay in ascending order of local id. Positions in the table count from where this file begins in
 * its stream; the read offset is added again at each read.
 */
#include "serialize/SerializedFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/Logging.h"
#include "serialize/BinaryReadTransfer.h"

namespace {

constexpr const char* kSerializedFileSource = "Runtime/Serialize/SerializedFile";
// Selects which of the two size mismatch messages ReadObject logs.
constexpr int kFileMonoBehaviourClassID = 114;

// Builds the value by shifts, so the result does not depend on the machine's byte order: bytes 00
// 00 01 02 give 258.
UInt32 FromBigEndian(const UInt8* p) {
  return static_cast<UInt32>(p[0]) << 24 | static_cast<UInt32>(p[1]) << 16 |
         static_cast<UInt32>(p[2]) << 8 | static_cast<UInt32>(p[3]);
}

// Reads values of the metadata in the file's byte order; never past the end of the buffer.
class MetadataReader {
 public:
  MetadataReader(const UInt8* data, size_t size, bool bigEndian)
      : m_Data(data), m_Size(size), m_BigEndian(bigEndian) {}

  template <class T>
  bool Read(T* value) {
    // m_Position never passes m_Size, so the subtraction cannot wrap. A short read consumes what
    // is left, so later reads of values fail too instead of picking up misaligned bytes.
    if (m_Size - m_Position < sizeof(T)) {
      *value = 0;
      m_Position = m_Size;
      return false;
    }
    UInt8 bytes[sizeof(T)];
    std::memcpy(bytes, m_Data + m_Position, sizeof(T));
    // Gives the right value on a little-endian machine: stored 00 00 00 09 becomes 09 00 00 00,
    // which is 9.
    if (m_BigEndian) std::reverse(bytes, bytes + sizeof(T));
    std::memcpy(value, bytes, sizeof(T));
    m_Position += sizeof(T);
    return true;
  }
  // Runs to its NUL or to the end of the buffer.
  std::string ReadString() {
    const UInt8* begin = m_Data + m_Position;
    const UInt8* end = m_Data + m_Size;
    const UInt8* nul = std::find(begin, end, UInt8(0));
    std::string text(reinterpret_cast<const char*>(begin), static_cast<size_t>(nul - begin));
    // Steps over the NUL when there is one. Text that runs to the end of the buffer leaves nothing
    // remaining and is not reported as an error.
    m_Position = nul == end ? m_Size : static_cast<size_t>(nul - m_Data) + 1;
    return text;
  }
  size_t Remaining() const { return m_Size - m_Position; }

 private:
  const UInt8* m_Data;
  size_t m_Size;
  size_t m_Position = 0;
  bool m_BigEndian;
};

// Accepts the exact engine version, or any string whose text after its first line feed is just
// "1": "3.4.0\n1" passes, "3.4.0" and "3.4.0\n12" do not.
bool IsAcceptedVersionString(const std::string& version) {
  if (version == SerializedFile::kEngineVersion) return true;
  const size_t lineFeed = version.find('\n');
  return lineFeed != std::string::npos && version.substr(lineFeed + 1) == "1";
}

}  // namespace

SerializedFile::SerializedFile() = default;

// The images belong to this object as soon as InitializeRead is called, so they are freed here
// even when it returned false.
SerializedFile::~SerializedFile() {
  delete m_Reader;
  for (ResourceImage*& image : m_ResourceImages.resourceImages) {
    delete image;
    image = nullptr;
  }
}

bool SerializedFile::InitializeRead(const std::string& path, const ResourceImageGroup& images,
                                    int cacheSize, int cacheCount, TransferOptions options,
                                    UInt32 readOffset) {
  // Has to be set before FinalizeInitialization, because ReadHeader looks for the header at this
  // offset.
  m_ReadOffset = readOffset;
  m_ResourceImages = images;
  m_Reader = new FileCacherRead(path, cacheSize, cacheCount);
  return FinalizeInitialization(options);
}

bool SerializedFile::InitializeMemoryBlocks(const std::string&, UInt8** blocks, size_t length,
                                            UInt32 readOffset, TransferOptions options) {
  m_ReadOffset = readOffset;
  m_IsMemoryFile = true;
  m_Reader = new MemoryCacherReadBlocks(blocks, length, kMemoryBlockSize);
  return FinalizeInitialization(options);
}

bool SerializedFile::FinalizeInitialization(TransferOptions options) {
  // The added flag stays in m_Options and so reaches the transfer of every object read later.
  m_Options = options | kTransferSerializedFile;
  m_FileEndianess = 0;
  if (m_Reader == nullptr) return true;
  if (!ReadHeader()) return false;
  // Objects are read only in this machine's byte order. A file in the other order is refused
  // here rather than having its objects created with default values and awoken as if loaded.
  if (m_FileEndianess != 0) {
    LogAt(kLogModeError,
          "The file '" + m_Reader->GetPathName() +
              "' is stored in big-endian byte order, which this player cannot read.",
          LogSite{kSerializedFileSource, 182});
    return false;
  }
  return true;
}

// Finds the metadata by format version: from version 9 it follows the header, whose byte 16 holds
// the byte order; in lower versions it ends the file and starts with the byte order.
bool SerializedFile::ReadHeader() {
  const UInt64 length = m_Reader->GetFileLength();
  // A file cut short (a copy or a download that stopped) is named, so a player learns which.
  auto cutShort = [&](UInt64 needed) {
    // The min keeps the subtraction from wrapping when the read offset lies past the end of the
    // stream; the message then reports 0 bytes.
    LogAt(kLogModeError,
          "Failed to read file '" + m_Reader->GetPathName() + "': it is cut short (" +
              std::to_string(length - std::min<UInt64>(length, m_ReadOffset)) +
              " bytes where its header needs " + std::to_string(needed) + ").",
          LogSite{kSerializedFileSource, 233});
    return false;
  };
  // Added in 64 bits, so that a large read offset cannot wrap and pass the test.
  if (length < static_cast<UInt64>(m_ReadOffset) + 20) return cutShort(20);
  UInt8 header[20];
  m_Reader->DirectRead(header, m_ReadOffset, 20);
  const UInt32 metadataSize = FromBigEndian(header);
  const UInt32 fileSize = FromBigEndian(header + 4);
  const UInt32 version = FromBigEndian(header + 8);
  const UInt32 dataOffset = FromBigEndian(header + 12);
  if (metadataSize == 0xFFFFFFFFu || version == 1 || version > kCurrentFormatVersion) return false;

  UInt64 metadataStart;
  UInt32 metadataLength;
  UInt32 objectDataOffset;
  UInt32 dataLimit;
  if (version >= 9) {
    if (dataOffset > fileSize) return false;
    if (static_cast<UInt64>(fileSize) + m_ReadOffset > length) return cutShort(fileSize);
    m_FileEndianess = header[16];
    metadataStart = static_cast<UInt64>(m_ReadOffset) + 20;
    metadataLength = metadataSize;
    objectDataOffset = dataOffset;
    dataLimit = fileSize;
  } else {
    // These bounds keep both fileSize - metadataSize and metadataSize - 1 below from wrapping.
    if (metadataSize == 0 || metadataSize > fileSize) return false;
    if (static_cast<UInt64>(fileSize) + m_ReadOffset > length) return cutShort(fileSize);
    // With read offset 0, file size 1000 and metadata size 200, the byte order is at 800, the
    // metadata is the 199 bytes from 801, and object data must end by 800. Entries of these
    // versions count from the file's start, so their data offset is 0.
    const UInt64 endianessPosition = static_cast<UInt64>(m_ReadOffset) + fileSize - metadataSize;
    m_Reader->DirectRead(&m_FileEndianess, endianessPosition, 1);
    metadataStart = endianessPosition + 1;
    metadataLength = metadataSize - 1;
    objectDataOffset = 0;
    dataLimit = fileSize - metadataSize;
  }
  if (m_FileEndianess > 1) return false;
  // The metadata must lie inside the stream.
  if (metadataStart + metadataLength > length) return false;

  std::vector<UInt8> metadata(metadataLength);
  if (metadataLength != 0) m_Reader->DirectRead(metadata.data(), metadataStart, metadataLength);
  if (!ReadMetadata(metadata.data(), metadata.size(), version, objectDataOffset, dataLimit)) {
    LogAt(kLogModeError,
          "Failed to read file '" + m_Reader->GetPathName() + "' because it is corrupted.",
          LogSite{kSerializedFileSource, 233});
    return false;
  }
  return true;
}

// Reads the fields strictly in stored order, with the version deciding which ones exist, so a
// skipped or added read shifts everything after it. On false the tables may be partly filled.
bool SerializedFile::ReadMetadata(const UInt8* data, size_t size, UInt32 version, UInt32 dataOffset,
                                  UInt32 dataLimit) {
  MetadataReader reader(data, size, m_FileEndianess != 0);
  std::string versionString;
  if (version >= 7) versionString = reader.ReadString();
  if (version >= 8) {
    SInt32 platform = 0;
    if (!reader.Read(&platform)) return false;
    // Kept before the comparison, so GetTargetPlatform also tells the platform of a file refused
    // for it.
    m_TargetPlatform = platform;
    if (platform != kTargetPlatform) {
      char text[512];
      snprintf(text, sizeof(text),
               "The file can not be loaded because it was created for another build target that "
               "is not compatible with this platform.\nPlease make sure to build asset bundles "
               "using the build target platform that it is used by.\nFile's Build target is: %d\n",
               platform);
      LogAt(kLogModeError, text, LogSite{kSerializedFileSource, 262});
      return false;
    }
  }
  SInt32 typeTrees = 0;
  if (!reader.Read(&typeTrees)) return false;
  if (typeTrees != 0) {
    LogAt(kLogModeError,
          "Serialized file contains typetree's but the target can't use them. Will ignore "
          "typetrees.",
          LogSite{kSerializedFileSource, 271});
  }
  SInt32 longIdentifiers = 0;
  if (version >= 7 && !reader.Read(&longIdentifiers)) return false;

  SInt32 count = 0;
  if (!reader.Read(&count) || count < 0) return false;
  // An entry is a local id of 8 or 4 bytes, three 4-byte values and two 2-byte values: 24 or 20
  // bytes.
  const size_t entrySize = longIdentifiers != 0 ? 24 : 20;
  // Bounds the count before memory is reserved for it: 100 remaining bytes allow at most 5 entries
  // of 20. It also guarantees that the unchecked reads in the loop have their bytes.
  if (static_cast<size_t>(count) > reader.Remaining() / entrySize) return false;
  m_Objects.clear();
  m_Objects.reserve(static_cast<size_t>(count));
  for (SInt32 i = 0; i < count; ++i) {
    ObjectInfo info;
    if (longIdentifiers != 0) {
      SInt64 localID = 0;
      reader.Read(&localID);
      // The table works with 32-bit ids, so only the low half is kept: 0x100000005 becomes 5.
      info.localIdentifierInFile = static_cast<SInt32>(static_cast<UInt64>(localID) & 0xFFFFFFFFu);
    } else {
      reader.Read(&info.localIdentifierInFile);
    }
    SInt32 byteStart = 0, byteSize = 0;
    reader.Read(&byteStart);
    reader.Read(&byteSize);
    reader.Read(&info.typeID);
    reader.Read(&info.classID);
    reader.Read(&info.isDestroyed);
    // Start 100 with data offset 4096 gives 4196. The sums are made in 64 bits so that large
    // values fail the limit test instead of wrapping to a small position.
    const SInt64 start = static_cast<SInt64>(byteStart) + dataOffset;
    if (byteStart < 0 || byteSize < 0 || start > 0xFFFFFFFFll ||
        static_cast<UInt64>(start) + static_cast<UInt64>(byteSize) > dataLimit)
      return false;
    info.byteStart = static_cast<UInt32>(start);
    info.byteSize = static_cast<UInt32>(byteSize);
    m_Objects.push_back(info);
  }

  // Fields are read by position, so data laid out by another engine version would be misread. A
  // file without objects has no such data and is not tested.
  if (!m_Objects.empty() && typeTrees == 0 && (m_Options & kTransferBuiltinResources) == 0 &&
      !IsAcceptedVersionString(versionString)) {
    char text[1024];
    snprintf(text, sizeof(text),
             "Invalid serialized file version. File: \"%s\". Expected version: %s. Actual "
             "version: %s.",
             m_Reader->GetPathName().c_str(), kEngineVersion, versionString.c_str());
    LogAt(kLogModeError, text, LogSite{kSerializedFileSource, 320});
    return false;
  }

  SInt32 externals = 0;
  if (!reader.Read(&externals) || externals < 0) return false;
  // Every external takes at least its path name's terminator.
  if (static_cast<size_t>(externals) > reader.Remaining()) return false;
  m_Externals.clear();
  for (SInt32 i = 0; i < externals; ++i) {
    FileIdentifier external;
    if (version >= 6) external.assetPath = reader.ReadString();
    if (version >= 5) {
      for (UInt32& word : external.guid)
        if (!reader.Read(&word)) return false;
      if (!reader.Read(&external.type)) return false;
    }
    // ReadString returns an empty string at the end of the buffer without failing, so a table that
    // stops before a path name has to be caught here.
    if (reader.Remaining() == 0) return false;
    external.pathName = reader.ReadString();
    m_Externals.push_back(std::move(external));
  }
  if (version >= 5) reader.ReadString();  // user information, dropped
  return true;
}

// The search lands on the first id not below the wanted one, hence the equality test: among 1, 4,
// 9, looking for 5 lands on 9 and gives null. The pointer holds only until DestroyObject inserts
// an entry.
const SerializedFile::ObjectInfo* SerializedFile::FindObject(SInt32 localID) const {
  auto found = std::lower_bound(
      m_Objects.begin(), m_Objects.end(), localID,
      [](const ObjectInfo& info, SInt32 id) { return info.localIdentifierInFile < id; });
  if (found == m_Objects.end() || found->localIdentifierInFile != localID) return nullptr;
  return &*found;
}

// An object passed in is filled in place; a null one is created and handed back through the
// reference, staying null if its class cannot be produced.
void SerializedFile::ReadObject(SInt32 localID, SInt32 instanceID, ObjectCreationMode mode,
                                bool isPersistent, TypeTree**, bool* safeLoad, Object*& object) {
  const ObjectInfo* info = FindObject(localID);
  if (info == nullptr || info->isDestroyed != 0) return;
  if (object == nullptr) {
    object = Object::CreateObjectOfClass(info->classID, instanceID, kMemBaseObject, mode);
    if (object == nullptr) {
      LogAt(kLogModeError, "Could not produce class with ID " + std::to_string(info->classID),
            LogSite{kSerializedFileSource, 384});
      return;
    }
  }
  TransferOptions options = m_Options | kTransferFileReferences;
  // Objects made for deferred registration are the loading thread's.
  if (mode == kCreateObjectDeferredRegistration) options |= kTransferLoadingThread;
  Object::SetIsPersistent(object, isPersistent);
  if (m_FileEndianess == 0 && m_Reader != nullptr) {
    // The table leaves out the read offset, while the reader counts from the start of the stream.
    const size_t start = static_cast<size_t>(info->byteStart) + m_ReadOffset;
    BinaryReadTransfer transfer(options);
    CacheWrapReader& reader = transfer.GetCachedReader();
    reader.SetResourceImages(m_ResourceImages);
    reader.Init(*m_Reader, start, info->byteSize);
    object->VirtualTransfer(transfer);
    // A transfer from 4196 that ends at 4232 read 36 bytes. A difference from the entry's size is
    // only logged, and the object keeps what was read.
    const size_t bytesRead = reader.End() - start;
    if (bytesRead != info->byteSize) {
      char text[1024];
      if (info->classID == kFileMonoBehaviourClassID) {
        snprintf(text, sizeof(text),
                 "A script behaviour has a different serialization layout when loading. (Read %d "
                 "bytes but expected %d bytes)\nDid you #ifdef KORVA_EDITOR a section of your "
                 "serialized properties in any of your scripts?",
                 static_cast<int>(bytesRead), static_cast<int>(info->byteSize));
      } else {
        snprintf(text, sizeof(text),
                 "Mismatched serialization in the builtin class '%s'. (Read %d bytes but expected "
                 "%d bytes)",
                 Object::ClassIDToString(info->classID).c_str(), static_cast<int>(bytesRead),
                 static_cast<int>(info->byteSize));
      }
      LogAt(kLogModeError, text, LogSite{kSerializedFileSource, 415});
    }
    if (safeLoad != nullptr) *safeLoad = false;
  }
  // Set after the transfer, so these flags stand whatever the object's data held.
  if (m_Options & kTransferBuiltinResources) object->SetHideFlags(0xF);
}

// Appends to the vector without clearing it, in table order.
void SerializedFile::GetAllFileIDs(std::vector<SInt32>* ids) const {
  for (const ObjectInfo& info : m_Objects) {
    if (info.isDestroyed != 0) continue;
    const Object::ClassInfo* classInfo = Object::GetClassInfo(info.classID);
    if (classInfo == nullptr || classInfo->factory == nullptr) continue;
    ids->push_back(info.localIdentifierInFile);
  }
}

bool SerializedFile::IsAvailable(SInt32 localID) const {
  const ObjectInfo* info = FindObject(localID);
  return info != nullptr && info->isDestroyed == 0;
}

// Unlike IsAvailable this also answers for destroyed entries; one that DestroyObject inserted
// gives 0.
int SerializedFile::GetClassID(SInt32 localID) const {
  const ObjectInfo* info = FindObject(localID);
  return info ? info->classID : -1;
}

// True means an entry existed, even one already destroyed. Otherwise a destroyed entry is added
// for the id and the result is false.
bool SerializedFile::DestroyObject(SInt32 localID) {
  auto found = std::lower_bound(
      m_Objects.begin(), m_Objects.end(), localID,
      [](const ObjectInfo& info, SInt32 id) { return info.localIdentifierInFile < id; });
  if (found != m_Objects.end() && found->localIdentifierInFile == localID) {
    found->isDestroyed = 1;
    return true;
  }
  ObjectInfo destroyed{localID, 0, 0, 0, 0, 1};
  // Inserting at the search position keeps the order: destroying 5 among 1, 4, 9 puts it before 9.
  m_Objects.insert(found, destroyed);
  return false;
}

// The order makes the last entry the highest; destroyed entries count too.
SInt32 SerializedFile::GetHighestLocalID() const {
  return m_Objects.empty() ? 0 : m_Objects.back().localIdentifierInFile;
}
