// Script fields through the real transfer passes and the real runtime: which fields are stored,
// their bytes (checked against the class library's BinaryWriter), the type tree, reading back,
// nested objects and the depth rule, arrays and lists, references and their class check, the
// reference remap, damaged counts and reads on another thread.
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <thread>

#include "LogCapture.h"
#include "ScriptEngineTestRuntime.h"
#include "TransferTestSupport.h"
#include "graphics/Transform.h"
#include "script/MonoManager.h"
#include "script/ScriptingUtilities.h"

namespace {

using transfer_test::Bytes;

// Clone transfers skip the scene-object link, so the behaviour's own part is m_Enabled (aligned),
// m_Script and the empty m_Name.
constexpr size_t kOwnFieldsSize = 4 + 8 + 4;
constexpr size_t kScriptOffset = 4;

class ScriptFieldTest : public ScriptEngineTest {
 protected:
  static Bytes Write(Object& object, TransferOptions options = kTransferCloneObject) {
    BlockMemoryCacheWriter writer(kMemSerializationTemp);
    BinaryWriteTransfer transfer(options);
    transfer.GetCachedWriter().InitWrite(writer);
    object.VirtualTransfer(transfer);
    transfer.GetCachedWriter().CompleteWriting();
    return transfer_test::CopyWritten(writer);
  }
  // Reads bytes written from another behaviour into target, keeping target's script (and so
  // its instance); answers the bytes consumed.
  static size_t Read(Bytes bytes, MonoBehaviour& target,
                     TransferOptions options = kTransferCloneObject, int blockSize = 256) {
    const SInt32 script = target.GetScriptInstanceID();
    std::memcpy(bytes.data() + kScriptOffset, &script, sizeof script);
    transfer_test::BlockedBytes blocks(bytes, blockSize);
    BinaryReadTransfer transfer(options);
    transfer.GetCachedReader().Init(blocks.Reader(), 0, bytes.size());
    target.VirtualTransfer(transfer);
    return transfer.GetCachedReader().End();
  }
  static Bytes ScriptPart(const Bytes& bytes) {
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(kOwnFieldsSize), bytes.end());
  }
  Bytes Expected(const char* className, MonoBehaviour& behaviour) {
    MonoArray* array =
        reinterpret_cast<MonoArray*>(CallStatic(className, "Expected", {behaviour.GetInstance()}));
    const UInt8* data = reinterpret_cast<UInt8*>(mono_array_addr_with_size(array, 1, 0));
    return Bytes(data, data + mono_array_length(array));
  }
  // An instance method or property getter of the script (or a base class), without arguments.
  static MonoObject* Call(MonoBehaviour& behaviour, const char* method) {
    MonoObject* instance = behaviour.GetInstance();
    MonoMethod* found = nullptr;
    for (MonoClass* k = mono_object_get_class(instance); k != nullptr && found == nullptr;
         k = mono_class_get_parent(k))
      found = mono_class_get_method_from_name(k, method, 0);
    EXPECT_NE(found, nullptr) << method;
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(found, instance, nullptr, &exception);
    EXPECT_EQ(exception, nullptr) << method;
    return result;
  }
  static std::string Text(MonoBehaviour& behaviour, const char* method) {
    return MonoStringToCpp(reinterpret_cast<MonoString*>(Call(behaviour, method)));
  }
  template <class T>
  static T Value(MonoBehaviour& behaviour, const char* method) {
    return *static_cast<T*>(mono_object_unbox(Call(behaviour, method)));
  }
  static MonoClassField* Field(MonoBehaviour& behaviour, const char* name) {
    return mono_class_get_field_from_name(behaviour.GetClass(), name);
  }
  static MonoObject* Get(MonoBehaviour& behaviour, const char* name) {
    MonoObject* value = nullptr;
    mono_field_get_value(behaviour.GetInstance(), Field(behaviour, name), &value);
    return value;
  }
  static void Set(MonoBehaviour& behaviour, const char* name, MonoObject* value) {
    mono_field_set_value(behaviour.GetInstance(), Field(behaviour, name), value);
  }
  static Transform& TransformOf(MonoBehaviour& behaviour) {
    return *static_cast<Transform*>(
        behaviour.GetGameObjectPtr()->QueryComponentExact(Transform::kClassID));
  }
  // The script fields of the type tree: the children of "Base" after m_Name.
  static std::vector<const TypeTree*> ScriptNodes(const TypeTree& tree) {
    std::vector<const TypeTree*> nodes;
    bool after = false;
    for (const TypeTree& child : tree.m_Children) {
      if (after) nodes.push_back(&child);
      if (child.m_Name == "m_Name") after = true;
    }
    return nodes;
  }
  static std::string Names(const std::vector<const TypeTree*>& nodes) {
    std::string names;
    for (const TypeTree* node : nodes) names += (names.empty() ? "" : " ") + node->m_Name;
    return names;
  }
  static const TypeTree* Node(const std::vector<const TypeTree*>& nodes, const char* name) {
    for (const TypeTree* node : nodes)
      if (node->m_Name == name) return node;
    return nullptr;
  }
};

