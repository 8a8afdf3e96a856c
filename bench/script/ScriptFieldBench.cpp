// Script fields through the transfer passes, on the real runtime:
// - BM_ScriptFieldLoad: the read pass over 5,000 behaviours with 20 mixed fields (ours) against
//   the engine's native read of a struct with the same stored layout (reference). ns per
//   behaviour.
// - BM_ScriptIntArrayRead / BM_ScriptIntArrayWrite and the Vector3 forms: one behaviour holding
//   a large array (1M elements), read or written (ours), against memcpy of the same payload
//   (reference); bytes per second. The int read also against the floor of any read that makes a
//   new array: one runtime allocation and one memcpy into it (newarray_floor).
// - BM_FieldSelection: the per-behaviour cost of knowing which fields are stored, from the
//   class's cached plan (ours) against asking the runtime's custom attributes and flags for
//   every field each time (reference).

#include <benchmark/benchmark.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include <mono/metadata/reflection.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ScriptEngineStartup.h"
#include "core/Log.h"
#include "gamecode/CallDelayed.h"
#include "graphics/Transform.h"
#include "math/ColorRGBA.h"
#include "math/Quaternionf.h"
#include "math/Vector3f.h"
#include "scene/GameObjectUtility.h"
#include "script/MonoBehaviour.h"
#include "script/MonoManager.h"
#include "script/ScriptFieldPlan.h"
#include "script/ScriptingUtilities.h"
#include "serialize/TransferFunctions.h"

namespace {

// Serialises an object once into a flat byte buffer and then times reading it back, or times the
// writing itself. WriteWith and Written produce the bytes, Source presents them as blocks again,
// and ReadWith runs one read pass over them. The same helpers serve script behaviours and the
// native struct, so both sides pay the same transfer set-up. The script side depends on this
// pointer, so Start must run before Objects, FixtureScript or TwentyFieldsClass is used.
MonoManager* g_Manager = nullptr;
constexpr int kBehaviours = 5000;
constexpr int kArrayElements = 1 << 20;

void Quiet(const char*, void*) {}

void Start() {
  // Benchmark functions can be entered several times, and a filter can leave some out, so the ones
  // that need the engine call this themselves and just the first call does the work.
  if (g_Manager != nullptr) return;
  SetConsoleObserver(&Quiet, nullptr);
  g_Manager = StartScriptEngineForTests();
}

// Needs g_Manager to be set. The script gets its class, namespace and assembly names before it is
// added to the manager and awakened.
MonoScript* FixtureScript(const char* className) {
  MonoScript* script = NewObject<MonoScript>();
  script->Reset();
  script->Init(className, "KorvaBehaviourFixtures", "KorvaBehaviourFixtures.dll");
  g_Manager->AddScript(script);
  script->AwakeFromLoad(kAwakeFromLoad);
  return script;
}

typedef std::vector<UInt8> Bytes;

// Flattens the writer's separate cache blocks into one buffer. The block size given to the reader
// must be the one the writer used, or offsets would land in the wrong block.
Bytes Written(BlockMemoryCacheWriter& writer) {
  Bytes bytes(writer.GetFileLength());
  MemoryCacherReadBlocks reader(writer.GetCacheBlocks(), writer.GetFileLength(),
                                BlockMemoryCacheWriter::kCacheSize);
  reader.DirectRead(bytes.data(), 0, bytes.size());
  return bytes;
}

// Runs one complete write pass, with the body deciding what is written. The length and blocks are
// taken after CompleteWriting, so that they describe the finished output.
template <class Body>
Bytes WriteWith(Body body) {
  BlockMemoryCacheWriter writer(kMemSerializationTemp);
  BinaryWriteTransfer transfer(kTransferCloneObject);
  transfer.GetCachedWriter().InitWrite(writer);
  body(transfer);
  transfer.GetCachedWriter().CompleteWriting();
  return Written(writer);
}

// A source over one contiguous buffer, padded to whole blocks.
struct Source {
  static constexpr int kBlock = 1 << 16;
  // The pointer count is the size rounded up to whole blocks, plus one. For 100,000 bytes that is
  // 2 + 1 = 3 pointers over 165,536 bytes of storage: the second block is full length despite its
  // partial data, and the third pointer, at 131,072, still lies inside the buffer. Empty input
  // gives one pointer and one block.
  explicit Source(const Bytes& bytes)
      : length(bytes.size()),
        storage(bytes.size() + kBlock),
        pointers((bytes.size() + kBlock - 1) / kBlock + 1) {
    std::memcpy(storage.data(), bytes.data(), bytes.size());
    for (size_t i = 0; i < pointers.size(); ++i) pointers[i] = storage.data() + i * kBlock;
    reader = std::make_unique<MemoryCacherReadBlocks>(pointers.data(), length, kBlock);
  }
  size_t length;
  Bytes storage;
  std::vector<UInt8*> pointers;
  // Built from raw pointers into the two vectors above. Being declared last, it is destroyed
  // before them.
  std::unique_ptr<MemoryCacherReadBlocks> reader;
};

// Makes a new transfer each time and starts at offset 0, so one Source can be read any number of
// times.
template <class Body>
void ReadWith(Source& source, Body body) {
  BinaryReadTransfer transfer(kTransferCloneObject);
  transfer.GetCachedReader().Init(*source.reader, 0, source.length);
  body(transfer);
  transfer.GetCachedReader().End();
}

struct Objects {
  std::vector<Korva::GameObject*> gameObjects;
  std::vector<MonoBehaviour*> behaviours;
  // All the behaviours share one script, and each sits on its own game object after a Transform.
  // The two vectors run in parallel: index i in both belongs to the same object.
  Objects(const char* className, int count) {
    MonoScript* script = FixtureScript(className);
    for (int i = 0; i < count; ++i) {
      Korva::GameObject* gameObject = NewObject<Korva::GameObject>();
      gameObject->Reset();
      AddComponent(*gameObject, Transform::kClassID);
      std::string error;
      behaviours.push_back(static_cast<MonoBehaviour*>(
          AddComponent(*gameObject, MonoBehaviour::kClassID, script, &error)));
      gameObjects.push_back(gameObject);
    }
  }
  // Destruction goes through the game objects, and the behaviour pointers must not be used
  // afterwards. The delayed call manager is shared, so clearing it is not limited to calls made
  // for these objects.
  ~Objects() {
    for (Korva::GameObject* gameObject : gameObjects) DestroyObjectImmediate(gameObject);
    GetDelayedCallManager().ClearAll();
  }
};

// The same stored layout as a behaviour with TwentyFields, as a native engine type.
struct NativeTwentyFields {
  UInt8 enabled = 1;
  PPtr<Object> script;
  std::string name;
  SInt32 i[6] = {1, 2, 3, 4, 5, 6};
  float f[4] = {1, 2, 3, 4};
  std::string s0 = "first", s1 = "second name";
  Vector3f v[3];
  UInt8 b0 = 1, b1 = 0;
  ColorRGBAf color{1, 0, 0, 1};
  Quaternionf rotation{0, 0, 0, 1};
  PPtr<Object> target;

