// The type-tree pass: node shapes, indices, byte sizes, alignment marks, flags and offsets.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>

#include "SerializeTestSupport.h"
#include "baseclasses/PPtr.h"
#include "math/Quaternionf.h"
#include "math/Vector3f.h"

using namespace serialize_test;

namespace {

// Runs the type-tree pass over probe classes and structs and checks the description it leaves
// behind: one node per transferred value, with type, size, flags, index and offset. A Transfer
// method's calls become child nodes in call order, and composite values nest further nodes below
// theirs. GenerateTypeTree serves whole objects, while the struct tests drive a TypeTreeTransfer
// directly. What happens deep in the tree shows further up, since alignment marks and variable
// sizes reach the ancestors.
class TypeTreeProbe : public Object {
  DECLARE_OBJECT_CLASS(TypeTreeProbe, Object, 1001)
 public:
  TypeTreeProbe(MemoryLabel label, ObjectCreationMode mode) : Object(label, mode) {}

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    // The version belongs to the node whose Transfer is running, here the root, which is expected
    // to report 3.
    transfer.SetVersion(3);
    Super::Transfer(transfer);
    transfer.Transfer(m_Flag, "m_Flag", 0x10);
    // Align acts on the child transferred just before it, so m_Flag ends up with 0x10 |
    // kAlignBytesFlag. Moving this line would mark a different node.
    transfer.Align();
    transfer.Transfer(m_Position, "m_Position", 0x800);
    TRANSFER(m_Name);
    TRANSFER(m_Values);
    TRANSFER(m_Bytes);
    TRANSFER(m_Table);
    transfer.Transfer(m_Target, "m_Target", kStrongPPtrMask);
    // The given string replaces the type name the field would get by itself: the node says "int"
    // where a plain SInt32 transfer says "SInt32". The size stays 4.
    transfer.TransferWithTypeString(m_Count, "m_Count", "int");
    // A typeless block takes two calls in this order, first its size and then its bytes. This pass
    // only describes the layout, so a size of 0 with a null data pointer is enough to get the
    // m_Blob node and its size and data children.
    SInt32 size = 0;
    transfer.TransferTypeless(&size, "m_Blob");
    transfer.TransferTypelessData(size, nullptr);
  }

  UInt8 m_Flag = 0;
  Vector3f m_Position;
  std::string m_Name;
  std::vector<float> m_Values;
  std::vector<UInt8> m_Bytes;
  std::map<SInt32, std::string> m_Table;
  PPtr<Object> m_Target;
  SInt32 m_Count = 0;
};
IMPLEMENT_OBJECT_CLASS(TypeTreeProbe, false)

class EmptyProbe : public Object {
  DECLARE_OBJECT_CLASS(EmptyProbe, Object, 1002)
 public:
  EmptyProbe(MemoryLabel label, ObjectCreationMode mode) : Object(label, mode) {}
};
IMPLEMENT_OBJECT_CLASS(EmptyProbe, false)

class TypeTreeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Object::RegisterClass();
    TypeTreeProbe::RegisterClass();
    EmptyProbe::RegisterClass();
    RegisterObjectTransferFunctions<TypeTreeProbe>();
  }
};

// One expected node, found by its dotted path below the root. A byteSize of -1 stands for a size
// that varies with the content.
struct Shape {
  const char* path;
  const char* type;
  SInt32 byteSize;
  TransferMetaFlags flags;
  SInt32 isArray;
};

