// The binary read and write passes against the struct-made golden images.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <set>

#include "LogCapture.h"
#include "SerializeTestSupport.h"
#include "baseclasses/PPtr.h"
#include "math/ColorRGBA.h"
#include "math/Gradient.h"
#include "math/Matrix4x4f.h"
#include "math/Quaternionf.h"
#include "math/Rectf.h"
#include "math/Vector3f.h"

using namespace serialize_test;

namespace {

// The report for bytes held in memory, which have no path. Reading through FileCacherRead puts the
// file's path where 'none' stands.
const char kCorrupted[] =
    "The file 'none' is corrupted! Remove it and launch korva again!\n[Position out of bounds!]";

// Writes value, compares with the golden image, reads the image into a fresh T and hands it to
// check.
template <class T>
void ExpectGolden(const std::string& name, T value, const std::function<void(const T&)>& check,
                  TransferOptions options = 0) {
  SCOPED_TRACE(name);
  const Bytes& golden = Golden(name);
  // Stops here without an image, as the comparisons below would have nothing to say.
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(WriteBytes(value, options), golden);
  T read{};
  // The returned count must cover the whole image, so a reader that skips a field or its padding
  // at the end is caught even if the values agree.
  EXPECT_EQ(ReadBytes(golden, read, options), golden.size());
  check(read);
}

// For types with their own ==. Others, such as Blob, go through ExpectGolden with a check of their
// own.
template <class T>
void ExpectGoldenEqual(const std::string& name, T value, TransferOptions options = 0) {
  ExpectGolden<T>(
      name, value, [&](const T& read) { EXPECT_TRUE(read == value); }, options);
}

TEST(BinaryTransferTest, LeavesAndContainersMatchTheGoldenImages) {
  ExpectGoldenEqual<bool>("leaf_bool", true);
  ExpectGoldenEqual<char>("leaf_char", 'A');
  ExpectGoldenEqual<UInt8>("leaf_uint8", 200);
  ExpectGoldenEqual<SInt16>("leaf_sint16", -2);
  ExpectGoldenEqual<UInt16>("leaf_uint16", 65000);
  ExpectGoldenEqual<SInt32>("leaf_sint32", -123456);
  ExpectGoldenEqual<UInt32>("leaf_uint32", 0xDEADBEEF);
  ExpectGoldenEqual<float>("leaf_float", 1.5f);
  ExpectGoldenEqual<double>("leaf_double", -2.25);
  ExpectGoldenEqual<std::string>("string_abcde", "abcde");  // 4 + 5 + 3 = 12 bytes
  ExpectGoldenEqual<std::string>("string_empty", "");
  ExpectGoldenEqual<std::vector<SInt32>>("vector_sint32", {1, 2, 3});
  ExpectGoldenEqual<std::vector<UInt8>>("vector_uint8", {1, 2, 3, 4, 5});
  ExpectGoldenEqual<std::map<SInt32, float>>("map_sint32_float", {{1, 0.5f}, {2, 1.5f}});
  // A set is walked in ascending order, so the image holds 1 before 3 whatever the order given
  // here.
  ExpectGoldenEqual<std::set<SInt16>>("set_sint16", {3, 1});
  ExpectGoldenEqual<std::pair<UInt8, SInt32>>("pair_uint8_sint32", {9, -1});
  ExpectGoldenEqual<PPtr<Object>>("pptr_instance", PPtr<Object>(42));
  EXPECT_EQ(Golden("string_abcde").size(), 12u);
}

// References as file references: instance id = file id * 1000 + path id * 2.
class FakePersistentSource : public PersistentObjectSource {
 public:
  // No object is ever loaded: the tests need just the mapping between ids, and a resolved
  // reference would find nothing.
  Object* LoadObject(SInt32) override { return nullptr; }
  Object* LoadObjectThreaded(SInt32) override { return nullptr; }
  bool IsInstanceIDAvailable(SInt32) override { return false; }
  void MakeObjectUnpersistent(Object&) override {}
  SInt32 FileIDAndPathIDToInstanceID(SInt32 fileID, SInt32 pathID) override {
    return fileID * 1000 + pathID * 2;
  }
  // Undoes the mapping above for even remainders: 1014 gives file 1014 / 1000 = 1 and path 14 / 2
  // = 7, and 1 * 1000 + 7 * 2 is 1014 again.
  void InstanceIDToFileIDAndPathID(SInt32 instanceID, SInt32* fileID, SInt32* pathID) override {
    *fileID = instanceID / 1000;
    *pathID = instanceID % 1000 / 2;
  }
};

TEST(BinaryTransferTest, FileReferencesGoThroughThePersistentManager) {
  FakePersistentSource source;
  SetPersistentObjectSource(&source);
  ExpectGoldenEqual<PPtr<Object>>("pptr_file", PPtr<Object>(1014), kTransferFileReferences);
  // Without the option the same bytes are (instance id, dropped path id).
  PPtr<Object> plain;
  ReadBytes(Golden("pptr_file"), plain);
  // The image holds file id 1 followed by path id 7. Read without the option, the first number is
  // taken as the instance id itself.
  EXPECT_EQ(plain.GetInstanceID(), 1);
  // A lazy reference receives the id unresolved.
  LazyPPtr<Object> lazy;
  ReadBytes(Golden("pptr_file"), lazy, kTransferFileReferences);
  EXPECT_FALSE(lazy.IsResolved());
  EXPECT_EQ(lazy.GetInstanceID(), 1014);
  // The source lives on this test's stack, so it has to be uninstalled before the test returns, or
  // later transfers would call a dead object.
  SetPersistentObjectSource(nullptr);
}

struct Blob {
  std::vector<UInt8> bytes;
  static const char* GetTypeString() { return "Blob"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    // One method serves both directions. When writing, this is the count that goes out; when
    // reading, the transfer replaces it with the stored one.
    SInt32 size = static_cast<SInt32>(bytes.size());
    transfer.TransferTypeless(&size, "m_Blob");
    // Has to happen between the count and the data: before it the length isn't known, and after it
    // data() would already have been taken from a buffer of the wrong size.
    if (TransferFunction::IsReading()) bytes.resize(static_cast<size_t>(size));
    transfer.TransferTypelessData(size, bytes.data());
  }
};

TEST(BinaryTransferTest, TypelessBlocksAlignAfterBytesButNotAfterAnEmptyCount) {
  ExpectGolden<Blob>("typeless_three", Blob{{9, 8, 7}}, [](const Blob& read) {
    EXPECT_EQ(read.bytes, Bytes({9, 8, 7}));
  });
  ExpectGolden<Blob>("typeless_empty", Blob{},
                     [](const Blob& read) { EXPECT_TRUE(read.bytes.empty()); });

  // At an unaligned position an empty block is its count alone, on both passes, so that a copy
  // reads back what was written.
  std::pair<UInt8, std::pair<Blob, UInt8>> unaligned{5, {Blob{}, 6}};
  const Bytes bytes = WriteBytes(unaligned);
  // One byte for 5, four for the count of 0, one for 6. There is no padding on either side of the
  // empty block, which makes 6 bytes.
  EXPECT_EQ(bytes, Bytes({5, 0, 0, 0, 0, 6}));
  std::pair<UInt8, std::pair<Blob, UInt8>> read{};
  EXPECT_EQ(ReadBytes(bytes, read), 6u);
  EXPECT_EQ(read.second.second, 6);
}

// Exercises the math value types and every field kind in one structure.
struct Fixture {
  // The defaults are the values stored in the golden image, so changing one means the image no
  // longer matches.
  UInt8 m_Flag = 7;
  Vector3f m_Position{1, 2, 3};
  Quaternionf m_Rotation{0.25f, -0.5f, 0.75f, 1.0f};
  ColorRGBAf m_Color{0.5f, 0.25f, 1.0f, 0.125f};
  ColorRGBA32 m_Tint{1, 2, 3, 4};
  Rectf m_Rect{1, 2, 3, 4};
  Matrix4x4f m_Matrix;
  std::string m_Name = "abcde";
  bool m_Enabled = true;
  UInt16 m_Tag = 0x1234;
  std::vector<Vector3f> m_Points{Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
  std::vector<UInt8> m_Bytes{1, 2, 3, 4, 5};
  std::map<std::string, SInt32> m_Table{{"a", 1}, {"bc", 2}};
  std::set<UInt16> m_Ids{5, 3};
  std::pair<UInt8, SInt32> m_Pair{9, -1};
  PPtr<Object> m_Ref{42};
  std::vector<PPtr<Object>> m_Refs{PPtr<Object>(40), PPtr<Object>(44)};
  Gradient m_Gradient;
  double m_Double = -2.25;
  Blob m_Blob{{9, 8, 7}};

  // Gives the elements of the matrix and the gradient values that differ by index, so that a
  // swapped or repeated element shows. The last key, for example, is colour (7, 14, 21, 248) with
  // times 7000 and 65528.
  Fixture() {
    for (int i = 0; i < 16; ++i) m_Matrix.m_Data[i] = static_cast<float>(i);
    for (int i = 0; i < 8; ++i) {
      m_Gradient.m_Keys[i] = ColorRGBA32(i, 2 * i, 3 * i, 255 - i);
      m_Gradient.m_ColorTimes[i] = static_cast<UInt16>(i * 1000);
      m_Gradient.m_AlphaTimes[i] = static_cast<UInt16>(65535 - i);
    }
    // Fewer keys are in use than the eight filled in. ExpectSameFixture compares the whole
    // gradient, so the unused ones must survive the transfer too.
    m_Gradient.m_NumColorKeys = 3;
    m_Gradient.m_NumAlphaKeys = 2;
  }
  static const char* GetTypeString() { return "Fixture"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    // The order of the calls below is the layout of the bytes. Moving, adding or dropping one, an
    // Align included, breaks the match with the golden image.
    transfer.SetVersion(2);
    TRANSFER(m_Flag);
    // The flag takes one byte; three bytes of padding bring m_Position to offset 4.
    transfer.Align();
    TRANSFER(m_Position);
    TRANSFER(m_Rotation);
    TRANSFER(m_Color);
    TRANSFER(m_Tint);
    TRANSFER(m_Rect);
    TRANSFER(m_Matrix);
    TRANSFER(m_Name);
    TRANSFER(m_Enabled);
    TRANSFER(m_Tag);
    // The bool and the 16-bit tag take 1 + 2 = 3 bytes from an aligned start, so one byte of
    // padding follows.
    transfer.Align();
    TRANSFER(m_Points);
    TRANSFER(m_Bytes);
    TRANSFER(m_Table);
    TRANSFER(m_Ids);
    TRANSFER(m_Pair);
    TRANSFER(m_Ref);
    TRANSFER(m_Refs);
    TRANSFER(m_Gradient);
    TRANSFER(m_Double);
    transfer.Transfer(m_Blob, "m_Blob");
  }
};

void ExpectSameFixture(const Fixture& a, const Fixture& b) {
  EXPECT_EQ(a.m_Flag, b.m_Flag);
  EXPECT_TRUE(a.m_Position == b.m_Position);
  // Compared bit by bit, which is stricter than a float comparison: 0 and -0 would count as
  // different.
  EXPECT_EQ(0, std::memcmp(&a.m_Rotation, &b.m_Rotation, sizeof(Quaternionf)));
  EXPECT_EQ(0, std::memcmp(&a.m_Color, &b.m_Color, sizeof(ColorRGBAf)));
  EXPECT_TRUE(a.m_Tint == b.m_Tint);
  EXPECT_TRUE(a.m_Rect == b.m_Rect);
  EXPECT_EQ(0, std::memcmp(a.m_Matrix.m_Data, b.m_Matrix.m_Data, sizeof(a.m_Matrix.m_Data)));
  EXPECT_EQ(a.m_Name, b.m_Name);
  EXPECT_EQ(a.m_Enabled, b.m_Enabled);
  EXPECT_EQ(a.m_Tag, b.m_Tag);
  // An ASSERT and not an EXPECT, because the loop below indexes b with a's size.
  ASSERT_EQ(a.m_Points.size(), b.m_Points.size());
  for (size_t i = 0; i < a.m_Points.size(); ++i) EXPECT_TRUE(a.m_Points[i] == b.m_Points[i]);
  EXPECT_EQ(a.m_Bytes, b.m_Bytes);
  EXPECT_EQ(a.m_Table, b.m_Table);
  EXPECT_EQ(a.m_Ids, b.m_Ids);
  EXPECT_EQ(a.m_Pair, b.m_Pair);
  EXPECT_TRUE(a.m_Ref == b.m_Ref);
  EXPECT_TRUE(a.m_Refs == b.m_Refs);
  EXPECT_EQ(0, std::memcmp(&a.m_Gradient, &b.m_Gradient, sizeof(Gradient)));
  EXPECT_EQ(a.m_Double, b.m_Double);
  EXPECT_EQ(a.m_Blob.bytes, b.m_Blob.bytes);
}

// A new Fixture already holds the values the image is expected to give. Clearing these fields
// first means that one the reader fails to fill is seen as a difference.
Fixture EmptyFixture() {
  Fixture f;
  f.m_Flag = 0;
  f.m_Position = Vector3f(0, 0, 0);
  f.m_Name.clear();
  f.m_Points.clear();
  f.m_Bytes.clear();
  f.m_Table.clear();
  f.m_Ids.clear();
  f.m_Refs.clear();
  std::memset(static_cast<void*>(&f.m_Gradient), 0, sizeof(Gradient));
  f.m_Blob.bytes.clear();
  return f;
}

TEST(BinaryTransferTest, FixtureMatchesTheGoldenImageInMemoryAndOnDisk) {
  Fixture source;
  const Bytes& golden = Golden("fixture");
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(WriteBytes(source), golden);

  // From memory, in blocks of every size that makes fields cross boundaries.
  for (int blockSize : {4, 8, 12, 16, 256, 102400}) {
    SCOPED_TRACE(blockSize);
    // Built anew for each block size, so that values from the round before can't stand in for a
    // read that failed.
    Fixture read = EmptyFixture();
    EXPECT_EQ(ReadBytes(golden, read, 0, blockSize), golden.size());
    ExpectSameFixture(read, source);
  }

  // From a file through the disk cache, at an offset inside it, with small blocks.
  Bytes file(36 + golden.size() + 10, 0xCC);
  // The 0xCC bytes on both sides make a read outside the object show up as wrong values. Since 36
  // is a multiple of 4, padding falls where it does in the golden image, and 36 = 2 * 16 + 4 makes
  // the object start inside a cache block.
  std::copy(golden.begin(), golden.end(), file.begin() + 36);
  ScratchFile scratch("fixture.bin", file);
  FileCacherRead cache(scratch.Path(), 16, 2);
  BinaryReadTransfer transfer;
  transfer.GetCachedReader().Init(cache, 36, golden.size());
  Fixture read = EmptyFixture();
  transfer.Transfer(read, "Base");
  // End() is a position in the file and not a count of bytes read, hence the 36.
  EXPECT_EQ(transfer.GetCachedReader().End(), 36 + golden.size());
  ExpectSameFixture(read, source);
}

TEST(BinaryTransferTest, LargeArraysRoundTripThroughTheCloneBlocksAndTheDiskCache) {
  std::vector<float> values(100003);
  // Halves of whole numbers this small are exact in a float, so the values can be compared with
  // ==.
  for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>(i) * 0.5f;
  const Bytes bytes = WriteBytes(values);
  // A count of 4 bytes and 100003 * 4 bytes of data make 400016, which spreads over 56 blocks of
  // 7168 bytes in the disk cache below.
  ASSERT_EQ(bytes.size(), 4 + values.size() * 4);
  std::vector<float> fromMemory;
  EXPECT_EQ(ReadBytes(bytes, fromMemory), bytes.size());
  EXPECT_EQ(fromMemory, values);

  ScratchFile scratch("floats.bin", bytes);
  FileCacherRead cache(scratch.Path(), 7168, 2);
  BinaryReadTransfer transfer;
  transfer.GetCachedReader().Init(cache, 0, bytes.size());
  // A different container reads the bytes written from a std::vector, so both must share one
  // layout.
  dynamic_array<float> fromDisk(kMemSerializationTemp);
  transfer.Transfer(fromDisk, "m_Values");
  EXPECT_EQ(transfer.GetCachedReader().End(), bytes.size());
  ASSERT_EQ(fromDisk.size(), values.size());
  EXPECT_EQ(0, std::memcmp(fromDisk.data(), values.data(), values.size() * 4));
  // Although 56 blocks were passed through, no more than the two the cache was given may remain.
  EXPECT_LE(cache.GetResidentBlockCount(), 2u);
}

struct ThreeInts {
  // Non-zero defaults, so that a field past the end has to be set to zero by the reader and not
  // merely left alone.
  SInt32 a = 1, b = 2, c = 3;
  static const char* GetTypeString() { return "ThreeInts"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    TRANSFER(a);
    TRANSFER(b);
    TRANSFER(c);
  }
};

TEST(BinaryTransferTest, DamagedDataReadsAsZerosAndEmptyContainersWithOneReport) {
  LogCapture log;
  {  // A short object: the fields past its end are zero.
    ThreeInts read;
    // Room for two of the three fields: 8 bytes out of 12.
    const Bytes bytes = {5, 0, 0, 0, 6, 0, 0, 0};
    ReadBytes(bytes, read);
    EXPECT_EQ(read.a, 5);
    EXPECT_EQ(read.b, 6);
    EXPECT_EQ(read.c, 0);
    EXPECT_EQ(log.Count(kCorrupted), 1);
  }
  struct Case {
    const char* name;
    Bytes bytes;
  };
  // The first four bytes are the count, lowest byte first: 0x7FFFFFFF, or 2147483647, in one case
  // and -2 in the other. Only four bytes follow, so neither count can be met, whether the elements
  // take one byte or more.
  const Case cases[] = {
      {"vector count past the object", {0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0}},
      {"negative vector count", {0xFE, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.Clear();
    // Filled beforehand, as are the string and the map below, so that an empty result shows the
    // reader cleared the old contents.
    std::vector<SInt32> read{7, 7};
    ReadBytes(c.bytes, read);
    EXPECT_TRUE(read.empty());
    std::string text{"x"};
    ReadBytes(c.bytes, text);
    EXPECT_TRUE(text.empty());
    std::map<SInt32, std::string> table{{1, "a"}};
    ReadBytes(c.bytes, table);
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(log.Count(kCorrupted), 3);  // once per reader
  }
}

// Fields of every width, counts, a string and references, not aligned between them, so that
// reads cross block boundaries at every offset.
struct MixedFields {
  // The single byte in front puts tag at offset 1, layer at 3 and big at 7. In an object that
  // starts on a block boundary, layer and big therefore cross from one 4-byte block into the next.
  UInt8 flag = 0;
  UInt16 tag = 0;
  SInt32 layer = 0;
  double big = 0;
  bool active = false;
  float weight = 0;
  Vector3f position;
  Quaternionf rotation;
  std::string name;
  std::vector<UInt8> bytes;
  std::vector<std::pair<SInt32, PPtr<Object>>> components;
  std::vector<PPtr<Object>> children;
  PPtr<Object> father;
  static const char* GetTypeString() { return "MixedFields"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    // ModelReader::Read repeats this sequence by hand, so the two have to be changed together.
    TRANSFER(flag);
    TRANSFER(tag);
    TRANSFER(layer);
    TRANSFER(big);
    TRANSFER(active);
    TRANSFER(weight);
    TRANSFER(position);
    TRANSFER(rotation);
    TRANSFER(name);
    TRANSFER(bytes);
    TRANSFER(components);
    TRANSFER(children);
    TRANSFER(father);
    transfer.Align();
  }
  // The floating-point fields are compared by their bytes, because damaged data can hold a NaN,
  // which is not equal to itself under ==.
  bool operator==(const MixedFields& o) const {
    return flag == o.flag && tag == o.tag && layer == o.layer &&
           std::memcmp(&big, &o.big, 8) == 0 && active == o.active &&
           std::memcmp(&weight, &o.weight, 4) == 0 &&
           std::memcmp(&position, &o.position, sizeof(Vector3f)) == 0 &&
           std::memcmp(&rotation, &o.rotation, sizeof(Quaternionf)) == 0 && name == o.name &&
           bytes == o.bytes && components == o.components && children == o.children &&
           father == o.father;
  }
};

// The reader's rules written out plainly over the whole file: a read that would pass the
// object's end or the file's end reads zeros, reports once and leaves the position where it
// was, and every read after it reads zeros; a damaged count reads as 0 and reports.
struct ModelReader {
  // Held by reference, so the file must outlive the model.
  const Bytes& file;
  size_t position;
  // An absolute position in the file, like position itself, and the first one that may no longer
  // be read.
  size_t limit;
  bool bad = false;
  int reports = 0;
  // Once bad is set it stays set, so however many reads fail, reports ends at 0 or 1.
  void Report() {
    if (!bad) ++reports;
    bad = true;
  }
  void Take(void* out, size_t n) {
    if (n == 0) return;  // an empty string or array reads nothing
    // Align can carry position past limit. Taking the smaller of the two keeps the unsigned
    // subtraction from wrapping: with limit 10 and position 12 it gives 0 bytes left and not a
    // huge number.
    if (!bad && n <= limit - std::min(limit, position) && position <= limit) {
      std::memcpy(out, file.data() + position, n);
      position += n;
      return;
    }
    Report();
    // The caller's memory is zeroed on failure, which is what turns later fields into 0. The
    // position stays where it was.
    std::memset(out, 0, n);
  }
  template <class T>
  T Value() {
    // Left unset here because Take fills it on both of its paths, with the file's bytes or with
    // zeros.
    T value;
    Take(&value, sizeof(T));
    return value;
  }
  // elementSize is the size in the file, not in memory. With 20 bytes left and elements of 12, a
  // count of 1 is accepted, while 2 would need 24 and reads as 0 with a report.
  SInt32 Count(size_t elementSize) {
    const SInt32 count = Value<SInt32>();
    if (count < 0 || bad ||
        static_cast<size_t>(count) * elementSize > limit - std::min(limit, position)) {
      Report();
      return 0;
    }
    return count;
  }
  // Eight bytes: the instance id, then a path id that is read to move on and dropped, as happens
  // without the file reference option.
  PPtr<Object> Reference() {
    PPtr<Object> reference;
    reference.SetInstanceIDFromTransfer(Value<SInt32>());
    Value<SInt32>();
    return reference;
  }
  // Rounds the file position up to a multiple of 4: 13 becomes 16 and 16 stays. It also moves
  // after a failed read and doesn't look at limit, which is why Read checks once more at its end.
  void Align() { position = (position + 3) & ~size_t(3); }
  // Follows the order of MixedFields::Transfer, with the padding after the string and the byte
  // array written out as Align calls.
  MixedFields Read() {
    MixedFields out;
    out.flag = Value<UInt8>();
    out.tag = Value<UInt16>();
    out.layer = Value<SInt32>();
    out.big = Value<double>();
    // Read as a byte and compared with 0, since a damaged byte may be neither 0 nor 1.
    out.active = Value<UInt8>() != 0;
    out.weight = Value<float>();
    // A value type is its fields one by one: those before an end keep their values.
    for (int i = 0; i < 3; ++i) out.position[i] = Value<float>();
    for (int i = 0; i < 4; ++i) out.rotation[i] = Value<float>();
    out.name.resize(static_cast<size_t>(Count(1)));
    Take(out.name.data(), out.name.size());
    Align();
    out.bytes.resize(static_cast<size_t>(Count(1)));
    Take(out.bytes.data(), out.bytes.size());
    Align();
    // Each element is a 4-byte number and an 8-byte reference, 12 bytes in the file.
    out.components.resize(static_cast<size_t>(Count(12)));
    for (auto& component : out.components) {
      component.first = Value<SInt32>();
      component.second = Reference();
    }
    out.children.resize(static_cast<size_t>(Count(8)));
    for (PPtr<Object>& child : out.children) child = Reference();
    out.father = Reference();
    Align();
    // Padding alone can pass the end without any read having failed: an object that ends at 10
    // with the position there is aligned to 12. That counts as out of bounds too.
    if (!bad && position > limit) Report();
    return out;
  }
};

TEST(BinaryTransferTest, GeneratedObjectsReadAsThePlainRulesSayWhenWholeCutOrDamaged) {
  LogCapture log;
  for (unsigned seed : {1u, 2u, 3u}) {
    // Fixed seeds repeat the same sequence on each run, so a failure named by its seed and round
    // can be run again.
    std::mt19937 random(seed);
    // Gives 0 to n - 1, so n must not be 0. Calls whose argument may be empty, or whose upper end
    // is meant to be reached, add 1.
    auto below = [&](size_t n) { return static_cast<size_t>(random() % n); };
    auto id = [&] { return PPtr<Object>(static_cast<int>(below(9999))); };
    for (int round = 0; round < 40; ++round) {
      MixedFields source;
      source.flag = static_cast<UInt8>(random());
      source.tag = static_cast<UInt16>(random());
      source.layer = static_cast<SInt32>(random());
      source.big = static_cast<double>(random()) * 1e-3;
      source.active = random() & 1;
      source.weight = static_cast<float>(random() % 1000) * 0.25f;
      for (int i = 0; i < 3; ++i) source.position[i] = static_cast<float>(random() % 1000) - 500;
      for (int i = 0; i < 4; ++i) source.rotation[i] = static_cast<float>(random() % 64) / 64;
      source.name.assign(below(40), 'a' + static_cast<char>(below(26)));
      source.bytes.assign(below(9), static_cast<UInt8>(random()));
      // Between 0 and 4 elements, so empty arrays come up as well as filled ones.
      for (size_t i = below(5); i > 0; --i)
        source.components.push_back({static_cast<SInt32>(below(200)), id()});
      for (size_t i = below(5); i > 0; --i) source.children.push_back(id());
      source.father = id();
      const Bytes object = WriteBytes(source);

      // The object at any offset between random bytes (the reader aligns from the block
      // start, so only a 4-aligned one reads back as written); then cut or damaged.
      const size_t offset = below(32);
      Bytes file(offset + object.size() + below(12));
      // Random neighbours and not zeros, because a read that strays outside the object could
      // otherwise pass for the zeros of a failed read.
      for (UInt8& b : file) b = static_cast<UInt8>(random());
      std::copy(object.begin(), object.end(), file.begin() + offset);
      size_t size = object.size();
      const int damage = round % 4;  // whole, object cut short, file cut short, bytes changed
      // Leaves between 0 bytes and the full size. The file keeps its bytes, so what lies past the
      // cut must not be read although it is there.
      if (damage == 1) size -= below(size + 1);
      // Here the file ends inside the object or right at one of its ends, while size still claims
      // the full length.
      if (damage == 2) file.resize(offset + below(object.size() + 1));
      if (damage == 3) {
        for (size_t i = 1 + below(3); i > 0; --i) {
          const size_t at = offset + below(object.size());
          // About a third of the changes write 0xFF, which in the top byte of a count makes it
          // negative.
          file[at] = static_cast<UInt8>(below(3) == 0 ? 0xFF : random());
        }
      }
      // The limit is whichever comes first, the end of the object or the end of the file.
      ModelReader model{file, offset, std::min(offset + size, file.size())};
      const MixedFields expected = model.Read();
      // Checks the model itself before it is used as the measure. At other offsets the padding
      // falls differently from when the object was written at 0, so the source can't be expected
      // back.
      if (damage == 0 && offset % 4 == 0) {
        ASSERT_TRUE(expected == source);
        ASSERT_EQ(model.reports, 0);
      }

      ScratchFile scratch("mixed.bin", file);
      // Small blocks make fields cross boundaries; 7168 holds the whole file, which stays below
      // 300 bytes, in one block.
      for (int blockSize : {4, 8, 12, 28, 7168}) {
        SCOPED_TRACE(testing::Message()
                     << "seed " << seed << " round " << round << " block " << blockSize);
        log.Clear();
        FileCacherRead cache(scratch.Path(), blockSize, 2);
        BlockedBytes memory(file, blockSize);
        // The disk cache and the memory blocks are read through the same interface, and both must
        // agree with the model.
        for (CacheReaderBase* reader : {static_cast<CacheReaderBase*>(&cache),
                                        static_cast<CacheReaderBase*>(&memory.Reader())}) {
          BinaryReadTransfer transfer;
          transfer.GetCachedReader().Init(*reader, offset, size);
          MixedFields read;
          // Old contents that the read has to replace, also when the count in the file is damaged
          // and reads as 0.
          read.name = "stale";
          read.children.resize(3);
          transfer.Transfer(read, "Base");
          // Must hold after a failure too: a failed read doesn't move the position, but the
          // alignments after it may.
          EXPECT_EQ(transfer.GetCachedReader().End(), model.position);
          EXPECT_TRUE(read == expected);
          EXPECT_EQ(transfer.GetCachedReader().IsOutOfBounds(), model.bad);
        }
        // The file reader reports under its path and the memory reader under 'none', so the two
        // counts are added. Each reader reports as often as the model, hence the factor of 2.
        EXPECT_EQ(log.Count("The file '" + scratch.Path() +
                            "' is corrupted! Remove it and launch korva again!\n"
                            "[Position out of bounds!]") +
                      log.Count(kCorrupted),
                  2 * model.reports);
      }
    }
  }
}

TEST(BinaryTransferTest, BoolBytesOtherThanOneStillReadAsTrue) {
  bool value = false;
  // The byte has to be turned into a proper bool: copying a 2 straight into one would leave it
  // with a value that a bool can't have.
  ReadBytes(Bytes({2}), value);
  EXPECT_TRUE(value);
  std::vector<bool> flags;
  // A count of 3 in four bytes, the elements 1, 0 and 9, and one byte of padding.
  ReadBytes(Bytes({3, 0, 0, 0, 1, 0, 9, 0}), flags);
  EXPECT_EQ(flags, std::vector<bool>({true, false, true}));
}

}  // namespace