  static const char* GetTypeString() { return "NativeTwentyFields"; }
  // One template serves both writing and reading, so the order of the calls is the stored layout.
  // Moving a field or an Align changes the bytes and breaks the match with the TwentyFields script
  // class.
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    transfer.Transfer(enabled, "m_Enabled");
    transfer.Align();
    transfer.Transfer(script, "m_Script");
    transfer.Transfer(name, "m_Name");
    transfer.Align();
    static const char* const kInts[] = {"i0", "i1", "i2", "i3", "i4", "i5"};
    for (int n = 0; n < 6; ++n) transfer.Transfer(i[n], kInts[n]);
    static const char* const kFloats[] = {"f0", "f1", "f2", "f3"};
    for (int n = 0; n < 4; ++n) transfer.Transfer(f[n], kFloats[n]);
    transfer.Transfer(s0, "s0");
    transfer.Transfer(s1, "s1");
    static const char* const kVectors[] = {"v0", "v1", "v2"};
    for (int n = 0; n < 3; ++n) transfer.Transfer(v[n], kVectors[n]);
    transfer.Transfer(b0, "b0");
    transfer.Align();
    transfer.Transfer(b1, "b1");
    transfer.Align();
    transfer.Transfer(color, "color");
    transfer.Transfer(rotation, "rotation");
    transfer.Transfer(target, "target");
  }
};