TEST_F(ScriptFieldTest, StoredFieldsFollowTheSelectionRulesInAnIndependentLayout) {
  MonoBehaviour* behaviour = AddScript("StoredKinds");
  Set(*behaviour, "target", GetMonoWrapper(&TransformOf(*behaviour)));
  LogCapture log;
  const Bytes bytes = Write(*behaviour);
  // Base class first; private, static, readonly, constant and non-serialized fields, the
  // other integer widths, char, user structs and object-typed fields absent; bool and byte
  // aligned; double as 8 bytes; a null string as empty.
  EXPECT_EQ(ScriptPart(bytes), Expected("StoredKinds", *behaviour));
  EXPECT_EQ(log.Count("Unsupported enum type: unsupported"), 1);
}

TEST_F(ScriptFieldTest, TypeTreeDescribesTheStoredFieldsInTheSameOrder) {
  MonoBehaviour* behaviour = AddScript("StoredKinds");
  LogCapture log;
  TypeTree tree;
  GenerateTypeTree(*behaviour, &tree);
  EXPECT_EQ(tree.m_Type, "MonoBehaviour");
  const std::vector<const TypeTree*> nodes = ScriptNodes(tree);
  EXPECT_EQ(Names(nodes),
            "baseValue count marked flag afterFlag precise text nothing byteEnum intEnum raw "
            "position tint box turn target layers");
  struct Case {
    const char* name;
    const char* type;
    TransferMetaFlags flags;  // exactly, alignment bit included
    int byteSize;
  };
  const Case cases[] = {
      {"count", "int", 0x800, 4},
      {"marked", "float", 0x800, 4},
      {"flag", "UInt8", 0x900 | kAlignBytesFlag, 1},
      {"precise", "double", 0x800, 8},
      {"byteEnum", "UInt8", 0x800 | kAlignBytesFlag, 1},
      {"raw", "UInt8", 0x900 | kAlignBytesFlag, 1},
      {"intEnum", "int", 0x800, 4},
      {"text", "string", 0x800, -1},
  };
  for (const Case& c : cases) {
    const TypeTree* node = Node(nodes, c.name);
    ASSERT_NE(node, nullptr) << c.name;
    EXPECT_EQ(node->m_Type, c.type) << c.name;
    EXPECT_EQ(node->m_MetaFlag & ~kAnyChildUsesAlignBytesFlag, c.flags) << c.name;
    if (c.byteSize > 0) {
      EXPECT_EQ(node->m_ByteSize, c.byteSize) << c.name;
    }
  }
  const char* const types[][2] = {
      {"position", "Vector3f"}, {"tint", "ColorRGBA"},          {"box", "AABB"},
      {"turn", "Quaternionf"},  {"target", "PPtr<$Transform>"}, {"layers", "BitField"}};
  for (const auto& entry : types) EXPECT_EQ(Node(nodes, entry[0])->m_Type, entry[1]);
  EXPECT_NE(Node(nodes, "tint")->FindChild("rgba"), nullptr);
  EXPECT_NE(Node(nodes, "target")->FindChild("m_PathID"), nullptr);
  EXPECT_NE(Node(nodes, "layers")->FindChild("m_Bits"), nullptr);
  EXPECT_EQ(log.Count("Unsupported enum type: unsupported"), 1);  // once per pass
}

