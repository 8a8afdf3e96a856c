// Serialized files of every readable version and the damaged ones, as make_serialized.py
// writes them from the format alone.
#include <gtest/gtest.h>

#include "LogCapture.h"
#include "ProbeClasses.h"
#include "SerializeTestSupport.h"
#include "serialize/SerializedFile.h"

using namespace serialize_test;

namespace {

// Open writes a golden image to a scratch file and starts reading it, Read creates objects from
// the open file, and TearDown destroys them. Objects from earlier files therefore stay valid when
// a test opens another one.
class SerializedFileTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterProbeClasses(); }

  // Opens the named golden file from disk; the file stays open in m_File.
  bool Open(const std::string& name, TransferOptions options = 0) {
    // The new scratch file is written before the old one is removed, and the path depends on the
    // name, so the names opened within one test must differ.
    m_Scratch = std::make_unique<ScratchFile>(name, GoldenFile(name));
    m_File = std::make_unique<SerializedFile>();
    return m_File->InitializeRead(m_Scratch->Path(), ResourceImageGroup(), 7168, 2, options);
  }
  // Returns null when the file creates no object. The cast is unchecked, so T must match the class
  // stored under localID.
  template <class T>
  T* Read(SInt32 localID) {
    Object* object = nullptr;
    bool safeLoad = true;
    // The instance id is derived from the local id, so tests can predict it: local id 1 gives 1002
    // and 2 gives 1004.
    m_File->ReadObject(localID, 2 * localID + 1000, kCreateObjectLocked, true, nullptr, &safeLoad,
                       object);
    if (object) m_Objects.push_back(object);
    return static_cast<T*>(object);
  }
  // Read leaves null results out of the list, so each entry here is a real object.
  void TearDown() override {
    for (Object* object : m_Objects) DestroyObjectNow(object);
  }

  std::unique_ptr<ScratchFile> m_Scratch;
  std::unique_ptr<SerializedFile> m_File;
  std::vector<Object*> m_Objects;
};

TEST_F(SerializedFileTest, EveryReadableVersionGivesTheSameObjectsAndExternals) {
  for (int version : {9, 8, 7, 6, 5, 4}) {
    SCOPED_TRACE(version);
    LogCapture log;
    // Formats before 7 carry no version string, so only a file that skips the version check
    // (the built-in resources) delivers their objects.
    const TransferOptions options =
        version >= 7 ? TransferOptions(0) : TransferOptions(kTransferBuiltinResources);
    ASSERT_TRUE(Open("v" + std::to_string(version), options));
    EXPECT_TRUE(log.Records().empty());
    std::vector<SInt32> ids;
    m_File->GetAllFileIDs(&ids);
    EXPECT_EQ(ids, std::vector<SInt32>({1, 2}));  // 5 is destroyed
    EXPECT_FALSE(m_File->IsAvailable(5));
    EXPECT_EQ(m_File->GetClassID(2), SerializedProbe::kClassID);
    // The destroyed entry 5 still counts for the highest id, although GetAllFileIDs leaves it out.
    EXPECT_EQ(m_File->GetHighestLocalID(), 5);
    // Files of format 8 and 9 report the stored platform; for the older ones -2 is expected.
    EXPECT_EQ(m_File->GetTargetPlatform(), version >= 8 ? 9 : -2);
    // Open passes only the given options, so InitializeRead itself must add
    // kTransferSerializedFile.
    EXPECT_EQ(m_File->GetOptions(), kTransferSerializedFile | options);

    ASSERT_EQ(m_File->GetExternalCount(), 2u);
    EXPECT_EQ(m_File->GetExternal(0).pathName, "sharedassets1.assets");
    const FileIdentifier& b = m_File->GetExternal(1);
    EXPECT_EQ(b.pathName, "b.assets");
    // Older formats give defaults for what they lack: the asset path is empty before format 6, and
    // type and guid are zero before format 5.
    EXPECT_EQ(b.assetPath, version >= 6 ? "assets/b.asset" : "");
    EXPECT_EQ(b.type, version >= 5 ? 3 : 0);
    EXPECT_EQ(b.guid[3], version >= 5 ? 4u : 0u);

    SerializedProbe* first = Read<SerializedProbe>(1);
    SerializedProbe* second = Read<SerializedProbe>(2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->m_Value, 7);
    EXPECT_EQ(first->m_Name, "first");
    EXPECT_EQ(second->m_Value, -3);
    EXPECT_EQ(second->m_Name, "second object");
    EXPECT_TRUE(first->IsPersistent());
    EXPECT_EQ(first->GetInstanceID(), 1002);
    EXPECT_EQ(Read<SerializedProbe>(5), nullptr);  // destroyed entries create nothing
    EXPECT_TRUE(log.Records().empty());
  }
}

