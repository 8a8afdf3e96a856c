// The binary passes against the machine's copy and file-read speed, in the same run:
//   BM_ReadSmallObjects   scene-object and transform pairs read from a warm file (objects/s);
//   BM_ReadFloatArray     one 50 MB float array through the read pass from a warm file;
//   BM_WriteFloatArray    the same array through the write pass into BlockMemoryCacheWriter.
// Each has the references "memcpy" (the same bytes copied in memory) and "read" (read(2) of the
// same file from the page cache). BM_ReadSmallObjects also has "plain": the file read as "read"
// does, then every object parsed by a hand-written loop that does the reader's work (each
// count checked against the bytes left, containers sized, fields copied, strings aligned); its
// objects are checked equal to the reader's before the timing starts.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "baseclasses/PPtr.h"
#include "math/Quaternionf.h"
#include "math/Vector3f.h"
#include "serialize/TransferFunctions.h"

namespace {

// The stored layouts of a scene object and its transform.
struct BenchGameObject {
  // Stored as a count and then 12 bytes for each pair: a 4-byte number and an 8-byte reference.
  // The plain parser depends on that size.
  std::vector<std::pair<SInt32, PPtr<Object>>> m_Component;
  UInt32 m_Layer = 0;
  std::string m_Name;
  UInt16 m_Tag = 0;
  UInt8 m_IsActive = 1;
  static const char* GetTypeString() { return "GameObject"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    // The order of these calls is the byte order in the file. PlainRead repeats it by hand, so a
    // field added or moved here must be changed there too.
    transfer.SetVersion(3);
    transfer.Transfer(m_Component, "m_Component", kComponentLinkMetaFlags);
    TRANSFER(m_Layer);
    TRANSFER(m_Name);
    TRANSFER(m_Tag);
    TRANSFER(m_IsActive);
    // Pads the 2-byte tag and 1-byte flag to a multiple of four. With two components and the name
    // "GameObject 7" the fields end at byte 51, and the object takes 52.
    transfer.Align();
  }
};

struct BenchTransform {
  PPtr<Object> m_GameObject;
  Quaternionf m_LocalRotation;
  Vector3f m_LocalPosition;
  // The fixture never sets the scale, so 1, 1, 1 is what gets written, and the checks after the
  // timed loops look for that 1.
  Vector3f m_LocalScale{1, 1, 1};
  std::vector<PPtr<Object>> m_Children;
  PPtr<Object> m_Father;
  static const char* GetTypeString() { return "Transform"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    // Stored in this order: 8 bytes of reference, 40 of rotation, position and scale, the child
    // count with its references, and 8 for the last reference. An object without children takes 8
    // + 40 + 4 + 8 = 60 bytes.
    transfer.Transfer(m_GameObject, "m_GameObject", kComponentLinkMetaFlags);
    transfer.Transfer(m_LocalRotation, "m_LocalRotation", 0x800);
    transfer.Transfer(m_LocalPosition, "m_LocalPosition", 0x800);
    transfer.Transfer(m_LocalScale, "m_LocalScale", 0x800);
    transfer.Transfer(m_Children, "m_Children", kComponentLinkMetaFlags);
    transfer.Transfer(m_Father, "m_Father", 0x10001);
  }
};

constexpr int kPairCount = 10000;
// 52,428,800 bytes at 4 bytes a float make 13,107,200 elements.
constexpr size_t kFloatCount = 50u * 1024 * 1024 / sizeof(float);

// Where one object lies in the file. The bytes carry no type of their own, so the flag decides
// which structure a reader fills.
struct ObjectEntry {
  size_t offset;
  size_t size;
  bool isGameObject;
};

// Serializes one object into a block writer, then appends the finished bytes to a contiguous
// buffer. The size is known only after CompleteWriting, which therefore comes before the length is
// read.
template <class T>
void AppendObject(T& object, std::vector<UInt8>* file, std::vector<ObjectEntry>* table,
                  bool isGameObject) {
  BlockMemoryCacheWriter writer(kMemSerializationTemp);
  BinaryWriteTransfer transfer;
  transfer.GetCachedWriter().InitWrite(writer);
  transfer.Transfer(object, "Base");
  transfer.GetCachedWriter().CompleteWriting();
  // Rounds the end of the buffer up: 52 becomes 64, while 64 stays 64. The padding belongs to no
  // object, so the table's sizes leave it out.
  file->resize((file->size() + 15) & ~size_t(15));  // objects start 16-byte aligned
  const size_t offset = file->size();
  file->resize(offset + writer.GetFileLength());
  MemoryCacherReadBlocks blocks(writer.GetCacheBlocks(), writer.GetFileLength(),
                                BlockMemoryCacheWriter::kCacheSize);
  blocks.DirectRead(file->data() + offset, 0, writer.GetFileLength());
  // The float file passes no table: it holds one object that starts at offset 0.
  if (table) table->push_back({offset, writer.GetFileLength(), isGameObject});
}

void WriteFile(const std::string& path, const std::vector<UInt8>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

struct BenchData {
  std::string objectsPath, floatsPath;
  std::vector<UInt8> objectsFile, floatsFile;
  std::vector<ObjectEntry> table;
  std::vector<float> floats;

  BenchData() {
    const std::string base = (std::filesystem::temp_directory_path() /
                              ("korva-bench-serialize-" + std::to_string(getpid())))
                                 .string();
    objectsPath = base + "-objects.assets";
    floatsPath = base + "-floats.assets";
    for (int i = 0; i < kPairCount; ++i) {
      BenchGameObject gameObject;
      // Ids are derived from the index so that objects differ: pair 3 has components 8 and 10, and
      // its transform refers to 6 and 5. Pair 0 has 0 as its father.
      gameObject.m_Component = {{4, PPtr<Object>(2 * i + 2)}, {23, PPtr<Object>(2 * i + 4)}};
      gameObject.m_Name = "GameObject " + std::to_string(i);
      gameObject.m_Layer = static_cast<UInt32>(i % 32);
      // Game objects and transforms alternate, so a reader switches type at every entry. The table
      // ends up with 2 * 10,000 = 20,000 entries.
      AppendObject(gameObject, &objectsFile, &table, true);
      BenchTransform transform;
      transform.m_GameObject = PPtr<Object>(2 * i);
      transform.m_LocalPosition = Vector3f(static_cast<float>(i), 1, 2);
      transform.m_Father = PPtr<Object>(i > 0 ? 2 * i - 1 : 0);
      AppendObject(transform, &objectsFile, &table, false);
    }
    WriteFile(objectsPath, objectsFile);

    floats.resize(kFloatCount);
    // The values repeat from 0 to 65535. A float holds each of them exactly, so the array read
    // back can be compared with plain equality.
    for (size_t i = 0; i < floats.size(); ++i) floats[i] = static_cast<float>(i & 0xFFFF);
    AppendObject(floats, &floatsFile, nullptr, false);
    WriteFile(floatsPath, floatsFile);
  }
  ~BenchData() {
    std::remove(objectsPath.c_str());
    std::remove(floatsPath.c_str());
  }
};

// Built on first use and shared by all the benchmarks here. Each of them calls this before its
// timed loop, so writing the files is not measured.
BenchData& Data() {
  static BenchData data;
  return data;
}

// References shared by the three pairs.
void CopyReference(benchmark::State& state, const std::vector<UInt8>& bytes, int64_t items) {
  std::vector<UInt8> to(bytes.size());
  for (auto _ : state) {
    std::memcpy(to.data(), bytes.data(), bytes.size());
    // Marks the destination as used and memory as changed; otherwise the compiler could drop a
    // copy that nobody reads.
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
  // Zero items means that no objects-per-second rate is reported, as for the float array.
  if (items) state.SetItemsProcessed(state.iterations() * items);
}

// The whole file of size bytes read into to with pread(2).
void ReadWhole(int fd, std::vector<UInt8>& to, size_t size) {
  size_t done = 0;
  while (done < size) {
    // pread takes its own offset and leaves the file position alone, so one descriptor serves
    // every iteration without seeking back. A short read continues where it stopped: after 4,096
    // of 10,000 bytes the next call asks for 5,904 at offset 4,096. End of file or an error ends
    // the loop.
    const ssize_t got = pread(fd, to.data() + done, size - done, static_cast<off_t>(done));
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
}

void ReadReference(benchmark::State& state, const std::string& path, size_t size, int64_t items) {
  std::vector<UInt8> to(size);
  // Opened once outside the loop, so only the reading is timed.
  const int fd = open(path.c_str(), O_RDONLY);
  for (auto _ : state) {
    ReadWhole(fd, to, size);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  close(fd);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
  if (items) state.SetItemsProcessed(state.iterations() * items);
}

// The hand-written parse of the plain reference: a cursor over one object's bytes. A read past
// the object's end yields zeros and marks the cursor bad, as the reader's bounds do.
struct PlainCursor {
  // The object's first byte, kept because alignment is counted from it.
  const UInt8* start;
  const UInt8* at;
  const UInt8* end;
  // Stays set once a read has failed, so one look after the whole object is enough.
  bool bad = false;
  template <class T>
  T Value() {
    T value{};
    if (static_cast<size_t>(end - at) < sizeof(T)) {
      bad = true;
      return value;
    }
    // Copied instead of read through a cast pointer, so the source bytes need no particular
    // alignment.
    std::memcpy(&value, at, sizeof(T));
    at += sizeof(T);
    return value;
  }
  // A count, 0 when negative or when count * elementSize bytes are not left.
  SInt32 Count(size_t elementSize) {
    const SInt32 count = Value<SInt32>();
    // elementSize is the smallest stored size of one element. A count of 3 at 12 bytes needs 36,
    // so with 30 left the result is 0 and the cursor is bad. This check comes before the caller
    // sizes its container, so a wrong count cannot cause a huge allocation.
    if (count < 0 || static_cast<size_t>(count) * elementSize > static_cast<size_t>(end - at)) {
      bad = bad || count != 0;
      return 0;
    }
    return count;
  }
  // Rounds the distance from the object's start up to a multiple of four, so 45 becomes 48 and 48
  // stays. The address in memory plays no part.
  void Align() { at = start + ((static_cast<size_t>(at - start) + 3) & ~size_t(3)); }
  // Consumes 8 bytes, two 4-byte numbers, and uses the first as the instance id.
  PPtr<Object> Reference() {
    const SInt32 fileID = Value<SInt32>();
    Value<SInt32>();  // the path id: no remapping in this pass
    PPtr<Object> reference;
    reference.SetInstanceIDFromTransfer(fileID);
    return reference;
  }
};

void PlainRead(PlainCursor& in, BenchGameObject& gameObject) {
  const SInt32 components = in.Count(12);
  // The timed loop passes the same object again and again, so resizing can reuse the storage it
  // already has.
  gameObject.m_Component.resize(static_cast<size_t>(components));
  for (auto& component : gameObject.m_Component) {
    component.first = in.Value<SInt32>();
    component.second = in.Reference();
  }
  gameObject.m_Layer = in.Value<UInt32>();
  const SInt32 length = in.Count(1);
  // Count has already limited the length to the bytes left; a rejected length arrives as 0 and
  // gives an empty name.
  gameObject.m_Name.assign(reinterpret_cast<const char*>(in.at), static_cast<size_t>(length));
  in.at += length;
  in.Align();
  gameObject.m_Tag = in.Value<UInt16>();
  gameObject.m_IsActive = in.Value<UInt8>();
  in.Align();
}

void PlainRead(PlainCursor& in, BenchTransform& transform) {
  transform.m_GameObject = in.Reference();
  // One check covers the 16 + 12 + 12 = 40 bytes of the three fields. If the cursor is already
  // bad, the block is skipped and the fields keep their old values.
  in.bad |= static_cast<size_t>(in.end - in.at) < 40;
  if (!in.bad) {
    // Relies on the quaternion being four packed floats in memory and the vectors three, in the
    // stored order. The fields start at 0, 16 and 28.
    std::memcpy(&transform.m_LocalRotation, in.at, 16);
    std::memcpy(&transform.m_LocalPosition, in.at + 16, 12);
    std::memcpy(&transform.m_LocalScale, in.at + 28, 12);
    in.at += 40;
  }
  const SInt32 children = in.Count(8);
  transform.m_Children.resize(static_cast<size_t>(children));
  for (PPtr<Object>& child : transform.m_Children) child = in.Reference();
  transform.m_Father = in.Reference();
}

bool SameObject(const BenchGameObject& a, const BenchGameObject& b) {
  return a.m_Component == b.m_Component && a.m_Layer == b.m_Layer && a.m_Name == b.m_Name &&
         a.m_Tag == b.m_Tag && a.m_IsActive == b.m_IsActive;
}
bool SameObject(const BenchTransform& a, const BenchTransform& b) {
  // The floats are compared by their bytes, so 0 and -0 count as different and a NaN equals an
  // identical NaN. The test is for the same bits, not for nearly equal values.
  return a.m_GameObject == b.m_GameObject &&
         std::memcmp(&a.m_LocalRotation, &b.m_LocalRotation, sizeof(Quaternionf)) == 0 &&
         std::memcmp(&a.m_LocalPosition, &b.m_LocalPosition, sizeof(Vector3f)) == 0 &&
         std::memcmp(&a.m_LocalScale, &b.m_LocalScale, sizeof(Vector3f)) == 0 &&
         a.m_Children == b.m_Children && a.m_Father == b.m_Father;
}

// Reads every object of the table from the file with the reader and with the plain loop; true
// when each pair of objects is the same and no read went astray.
bool PlainReadsAsTheReader(const BenchData& data) {
  FileCacherRead cache(data.objectsPath, 7168, 2);
  for (const ObjectEntry& entry : data.table) {
    BinaryReadTransfer transfer;
    transfer.GetCachedReader().Init(cache, entry.offset, entry.size);
    // The plain loop parses the buffer in memory while the reader goes through the file on disk,
    // so agreement also shows that the file holds the buffer's bytes.
    PlainCursor in{data.objectsFile.data() + entry.offset, data.objectsFile.data() + entry.offset,
                   data.objectsFile.data() + entry.offset + entry.size};
    bool same;
    if (entry.isGameObject) {
      BenchGameObject ours, plain;
      transfer.Transfer(ours, "Base");
      PlainRead(in, plain);
      // Two objects left at their defaults would also compare equal, so a name has to be present
      // as well.
      same = SameObject(ours, plain) && !ours.m_Name.empty();
    } else {
      BenchTransform ours, plain;
      transfer.Transfer(ours, "Base");
      PlainRead(in, plain);
      same = SameObject(ours, plain);
    }
    const size_t end = transfer.GetCachedReader().End();
    // Equal fields are not enough: both passes must also stop exactly at the object's end, which
    // catches one that leaves bytes unread or runs beyond it.
    if (!same || in.bad || in.at != in.end || end != entry.offset + entry.size ||
        transfer.GetCachedReader().IsOutOfBounds())
      return false;
  }
  return true;
}

void BM_ReadSmallObjects_Ours(benchmark::State& state) {
  BenchData& data = Data();
  FileCacherRead cache(data.objectsPath, 7168, 2);
  // Reused for every entry, so strings and vectors keep their capacity. The plain benchmark does
  // the same, which keeps the two comparable.
  BenchGameObject gameObject;
  BenchTransform transform;
  for (auto _ : state) {
    for (const ObjectEntry& entry : data.table) {
      BinaryReadTransfer transfer;
      transfer.GetCachedReader().Init(cache, entry.offset, entry.size);
      if (entry.isGameObject)
        transfer.Transfer(gameObject, "Base");
      else
        transfer.Transfer(transform, "Base");
      benchmark::DoNotOptimize(transfer.GetCachedReader().End());
    }
  }
  if (gameObject.m_Name.empty() || transform.m_LocalScale.x != 1) state.SkipWithError("bad read");
  // Items are single objects and not pairs, 20,000 for each pass. The byte figure is the whole
  // file, including the padding between objects.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(data.table.size()));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(data.objectsFile.size()));
}
void BM_ReadSmallObjects_Memcpy(benchmark::State& state) {
  CopyReference(state, Data().objectsFile, static_cast<int64_t>(Data().table.size()));
}
void BM_ReadSmallObjects_Plain(benchmark::State& state) {
  BenchData& data = Data();
  // Runs before the file is opened and the clock starts. A plain loop that skipped part of the
  // work would make a misleading reference, so a mismatch ends the benchmark with an error.
  if (!PlainReadsAsTheReader(data)) {
    state.SkipWithError("the plain loop does not read what the reader reads");
    return;
  }
  const size_t size = data.objectsFile.size();
  std::vector<UInt8> bytes(size);
  const int fd = open(data.objectsPath.c_str(), O_RDONLY);
  BenchGameObject gameObject;
  BenchTransform transform;
  for (auto _ : state) {
    // The read is inside the timed loop, so this figure is for reading plus parsing, and the read
    // reference shows how much of it is the file.
    ReadWhole(fd, bytes, size);
    for (const ObjectEntry& entry : data.table) {
      PlainCursor in{bytes.data() + entry.offset, bytes.data() + entry.offset,
                     bytes.data() + entry.offset + entry.size};
      if (entry.isGameObject)
        PlainRead(in, gameObject);
      else
        PlainRead(in, transform);
      benchmark::DoNotOptimize(in.at);
    }
  }
  close(fd);
  // After the last pass the objects hold the final pair, so the name should be "GameObject 9999"
  // and the scale 1.
  if (gameObject.m_Name.empty() || transform.m_LocalScale.x != 1) state.SkipWithError("bad read");
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(data.table.size()));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
}
void BM_ReadSmallObjects_Read(benchmark::State& state) {
  ReadReference(state, Data().objectsPath, Data().objectsFile.size(),
                static_cast<int64_t>(Data().table.size()));
}

void BM_ReadFloatArray_Ours(benchmark::State& state) {
  BenchData& data = Data();
  FileCacherRead cache(data.floatsPath, 7168, 2);
  // Sized in advance, so the first pass does not have to grow the array while it is timed.
  std::vector<float> values(kFloatCount);
  for (auto _ : state) {
    BinaryReadTransfer transfer;
    transfer.GetCachedReader().Init(cache, 0, data.floatsFile.size());
    transfer.Transfer(values, "m_Values");
    benchmark::DoNotOptimize(transfer.GetCachedReader().End());
    benchmark::ClobberMemory();
  }
  // Compares all the elements after timing, which covers the values left by the last pass.
  if (values != data.floats) state.SkipWithError("bad read");
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(data.floatsFile.size()));
}
void BM_ReadFloatArray_Memcpy(benchmark::State& state) {
  CopyReference(state, Data().floatsFile, 0);
}
void BM_ReadFloatArray_Read(benchmark::State& state) {
  ReadReference(state, Data().floatsPath, Data().floatsFile.size(), 0);
}

void BM_WriteFloatArray_Ours(benchmark::State& state) {
  BenchData& data = Data();
  BlockMemoryCacheWriter writer(kMemSerializationTemp);  // blocks reused from pass to pass
  for (auto _ : state) {
    BinaryWriteTransfer transfer(kTransferCloneObject, -2);
    transfer.GetCachedWriter().InitWrite(writer);
    transfer.Transfer(data.floats, "m_Values");
    transfer.GetCachedWriter().CompleteWriting();
    benchmark::ClobberMemory();
  }
  // The file was made from the same floats by the same kind of transfer, so both lengths must
  // agree.
  if (writer.GetFileLength() != data.floatsFile.size()) state.SkipWithError("bad write");
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(data.floatsFile.size()));
}
// Uses the stored form of the array as its source, so it moves as many bytes as the write pass
// produces.
void BM_WriteFloatArray_Memcpy(benchmark::State& state) {
  CopyReference(state, Data().floatsFile, 0);
}
void BM_WriteFloatArray_Read(benchmark::State& state) {
  ReadReference(state, Data().floatsPath, Data().floatsFile.size(), 0);
}

}  // namespace

// The variants share the name before the slash, which groups their lines in the results. Wall time
// includes any waiting for the file, which CPU time would leave out.
BENCHMARK(BM_ReadSmallObjects_Ours)->Name("BM_ReadSmallObjects/ours")->MinTime(0.2)->UseRealTime();
BENCHMARK(BM_ReadSmallObjects_Memcpy)
    ->Name("BM_ReadSmallObjects/memcpy")
    ->MinTime(0.2)
    ->UseRealTime();
BENCHMARK(BM_ReadSmallObjects_Read)->Name("BM_ReadSmallObjects/read")->MinTime(0.2)->UseRealTime();
BENCHMARK(BM_ReadSmallObjects_Plain)
    ->Name("BM_ReadSmallObjects/plain")
    ->MinTime(0.2)
    ->UseRealTime();
BENCHMARK(BM_ReadFloatArray_Ours)->Name("BM_ReadFloatArray50MB/ours")->MinTime(0.3)->UseRealTime();
BENCHMARK(BM_ReadFloatArray_Memcpy)
    ->Name("BM_ReadFloatArray50MB/memcpy")
    ->MinTime(0.3)
    ->UseRealTime();
BENCHMARK(BM_ReadFloatArray_Read)->Name("BM_ReadFloatArray50MB/read")->MinTime(0.3)->UseRealTime();
BENCHMARK(BM_WriteFloatArray_Ours)
    ->Name("BM_WriteFloatArray50MB/ours")
    ->MinTime(0.3)
    ->UseRealTime();
BENCHMARK(BM_WriteFloatArray_Memcpy)
    ->Name("BM_WriteFloatArray50MB/memcpy")
    ->MinTime(0.3)
    ->UseRealTime();
BENCHMARK(BM_WriteFloatArray_Read)
    ->Name("BM_WriteFloatArray50MB/read")
    ->MinTime(0.3)
    ->UseRealTime();

BENCHMARK_MAIN();