TEST_F(ScriptFieldTest, ReadingRestoresEveryStoredFieldAndNothingElse) {
  MonoBehaviour* source = AddScript("StoredKinds");
  Set(*source, "target", GetMonoWrapper(&TransformOf(*source)));
  const Bytes bytes = Write(*source);
  MonoBehaviour* target = AddScript("StoredKinds");
  Call(*target, "Change");
  EXPECT_EQ(Read(bytes, *target), bytes.size());
  // A null string is stored as empty and reads back as an empty string.
  std::string expected = Text(*source, "Describe");
  expected.replace(expected.find(" null "), 6, " '' ");
  EXPECT_EQ(Text(*target, "Describe"), expected);
  EXPECT_NE(Text(*target, "Describe").find("grüße"), std::string::npos);
  EXPECT_EQ(Value<float>(*target, "get_Hidden"), 1.5f);  // private, not stored, untouched

  // Class attribute: the class's own private fields join, not those of its base class.
  MonoBehaviour* privates = AddScript("PrivateFields");
  TypeTree tree;
  GenerateTypeTree(*privates, &tree);
  EXPECT_EQ(Names(ScriptNodes(tree)), "baseValue own");
}

TEST_F(ScriptFieldTest, NestedObjectsAreMadeInEveryPassAndEndAtTheEighthLevel) {
  MonoBehaviour* behaviour = AddScript("NestedFields");
  EXPECT_FALSE(Value<MonoBoolean>(*behaviour, "get_PayloadMade"));
  TypeTree tree;
  GenerateTypeTree(*behaviour, &tree);
  EXPECT_TRUE(Value<MonoBoolean>(*behaviour, "get_PayloadMade"));  // describing fills it
  const std::vector<const TypeTree*> nodes = ScriptNodes(tree);
  // Self-typed, non-serializable and core-library classes are not stored.
  EXPECT_EQ(Names(nodes), "payload chain looped curve");
  EXPECT_EQ(Node(nodes, "payload")->m_Type, "Payload");
  EXPECT_EQ(Node(nodes, "payload")->m_MetaFlag & 0x800u, 0x800u);
  EXPECT_EQ(Node(nodes, "curve")->m_Type, "AnimationCurve");
  EXPECT_EQ(Node(nodes, "looped")->m_Children.size(), 1u);  // value; not the field of its type

  // Eight nested levels; the field leading to the ninth ends the eighth level's walk.
  int levels = 0;
  const TypeTree* level = Node(nodes, "chain");
  while (level != nullptr) {
    ++levels;
    const TypeTree* next = level->FindChild("next");
    if (next == nullptr) {
      ASSERT_EQ(level->m_Children.size(), 1u);
      EXPECT_EQ(level->m_Children.front().m_Name, "value");
    } else {
      EXPECT_NE(level->FindChild("tail"), nullptr);
    }
    level = next;
  }
  EXPECT_EQ(levels, 8);
  EXPECT_EQ(Value<int>(*behaviour, "Depth"), 8);

  // The write pass produces exactly what the tree describes, and reads back whole.
  const Bytes bytes = Write(*behaviour);
  MonoBehaviour* copy = AddScript("NestedFields");
  EXPECT_EQ(Read(bytes, *copy), bytes.size());
  EXPECT_EQ(Value<int>(*copy, "Depth"), 8);
}