void BM_ScriptFieldLoad_Ours(benchmark::State& state) {
  Start();
  Objects objects("TwentyFields", kBehaviours);
  // One behaviour's bytes are read into all 5,000, so the loop measures reading and not
  // differences in data.
  Bytes bytes =
      WriteWith([&](BinaryWriteTransfer& t) { objects.behaviours[0]->VirtualTransfer(t); });
  Source source(bytes);
  for (auto _ : state) {
    for (MonoBehaviour* behaviour : objects.behaviours)
      ReadWith(source, [&](BinaryReadTransfer& t) { behaviour->VirtualTransfer(t); });
  }
  // The reference reports the same counter. If the two values differ, the layouts have drifted
  // apart and the times no longer compare.
  state.counters["bytes_per_behaviour"] = static_cast<double>(bytes.size());
  // A rate divides the count by the time, and the inversion turns that into time per behaviour.
  // Ten iterations in 20 ms are 50,000 behaviours, or 2,500,000 per second, which inverts to 400
  // ns.
  state.counters["ns_per_behaviour"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kBehaviours),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Needs no runtime, so it doesn't call Start.
void BM_ScriptFieldLoad_Reference(benchmark::State& state) {
  std::vector<NativeTwentyFields> natives(kBehaviours);
  Bytes bytes = WriteWith([&](BinaryWriteTransfer& t) { t.Transfer(natives[0], "Base"); });
  Source source(bytes);
  for (auto _ : state) {
    for (NativeTwentyFields& native : natives)
      ReadWith(source, [&](BinaryReadTransfer& t) { t.Transfer(native, "Base"); });
    // Makes the compiler treat the memory as read, so the stores into the structs can't be
    // dropped.
    benchmark::ClobberMemory();
  }
  state.counters["bytes_per_behaviour"] = static_cast<double>(bytes.size());
  state.counters["ns_per_behaviour"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kBehaviours),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Calls the fixture's one-argument Make on the first behaviour, passing the int by address. It has
// to run before the bytes are written, since they must contain the large array.
MonoBehaviour* MakeLarge(Objects& objects) {
  MonoBehaviour* behaviour = objects.behaviours[0];
  MonoMethod* make = mono_class_get_method_from_name(behaviour->GetClass(), "Make", 1);
  int count = kArrayElements;
  void* arguments[] = {&count};
  mono_runtime_invoke(make, behaviour->GetInstance(), arguments, nullptr);
  return behaviour;
}

// The element size must agree with the class: 4 for LargeInts, 12 for LargePoints. It sets the
// reported bytes, 4,194,304 or 12,582,912 per iteration. The behaviour's other stored fields are
// not counted.
void ArrayRead(benchmark::State& state, const char* className, size_t elementSize) {
  Start();
  Objects objects(className, 1);
  MonoBehaviour* behaviour = MakeLarge(objects);
  Bytes bytes = WriteWith([&](BinaryWriteTransfer& t) { behaviour->VirtualTransfer(t); });
  Source source(bytes);
  for (auto _ : state)
    ReadWith(source, [&](BinaryReadTransfer& t) { behaviour->VirtualTransfer(t); });
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kArrayElements * elementSize));
}

void ArrayWrite(benchmark::State& state, const char* className, size_t elementSize) {
  Start();
  Objects objects(className, 1);
  MonoBehaviour* behaviour = MakeLarge(objects);
  // Lives outside the loop, so its construction and destruction are not timed. Each iteration
  // starts a new transfer over it.
  BlockMemoryCacheWriter writer(kMemSerializationTemp);
  for (auto _ : state) {
    BinaryWriteTransfer transfer(kTransferCloneObject);
    transfer.GetCachedWriter().InitWrite(writer);
    behaviour->VirtualTransfer(transfer);
    transfer.GetCachedWriter().CompleteWriting();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kArrayElements * elementSize));
}

void ArrayReference(benchmark::State& state, size_t elementSize) {
  // Both vectors are filled here, so their pages have been touched before the timing starts.
  std::vector<UInt8> from(kArrayElements * elementSize, 1), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * from.size()));
}

// The floor of a read that must hand back a new array: one allocation of the runtime's array
// and one memcpy of the payload into it. On a fresh large allocation the pages are new to the
// process, so this is far above the warm memcpy of the reference.
void NewArrayFloor(benchmark::State& state, MonoClass* elementClass, size_t elementSize) {
  Start();
  std::vector<UInt8> from(kArrayElements * elementSize, 1);
  // The current domain exists once Start has brought up the runtime.
  MonoDomain* domain = mono_domain_get();
  for (auto _ : state) {
    // Each array becomes garbage after its iteration, so any collection this triggers falls inside
    // the timed loop.
    MonoArray* made = mono_array_new(domain, elementClass, kArrayElements);
    // The address of element 0 is worked out from the given size, which must be the true size of
    // elementClass.
    std::memcpy(mono_array_addr_with_size(made, static_cast<int>(elementSize), 0), from.data(),
                from.size());
    benchmark::DoNotOptimize(made);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * from.size()));
}