TEST_F(TypeTreeTest, NodesOfEveryFieldKind) {
  TypeTreeProbe* probe = NewObject<TypeTreeProbe>();
  TypeTree tree;
  GenerateTypeTree(*probe, &tree);

  EXPECT_EQ(tree.m_Name, "Base");
  EXPECT_EQ(tree.m_Type, "TypeTreeProbe");
  EXPECT_EQ(tree.m_Version, 3);
  EXPECT_EQ(tree.m_Index, 0);
  EXPECT_EQ(tree.m_ByteSize, -1);  // arrays inside
  EXPECT_EQ(tree.m_ByteOffset, 0);
  // The root itself is not aligned; it only carries the mark passed up from aligned descendants
  // such as m_Flag.
  EXPECT_EQ(tree.m_MetaFlag, kAnyChildUsesAlignBytesFlag);

  const Shape shapes[] = {
      {"m_Flag", "UInt8", 1, 0x10 | kAlignBytesFlag, 0},
      {"m_Position", "Vector3f", 12, 0x800 | kTransferValueTypeMask, 0},
      {"m_Position.z", "float", 4, 0x800 | kTransferValueTypeMask, 0},
      {"m_Name", "string", -1, kAnyChildUsesAlignBytesFlag, 0},
      {"m_Name.Array", "Array", -1, kAlignBytesFlag, 1},
      {"m_Name.Array.size", "SInt32", 4, 0, 0},
      {"m_Name.Array.data", "char", 1, 0, 0},
      {"m_Values", "vector", -1, 0, 0},
      {"m_Values.Array.data", "float", 4, 0, 0},
      {"m_Bytes", "vector", -1, kAnyChildUsesAlignBytesFlag, 0},
      {"m_Bytes.Array", "Array", -1, kAlignBytesFlag, 1},
      // The aligning string inside marks every ancestor.
      {"m_Table", "map", -1, kAnyChildUsesAlignBytesFlag, 0},
      {"m_Table.Array.data", "pair", -1, kAnyChildUsesAlignBytesFlag, 0},
      {"m_Table.Array.data.first", "SInt32", 4, 0, 0},
      {"m_Table.Array.data.second", "string", -1, kAnyChildUsesAlignBytesFlag, 0},
      {"m_Target", "PPtr<Object>", 8, kStrongPPtrMask, 0},
      {"m_Target.m_FileID", "SInt32", 4, kStrongPPtrMask | kHideInEditorMask, 0},
      {"m_Target.m_PathID", "SInt32", 4, kStrongPPtrMask | kHideInEditorMask, 0},
      {"m_Count", "int", 4, 0, 0},
      {"m_Blob", "TypelessData", -1, kAlignBytesFlag, 1},
      {"m_Blob.data", "UInt8", 1, 0, 0},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.path);
    const TypeTree* node = tree.FindChild(shape.path);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->m_Type, shape.type);
    EXPECT_EQ(node->m_ByteSize, shape.byteSize);
    // The flags are compared as a whole, so a surplus flag fails just like a lacking one.
    EXPECT_EQ(node->m_MetaFlag, shape.flags);
    EXPECT_EQ(node->m_IsArray, shape.isArray);
  }

  // Offsets from the object's base (this host's layout), -1 for temporaries such as the
  // element node of an array and the size of a typeless block.
  const char* base = reinterpret_cast<const char*>(probe);
  // Computes the expected offset from real addresses instead of fixed numbers, so the checks hold
  // whatever the size of the Object base and the padding are.
  auto offset = [&](const void* field) {
    return static_cast<SInt32>(static_cast<const char*>(field) - base);
  };
  EXPECT_EQ(tree.FindChild("m_Flag")->m_ByteOffset, offset(&probe->m_Flag));
  // A nested field is also measured from the start of the object, not from its enclosing
  // m_Position.
  EXPECT_EQ(tree.FindChild("m_Position.y")->m_ByteOffset, offset(&probe->m_Position.y));
  EXPECT_EQ(tree.FindChild("m_Values")->m_ByteOffset, offset(&probe->m_Values));
  EXPECT_EQ(tree.FindChild("m_Values.Array")->m_ByteOffset, -1);
  EXPECT_EQ(tree.FindChild("m_Values.Array.data")->m_ByteOffset, -1);
  // A typeless block has no Array node in between: the block node is itself marked as the array
  // and holds size and data directly.
  EXPECT_EQ(tree.FindChild("m_Blob.Array"), nullptr);
  EXPECT_EQ(tree.FindChild("m_Blob.size")->m_ByteOffset, -1);
  EXPECT_EQ(tree.FindChild("m_Position")->m_DirectPtr, &probe->m_Position);
  DestroyObjectNow(probe);
}

TEST_F(TypeTreeTest, IndicesFollowCreationOrder) {
  TypeTreeProbe* probe = NewObject<TypeTreeProbe>();
  TypeTree tree;
  GenerateTypeTree(*probe, &tree);
  SInt32 next = 0;
  // Visits a parent before its children and siblings in list order, so matching a running counter
  // proves the indices are gapless and depth first: the root is 0, m_Flag 1, m_Position 2 and its
  // x 3. It is a std::function because a lambda held in an auto variable could not name itself to
  // recurse.
  std::function<void(const TypeTree&)> walk = [&](const TypeTree& node) {
    EXPECT_EQ(node.m_Index, next++) << node.m_Name;
    for (const TypeTree& child : node.m_Children) {
      // Compares addresses: each child has to point at the very node that holds it, not at an
      // equal copy.
      EXPECT_EQ(child.m_Father, &node);
      walk(child);
    }
  };
  walk(tree);
  // By now next is the number of nodes visited; the bound keeps the test from passing on a tree
  // that is almost empty.
  EXPECT_GT(next, 30);
  DestroyObjectNow(probe);
}

TEST_F(TypeTreeTest, AClassWithoutFieldsIsARootOfSizeZero) {
  EmptyProbe* probe = NewObject<EmptyProbe>();
  TypeTree tree;
  // The tree is dirtied first, because generating into a used tree has to replace its name and
  // drop its old children.
  tree.m_Name = "stale";
  tree.AddChild();
  GenerateTypeTree(*probe, &tree);
  EXPECT_EQ(tree.m_Name, "Base");
  EXPECT_EQ(tree.m_Type, "EmptyProbe");
  EXPECT_EQ(tree.m_ByteSize, 0);
  EXPECT_EQ(tree.m_Index, 0);
  EXPECT_TRUE(tree.m_Children.empty());
  DestroyObjectNow(probe);
}