TEST_F(ScriptFieldTest, ArraysAndListsMatchTheEngineVectorLayout) {
  MonoBehaviour* behaviour = AddScript("StoredArrays");
  Set(*behaviour, "pointList", nullptr);
  const Bytes bytes = Write(*behaviour);
  EXPECT_EQ(ScriptPart(bytes), Expected("StoredArrays", *behaviour));
  // The null list is an empty list now; the null nested elements are default objects.
  EXPECT_EQ(Text(*behaviour, "Describe"),
            "1,2,3 | null | 4,5,6 | 1,0,1,1,0 | a,null,ccc | 0 | 3,3 | none,none");

  TypeTree tree;
  GenerateTypeTree(*behaviour, &tree);
  const std::vector<const TypeTree*> nodes = ScriptNodes(tree);
  EXPECT_EQ(Names(nodes),
            "numbers none listed flags bytes words points pointList enums payloads targets");
  struct Case {
    const char* name;
    const char* type;
    const char* element;
    TransferMetaFlags flags;
  };
  const Case cases[] = {
      {"numbers", "vector", "int", 0x800},
      {"listed", "vector", "int", 0x800},
      {"flags", "vector", "UInt8", 0x900},
      {"bytes", "vector", "UInt8", 0x800},
      {"words", "vector", "string", 0x800},
      {"points", "vector", "Vector3f", 0x800},
      {"enums", "vector", "int", 0x800},
      {"targets", "vector", "PPtr<$Transform>", 0x800},
      {"payloads", "Payload", "Generic Mono", 0x800},
  };
  for (const Case& c : cases) {
    const TypeTree* node = Node(nodes, c.name);
    ASSERT_NE(node, nullptr) << c.name;
    EXPECT_EQ(node->m_Type, c.type) << c.name;
    EXPECT_EQ(node->m_MetaFlag & ~kAnyChildUsesAlignBytesFlag, c.flags) << c.name;
    const TypeTree* data = node->FindChild("Array.data");
    ASSERT_NE(data, nullptr) << c.name;
    EXPECT_EQ(data->m_Type, c.element) << c.name;
    EXPECT_EQ(node->FindChild("Array.size")->m_Type, "SInt32") << c.name;
  }
  EXPECT_NE(Node(nodes, "payloads")->FindChild("Array.data.label"), nullptr);
  for (const char* bytesField : {"flags", "bytes"})  // byte vectors align after their bytes
    EXPECT_TRUE(Node(nodes, bytesField)->FindChild("Array")->m_MetaFlag & kAlignBytesFlag);

  // Reading builds arrays of the stored length: the null array comes back empty, the list
  // holds exactly its stored elements, and its count is read by name.
  MonoBehaviour* copy = AddScript("StoredArrays");
  Call(*copy, "Clear");
  EXPECT_EQ(Read(bytes, *copy), bytes.size());
  EXPECT_EQ(Text(*copy, "Describe"),
            "1,2,3 | 0 | 4,5,6 | 1,0,1,1,0 | a,,ccc | 0 | 3,3 | none,none");
  EXPECT_EQ(Value<int>(*copy, "get_ListedCapacity"), 3);
}

// A read leaves every string field with exactly the stored text, whatever the field held before
// (equal, differing in one place, a prefix, longer, non-ASCII, empty or null).
TEST_F(ScriptFieldTest, StringFieldsReadTheStoredTextOverAnyPreviousValue) {
  const std::string texts[] = {"",
                               "first",
                               "firsT",
                               "firs",
                               "first!",
                               "gr\xC3\xBC\xC3\x9F"
                               "e",
                               "x y z",
                               std::string(300, 'q')};
  MonoBehaviour* source = AddScript("TwentyFields");
  MonoBehaviour* target = AddScript("TwentyFields");
  auto text = [](MonoBehaviour& behaviour) {
    MonoString* value = reinterpret_cast<MonoString*>(Get(behaviour, "s0"));
    return value != nullptr ? MonoStringToCpp(value) : std::string("(null)");
  };
  for (const std::string& stored : texts) {
    Set(*source, "s0", reinterpret_cast<MonoObject*>(MonoStringNewFromCpp(stored)));
    const Bytes bytes = Write(*source);
    for (size_t previous = 0; previous <= std::size(texts); ++previous) {
      Set(*target, "s0",
          previous < std::size(texts)
              ? reinterpret_cast<MonoObject*>(MonoStringNewFromCpp(texts[previous]))
              : nullptr);
      EXPECT_EQ(Read(bytes, *target), bytes.size());
      EXPECT_EQ(text(*target), stored) << "over " << previous;
    }
  }
}