TEST_F(SerializedFileTest, DamagedAndForeignFilesAreRefusedWithTheirMessages) {
  struct Case {
    const char* name;
    std::string message;  // empty: refused silently
  };
  // The tail shared by the messages about corruption; the path goes in front of it once it is
  // known.
  const std::string corrupted = "' because it is corrupted.";
  const Case cases[] = {
      {"short_19_bytes", "cut short"},
      {"v1", ""},
      {"v10", ""},
      {"v9_data_offset_past_size", ""},
      {"v9_metadata_size_all_ones", ""},
      {"v9_endianness_2", ""},
      {"v9_entry_past_limit", "corrupted"},
      {"v9_count_too_large", "corrupted"},
      {"v9_platform_8",
       "The file can not be loaded because it was created for another build target that is not "
       "compatible with this platform.\nPlease make sure to build asset bundles using the build "
       "target platform that it is used by.\nFile's Build target is: 8\n"},
      {"v9_version_wrong", "version"},
      {"v6", "old version"},
      {"v9_big_endian", "big-endian"},
  };
  // Short words such as "version" in the table are keys, replaced below by the full text. The full
  // text contains the scratch path, which includes the process id and so can't be written into the
  // table.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    EXPECT_FALSE(Open(c.name));
    const std::string path = m_Scratch->Path();
    std::string expected = c.message;
    if (expected == "corrupted") expected = "Failed to read file '" + path + corrupted;
    if (expected == "cut short")
      expected = "Failed to read file '" + path +
                 "': it is cut short (19 bytes where its header "
                 "needs 20).";
    if (expected == "version")
      expected = "Invalid serialized file version. File: \"" + path +
                 "\". Expected version: 3.5.1f2. Actual version: 3.5.1f3.";
    if (expected == "old version")
      expected = "Invalid serialized file version. File: \"" + path +
                 "\". Expected version: 3.5.1f2. Actual version: .";
    if (expected == "big-endian")
      expected = "The file '" + path +
                 "' is stored in big-endian byte order, which this player cannot read.";
    // A refused metadata block is also reported as a corrupted file.
    std::vector<std::string> messages;
    // Builds the exact list of records in order. A wrong version or platform gives its own message
    // and then the corruption message. Corrupted, big-endian and cut short files give just one,
    // and an empty entry gives none.
    if (!expected.empty()) messages.push_back(expected);
    if (!expected.empty() && expected.find("corrupted") == std::string::npos &&
        expected.find("big-endian") == std::string::npos &&
        expected.find("cut short") == std::string::npos)
      messages.push_back("Failed to read file '" + path + corrupted);
    const std::vector<LogRecord> records = log.Records();
    // The count must match before the loop compares entries; it is also what proves that a silent
    // refusal logged nothing.
    ASSERT_EQ(records.size(), messages.size());
    for (size_t i = 0; i < records.size(); ++i) {
      EXPECT_EQ(records[i].message, messages[i]);
      EXPECT_EQ(records[i].mode, kLogModeError);
      EXPECT_EQ(records[i].file, "Runtime/Serialize/SerializedFile");
    }
  }
}