void BM_ScriptIntArrayRead_Ours(benchmark::State& state) { ArrayRead(state, "LargeInts", 4); }
void BM_ScriptIntArray_NewArrayFloor(benchmark::State& state) {
  NewArrayFloor(state, mono_get_int32_class(), 4);
}
void BM_ScriptIntArrayWrite_Ours(benchmark::State& state) { ArrayWrite(state, "LargeInts", 4); }
void BM_ScriptIntArray_Reference(benchmark::State& state) { ArrayReference(state, 4); }
void BM_ScriptVector3ArrayRead_Ours(benchmark::State& state) {
  ArrayRead(state, "LargePoints", 12);
}
void BM_ScriptVector3ArrayWrite_Ours(benchmark::State& state) {
  ArrayWrite(state, "LargePoints", 12);
}
void BM_ScriptVector3Array_Reference(benchmark::State& state) { ArrayReference(state, 12); }

MonoClass* TwentyFieldsClass() {
  return g_Manager->FindClass("TwentyFields", "KorvaBehaviourFixtures");
}

void BM_FieldSelection_Ours(benchmark::State& state) {
  Start();
  MonoClass* klass = TwentyFieldsClass();
  // The lookup stays inside the loop because its cost is what a behaviour pays. Taking the field
  // count gives the compiler a result to keep.
  for (auto _ : state) benchmark::DoNotOptimize(GetScriptClassPlan(klass).fields.size());
}

void BM_FieldSelection_Reference(benchmark::State& state) {
  Start();
  MonoClass* klass = TwentyFieldsClass();
  MonoClass* serializeField = g_Manager->GetCommonClasses().serializeField;
  for (auto _ : state) {
    size_t stored = 0;
    // The iterator must start null. The call then returns the class's own fields one at a time,
    // and null at the end.
    void* iterator = nullptr;
    while (MonoClassField* field = mono_class_get_fields(klass, &iterator)) {
      const UInt32 flags = mono_field_get_flags(field);
      MonoCustomAttrInfo* attributes = mono_custom_attrs_from_field(klass, field);
      // A field without custom attributes can give null, so both the test and the free are
      // guarded.
      const bool marked =
          attributes != nullptr && mono_custom_attrs_has_attr(attributes, serializeField);
      if (attributes != nullptr) mono_custom_attrs_free(attributes);
      // In the metadata flags 0x10 means static, and the low three bits hold the access, with 6
      // for public. So 0x06 is counted and 0x16 is not, while a private field, 0x01, counts if it
      // carries the attribute.
      if ((flags & 0x10) == 0 && (marked || (flags & 7) == 6)) ++stored;
      // A stored field's type is needed too, so asking for it belongs to the cost.
      benchmark::DoNotOptimize(mono_type_get_type(mono_field_get_type(field)));
    }
    benchmark::DoNotOptimize(stored);
  }
}

}  // namespace

// Milliseconds suit this pair, as one iteration covers 5,000 behaviours.
BENCHMARK(BM_ScriptFieldLoad_Ours)->Name("BM_ScriptFieldLoad/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScriptFieldLoad_Reference)
    ->Name("BM_ScriptFieldLoad/reference")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScriptIntArrayRead_Ours)->Name("BM_ScriptIntArrayRead/ours");
BENCHMARK(BM_ScriptIntArrayWrite_Ours)->Name("BM_ScriptIntArrayWrite/ours");
BENCHMARK(BM_ScriptIntArray_Reference)->Name("BM_ScriptIntArray/reference");
BENCHMARK(BM_ScriptIntArray_NewArrayFloor)->Name("BM_ScriptIntArray/newarray_floor");
BENCHMARK(BM_ScriptVector3ArrayRead_Ours)->Name("BM_ScriptVector3ArrayRead/ours");
BENCHMARK(BM_ScriptVector3ArrayWrite_Ours)->Name("BM_ScriptVector3ArrayWrite/ours");
BENCHMARK(BM_ScriptVector3Array_Reference)->Name("BM_ScriptVector3Array/reference");
BENCHMARK(BM_FieldSelection_Ours)->Name("BM_FieldSelection/ours");
BENCHMARK(BM_FieldSelection_Reference)->Name("BM_FieldSelection/reference");

// No engine is started here, so a run filtered to the memcpy references never brings up the
// runtime.
BENCHMARK_MAIN();