// Arrays of many pages (read into a new, untouched allocation) come back element for element,
// over a stream of small blocks so that the copy starts and ends inside blocks and pages.
TEST_F(ScriptFieldTest, LargeArraysReadBackExactlyIntoNewArrays) {
  struct Case {
    const char* className;
    const char* field;
    int count;
    int elementSize;
  };
  // The last holds a whole 2 MB page, which the read asks to be huge.
  const Case cases[] = {{"LargeInts", "numbers", 300001, 4},
                        {"LargePoints", "points", 100003, 12},
                        {"LargeInts", "numbers", (1 << 20) + 5, 4}};
  for (const Case& c : cases) {
    MonoBehaviour* source = AddScript(c.className);
    MonoMethod* make = mono_class_get_method_from_name(source->GetClass(), "Make", 1);
    int count = c.count;
    void* arguments[] = {&count};
    mono_runtime_invoke(make, source->GetInstance(), arguments, nullptr);
    const Bytes bytes = Write(*source);
    MonoBehaviour* target = AddScript(c.className);
    count = 1;
    mono_runtime_invoke(make, target->GetInstance(), arguments, nullptr);
    MonoArray* before = reinterpret_cast<MonoArray*>(Get(*target, c.field));
    EXPECT_EQ(Read(bytes, *target), bytes.size()) << c.className;
    MonoArray* wrote = reinterpret_cast<MonoArray*>(Get(*source, c.field));
    MonoArray* read = reinterpret_cast<MonoArray*>(Get(*target, c.field));
    ASSERT_NE(read, nullptr) << c.className;
    EXPECT_NE(read, before) << c.className;
    ASSERT_EQ(mono_array_length(read), static_cast<uintptr_t>(c.count)) << c.className;
    EXPECT_EQ(std::memcmp(mono_array_addr_with_size(read, c.elementSize, 0),
                          mono_array_addr_with_size(wrote, c.elementSize, 0),
                          static_cast<size_t>(c.count) * static_cast<size_t>(c.elementSize)),
              0)
        << c.className;
  }
}

TEST_F(ScriptFieldTest, NestedArraysOfTheStoredLengthKeepTheirElements) {
  MonoBehaviour* source = AddScript("NestedArrays");
  Call(*source, "Fill");
  const Bytes bytes = Write(*source);
  MonoBehaviour* target = AddScript("NestedArrays");
  Call(*target, "Fill");
  Call(*target, "Scramble");
  EXPECT_EQ(Read(bytes, *target), bytes.size());
  EXPECT_EQ(Text(*target, "Values"), "10,20");
  EXPECT_TRUE(Value<MonoBoolean>(*target, "KeepsFirst"));  // same length: read in place
  Call(*target, "Shrink");
  EXPECT_EQ(Read(bytes, *target), bytes.size());
  EXPECT_EQ(Text(*target, "Values"), "10,20");
  EXPECT_FALSE(Value<MonoBoolean>(*target, "KeepsFirst"));  // another length: a new array
}

}  // namespace