TEST_F(SerializedFileTest, AcceptedEdgesOfTheVersionCheckLimitsAndIdentifiers) {
  {
    LogCapture log;
    ASSERT_TRUE(Open("v9_typetree"));  // warned, and the version check is skipped
    EXPECT_EQ(log.Count("Serialized file contains typetree's but the target can't use them. Will "
                        "ignore typetrees."),
              1);
    // The objects must still read correctly with the type trees ignored.
    EXPECT_EQ(Read<SerializedProbe>(2)->m_Name, "second object");
  }
  // These are accepted without any log record, so the checks must not be stricter than the format:
  // a file exactly at the limit still opens.
  for (const char* name : {"v9_version_line_feed_1", "v9_empty_wrong_version", "v9_exact_limit"}) {
    SCOPED_TRACE(name);
    LogCapture log;
    EXPECT_TRUE(Open(name));
    EXPECT_TRUE(log.Records().empty());
  }
  ASSERT_TRUE(Open("v9_long_ids"));
  EXPECT_EQ(m_File->GetObjects()[0].localIdentifierInFile, 5);  // high word 1 dropped
  EXPECT_EQ(Read<SerializedProbe>(5)->m_Name, "long");
}

TEST_F(SerializedFileTest, BuiltinResourcesSkipTheVersionCheckAndHideTheirObjects) {
  // Without this option the same file is refused with a version error, as the table of damaged
  // files shows.
  ASSERT_TRUE(Open("v9_version_wrong", kTransferBuiltinResources));
  SerializedProbe* probe = Read<SerializedProbe>(1);
  ASSERT_NE(probe, nullptr);
  // Nothing in the probe sets hide flags, so they must come from loading with the built-in option.
  EXPECT_EQ(probe->GetHideFlags(), 0xF);
}

TEST_F(SerializedFileTest, SizeMismatchAndUnknownClassesAreReported) {
  LogCapture log;
  ASSERT_TRUE(Open("v9_short_reader"));
  // The entry holds 16 bytes but ShortProbe reads only the four of m_Value. The mismatch is
  // reported, yet the object is still returned.
  ShortProbe* probe = Read<ShortProbe>(1);
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->m_Value, 4);  // kept as read
  EXPECT_EQ(log.Count("Mismatched serialization in the builtin class 'ShortProbe'. (Read 4 bytes "
                      "but expected 16 bytes)"),
            1);

  ASSERT_TRUE(Open("v9_unknown_class"));
  // No object can be created for the unknown class, and its entry is also missing from the ids
  // listed below.
  EXPECT_EQ(Read<Object>(1), nullptr);
  EXPECT_EQ(log.Count("Could not produce class with ID 9999"), 1);
  std::vector<SInt32> ids;
  m_File->GetAllFileIDs(&ids);
  EXPECT_TRUE(ids.empty());
}

TEST_F(SerializedFileTest, MemoryFilesAndDestroyedEntries) {
  const Bytes& bytes = GoldenFile("v9");
  m_File = std::make_unique<SerializedFile>();
  Bytes copy = bytes;  // one memory block
  // The block is padded to the full block size while the true length is passed separately. The
  // golden file must fit in one block, since resize would otherwise cut it off.
  copy.resize(SerializedFile::kMemoryBlockSize);
  UInt8* block = copy.data();
  ASSERT_TRUE(m_File->InitializeMemoryBlocks("memory", &block, bytes.size(), 0, 0));
  EXPECT_TRUE(m_File->IsMemoryFile());
  EXPECT_EQ(Read<SerializedProbe>(2)->m_Value, -3);

  EXPECT_TRUE(m_File->DestroyObject(1));
  EXPECT_FALSE(m_File->IsAvailable(1));
  // Id 3 was not in the file. The call returns false but still leaves an entry, which is
  // unavailable, has class 0 and is not listed among the ids.
  EXPECT_FALSE(m_File->DestroyObject(3));  // added as a destroyed entry
  EXPECT_FALSE(m_File->IsAvailable(3));
  EXPECT_EQ(m_File->GetClassID(3), 0);
  std::vector<SInt32> ids;
  m_File->GetAllFileIDs(&ids);
  // Of the original objects only 2 remains, since 1 was destroyed above.
  EXPECT_EQ(ids, std::vector<SInt32>({2}));
}

}  // namespace