// Three floats of 4 bytes give this node a fixed size of 12. The leading Align finds no child to
// mark and must not carry over to a.
struct Plain {
  float a = 0, b = 0, c = 0;
  std::string text;
  static const char* GetTypeString() { return "Plain"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    transfer.Align();  // before any child: no effect
    TRANSFER(a);
    TRANSFER(b);
    TRANSFER(c);
  }
};
// Puts a fixed-size child beside a string, so one variable member makes the whole struct -1 while
// plain keeps its 12.
struct WithString {
  Plain plain;
  std::string text;
  static const char* GetTypeString() { return "WithString"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    TRANSFER(plain);
    TRANSFER(text);
  }
};

TEST_F(TypeTreeTest, ByteSizesAddUpUntilAnArrayMakesThemVariable) {
  WithString value;
  TypeTree tree;
  // With a null base there is nothing to measure from, so nodes get offset -1 even though value is
  // a real object.
  TypeTreeTransfer transfer(tree, 0, nullptr, 0);
  transfer.Transfer(value, "Base");
  EXPECT_EQ(tree.FindChild("plain")->m_ByteSize, 12);
  EXPECT_EQ(tree.FindChild("plain")->m_MetaFlag, 0u);  // the early Align changed nothing
  EXPECT_EQ(tree.FindChild("plain.a")->m_MetaFlag, 0u);
  EXPECT_EQ(tree.FindChild("text")->m_ByteSize, -1);
  EXPECT_EQ(tree.m_ByteSize, -1);
  EXPECT_EQ(tree.FindChild("plain.a")->m_ByteOffset, -1);  // no object base given
}

// One field per leaf type, transferred in the order of the expected table. The sizes are those of
// the stored values, so padding the compiler puts between members does not count.
struct Leaves {
  bool b;
  char c;
  UInt8 u8;
  SInt16 s16;
  UInt16 u16;
  SInt32 i, s32;
  UInt32 ui, u32;
  float f;
  double d;
  static const char* GetTypeString() { return "Leaves"; }
  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    TRANSFER(b);
    TRANSFER(c);
    TRANSFER(u8);
    TRANSFER(s16);
    TRANSFER(u16);
    transfer.TransferWithTypeString(i, "i", "int");
    TRANSFER(s32);
    transfer.TransferWithTypeString(ui, "ui", "unsigned int");
    TRANSFER(u32);
    TRANSFER(f);
    TRANSFER(d);
  }
};

TEST_F(TypeTreeTest, LeafTypeSizes) {
  Leaves leaves{};
  TypeTree tree;
  TypeTreeTransfer transfer(tree, 0, nullptr, 0);
  transfer.Transfer(leaves, "Base");
  const std::pair<const char*, SInt32> expected[] = {
      {"bool", 1},   {"char", 1},         {"UInt8", 1},  {"SInt16", 2}, {"UInt16", 2}, {"int", 4},
      {"SInt32", 4}, {"unsigned int", 4}, {"UInt32", 4}, {"float", 4},  {"double", 8}};
  // Has to be an assertion that stops the test: the loop below advances node once per expected
  // entry and would run past the end of a shorter child list.
  ASSERT_EQ(tree.m_Children.size(), std::size(expected));
  auto node = tree.m_Children.begin();
  for (const auto& [type, size] : expected) {
    EXPECT_EQ(node->m_Type, type);
    EXPECT_EQ(node->m_ByteSize, size) << type;
    ++node;
  }
  // The 4 * 5 covers i, s32, ui, u32 and f; the total is 35.
  EXPECT_EQ(tree.m_ByteSize, 1 + 1 + 1 + 2 + 2 + 4 * 5 + 8);
}

TEST_F(TypeTreeTest, FindChildMatchesWholeNamesOnly) {
  TypeTreeProbe* probe = NewObject<TypeTreeProbe>();
  TypeTree tree;
  GenerateTypeTree(*probe, &tree);
  EXPECT_EQ(tree.FindChild("m_Position.x")->m_Name, "x");
  EXPECT_EQ(tree.FindChild("m_Position.w"), nullptr);  // last component names no child
  EXPECT_EQ(tree.FindChild("m_Pos.x"), nullptr);       // a prefix is not a match
  EXPECT_EQ(tree.FindChild("m_Pos"), nullptr);
  EXPECT_EQ(tree.FindChild("m_Position.x.y"), nullptr);

  // A copy is deep, with its own parents, and keeps the names, sizes, indices and flags.
  const TypeTree copy(tree);
  const TypeTree* x = copy.FindChild("m_Position.x");
  ASSERT_NE(x, nullptr);
  EXPECT_NE(x, tree.FindChild("m_Position.x"));
  EXPECT_EQ(x->m_Father, copy.FindChild("m_Position"));
  EXPECT_EQ(x->m_Index, tree.FindChild("m_Position.x")->m_Index);
  EXPECT_EQ(copy.FindChild("m_Flag")->m_MetaFlag, tree.FindChild("m_Flag")->m_MetaFlag);
  EXPECT_EQ(copy.m_Version, 3);
  DestroyObjectNow(probe);
}

}  // namespace