namespace {

class RemapTable : public GenerateIDFunctor {
 public:
  SInt32 GenerateInstanceID(SInt32 oldID, TransferMetaFlags flags) override {
    seen.emplace_back(oldID, flags);
    auto found = map.find(oldID);
    return found != map.end() ? found->second : oldID;
  }
  std::map<SInt32, SInt32> map;
  std::vector<std::pair<SInt32, TransferMetaFlags>> seen;
};

class ScriptReferenceTest : public ScriptFieldTest {
 protected:
  void Link(MonoBehaviour& behaviour, Transform& transform) {
    MonoMethod* link = mono_class_get_method_from_name(behaviour.GetClass(), "Link", 1);
    void* arguments[] = {GetMonoWrapper(&transform)};
    MonoObject* exception = nullptr;
    mono_runtime_invoke(link, behaviour.GetInstance(), arguments, &exception);
    EXPECT_EQ(exception, nullptr);
  }
  static void Put(Bytes& bytes, size_t scriptOffset, SInt32 value) {
    std::memcpy(bytes.data() + kOwnFieldsSize + scriptOffset, &value, sizeof value);
  }
};

TEST_F(ScriptReferenceTest, StoredReferencesOfAnotherClassReadAsNull) {
  Korva::GameObject* other = nullptr;
  MonoBehaviour* kinds = AddScript("StoredKinds", &other);
  MonoBehaviour* source = AddScript("TypedReferences");
  Transform& transform = TransformOf(*source);
  Set(*source, "transformField", GetMonoWrapper(&transform));
  Set(*source, "objectField", GetMonoWrapper(other));
  Set(*source, "scriptField", kinds->GetInstance());
  Link(*source, transform);
  Bytes bytes = Write(*source);
  MonoBehaviour* copy = AddScript("TypedReferences");
  EXPECT_EQ(Read(bytes, *copy), bytes.size());
  EXPECT_EQ(Text(*copy, "Describe"), "TypedReferences StoredKinds script TypedReferences,null");

  // A file that names objects of other classes: a Transform for the scene-object field, a
  // behaviour of another script for the script field, a scene object in the Transform array.
  Put(bytes, 8, transform.GetInstanceID());
  Put(bytes, 16, source->GetInstanceID());
  Put(bytes, 28, other->GetInstanceID());
  EXPECT_EQ(Read(bytes, *copy), bytes.size());
  EXPECT_EQ(Text(*copy, "Describe"), "TypedReferences null null null,null");

  // Callbacks resolve wrappers with the same check, also through the cached native pointer.
  MonoObject* wrapper = GetMonoWrapper(&transform);
  EXPECT_EQ(ScriptingWrapperToObject(wrapper, Transform::kClassID), &transform);
  EXPECT_EQ(ScriptingWrapperToObject(wrapper, Korva::GameObject::kClassID), nullptr);
}

TEST_F(ScriptReferenceTest, RemapReplacesReferencesInFieldsArraysAndNullArrays) {
  MonoBehaviour* behaviour = AddScript("TypedReferences");
  Korva::GameObject* other = nullptr;
  AddScript("Receiver", &other);
  other->SetName("other");
  Transform& from = TransformOf(*behaviour);
  Transform& to = *static_cast<Transform*>(other->QueryComponentExact(Transform::kClassID));
  Set(*behaviour, "transformField", GetMonoWrapper(&from));
  Link(*behaviour, from);

  RemapTable table;
  table.map[from.GetInstanceID()] = to.GetInstanceID();
  ReferenceRemapTransfer collect(kTransferCloneObject, false);
  collect.SetGenerateIDFunctor(&table);
  behaviour->VirtualTransfer(collect);
  EXPECT_EQ(Text(*behaviour, "Describe"), "TypedReferences null null TypedReferences,null");
  EXPECT_EQ(Value<int>(*behaviour, "MissingLength"), -1);  // nothing stored without write-back
  const std::pair<SInt32, TransferMetaFlags> field(from.GetInstanceID(), 0x800);
  EXPECT_EQ(std::count(table.seen.begin(), table.seen.end(), field), 2);  // field and element

  ReferenceRemapTransfer remap(kTransferCloneObject, true);
  remap.SetGenerateIDFunctor(&table);
  behaviour->VirtualTransfer(remap);
  EXPECT_EQ(Text(*behaviour, "Describe"), "other null null other,null");
  EXPECT_EQ(Value<int>(*behaviour, "MissingLength"), 0);  // a null array becomes empty
}

TEST_F(ScriptFieldTest, DamagedCountsReadAsEmptyArrays) {
  MonoBehaviour* source = AddScript("NestedArrays");
  Call(*source, "Fill");
  const Bytes bytes = Write(*source);
  for (SInt32 count : {0x7fffffff, -5, 1 << 26}) {
    Bytes damaged = bytes;
    std::memcpy(damaged.data() + kOwnFieldsSize, &count, sizeof count);
    MonoBehaviour* target = AddScript("NestedArrays");
    LogCapture log;
    Read(damaged, *target);
    EXPECT_EQ(Text(*target, "Values"), "") << count;
    EXPECT_FALSE(log.Records().empty()) << count;  // reported as a damaged file
  }
  MonoBehaviour* arrays = AddScript("StoredArrays");
  Bytes damaged = Write(*arrays);
  const SInt32 huge = 0x40000000;
  std::memcpy(damaged.data() + kOwnFieldsSize, &huge, sizeof huge);
  LogCapture log;
  Read(damaged, *arrays);
  EXPECT_EQ(Text(*arrays, "Describe").substr(0, 2), " |");  // numbers read as empty
}

// Through blocks of 4 bytes every field wider than a word is read on its own; larger blocks let
// runs of plain fields be copied at once and strings be compared where they lie. Both must give
// the same fields for whole, damaged, cut and overlong stored bytes of seeded objects.
TEST_F(ScriptFieldTest, ReadsGiveTheSameFieldsWhateverBlocksTheStoredBytesLieIn) {
  auto fill = [](MonoBehaviour& behaviour, int seed) {
    MonoMethod* method = mono_class_get_method_from_name(behaviour.GetClass(), "Fill", 1);
    void* arguments[] = {&seed};
    MonoObject* exception = nullptr;
    mono_runtime_invoke(method, behaviour.GetInstance(), arguments, &exception);
    EXPECT_EQ(exception, nullptr);
  };
  MonoBehaviour* source = AddScript("MixedRuns");
  MonoBehaviour* oneByOne = AddScript("MixedRuns");
  MonoBehaviour* inRuns = AddScript("MixedRuns");
  std::mt19937 random(95);
  LogCapture log;
  for (int seed = 1; seed <= 30; ++seed) {
    fill(*source, seed);
    const Bytes bytes = Write(*source);
    const size_t scriptBytes = bytes.size() - kOwnFieldsSize;
    Bytes damaged = bytes;
    for (int n = 0; n < 8; ++n)
      damaged[kOwnFieldsSize + random() % scriptBytes] = static_cast<UInt8>(random());
    const Bytes cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(
                                                       kOwnFieldsSize + random() % scriptBytes));
    Bytes overlong = bytes;
    overlong.insert(overlong.end(), 12, 0x5a);
    const std::pair<const char*, const Bytes*> inputs[] = {
        {"whole", &bytes}, {"damaged", &damaged}, {"cut", &cut}, {"overlong", &overlong}};
    for (const auto& [kind, input] : inputs) {
      for (int blockSize : {8, 12, 20, 64, 256, 4096}) {
        fill(*oneByOne, seed + 1000);
        fill(*inRuns, seed + 1000);
        const size_t consumed = Read(*input, *oneByOne, kTransferCloneObject, 4);
        EXPECT_EQ(Read(*input, *inRuns, kTransferCloneObject, blockSize), consumed);
        const Bytes stored = ScriptPart(Write(*inRuns));
        ASSERT_EQ(stored, ScriptPart(Write(*oneByOne)))
            << "seed " << seed << ", " << kind << ", blocks of " << blockSize;
        if (input == &bytes) {
          EXPECT_EQ(stored, ScriptPart(bytes)) << seed;
        }
      }
    }
  }
}

TEST_F(ScriptFieldTest, ReadsOnTheLoadingThreadAttachItAndMakeNestedObjects) {
  MonoBehaviour* source = AddScript("NestedFields");
  const Bytes bytes = Write(*source);
  MonoBehaviour* target = AddScript("NestedFields");
  size_t consumed = 0;
  std::thread loader(
      [&] { consumed = Read(bytes, *target, kTransferCloneObject | kTransferLoadingThread); });
  loader.join();
  EXPECT_EQ(consumed, bytes.size());
  EXPECT_TRUE(Value<MonoBoolean>(*target, "get_PayloadMade"));
  EXPECT_EQ(Value<int>(*target, "Depth"), 8);
}

}  // namespace
