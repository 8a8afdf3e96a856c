/*
 * Records a layout by running an object's own transfer code against a pass that opens a node for
 * each visited field. m_ActiveFather is the cursor: BeginTransfer moves it down to the new node
 * and EndTransfer moves it back up after adding the finished size to the father, so the two calls
 * must pair. Alignment marks are set on the last closed child and passed upwards as nodes close.
 */
#include "serialize/TypeTreeTransfer.h"

#include "baseclasses/Object.h"

TypeTreeTransfer::TypeTreeTransfer(TypeTree& root, TransferOptions options, void* objectBase,
                                   int objectSize)
    : m_Root(root),
      m_Options(options),
      m_ObjectBase(static_cast<char*>(objectBase)),
      m_ObjectSize(objectSize) {}

void TypeTreeTransfer::BeginTransfer(const char* name, const char* typeName, void* data,
                                     TransferMetaFlags flags) {
  TypeTree* node;
  if (m_ActiveFather != nullptr) {
    node = &m_ActiveFather->AddChild();
    // A child inherits its father's flags except the mark for aligned children, which describes
    // what lies below a node and would be wrong on a leaf.
    node->m_MetaFlag = (flags | m_ActiveFather->m_MetaFlag) & ~kAnyChildUsesAlignBytesFlag;
  } else {
    node = &m_Root;
    node->m_Father = nullptr;
    node->m_MetaFlag = flags;
  }
  node->m_Type = typeName;
  node->m_Name = name;
  node->m_ByteSize = 0;
  node->m_Index = m_NextIndex++;
  m_ActiveFather = node;
  if (m_ObjectBase != nullptr && data != nullptr) {
    const ptrdiff_t offset = static_cast<char*>(data) - m_ObjectBase;
    // Temporaries such as an array's size or sample element lie outside the object and keep the
    // offset -1.
    if (offset >= 0 && offset < m_ObjectSize) node->m_ByteOffset = static_cast<SInt32>(offset);
  }
  node->m_DirectPtr = data;
}

void TypeTreeTransfer::EndTransfer() {
  TypeTree* closed = m_ActiveFather;
  if (closed == nullptr) return;
  TypeTree* father = closed->m_Father;
  m_ActiveFather = father;
  if (father == nullptr) return;
  // -1 has to stick: children of 4 and 8 bytes give 12, but adding -1 to 4 would give a plausible
  // 3.
  if (closed->m_ByteSize == -1 || father->m_ByteSize == -1)
    father->m_ByteSize = -1;
  else
    father->m_ByteSize += closed->m_ByteSize;
  if (closed->m_MetaFlag & kAnyChildUsesAlignBytesFlag)
    father->m_MetaFlag |= kAnyChildUsesAlignBytesFlag;
}

void TypeTreeTransfer::BeginArrayTransfer(const char* name, const char* typeName, SInt32& size,
                                          TransferMetaFlags flags) {
  BeginTransfer(name, typeName, nullptr, flags);
  m_ActiveFather->m_IsArray = 1;
  Transfer(size, "size");
}

void TypeTreeTransfer::EndArrayTransfer() {
  // Until here the node holds the sum for the count and one element, for example 4 + 4 = 8. It
  // must become -1 before EndTransfer, which hands the size to the father.
  if (m_ActiveFather != nullptr) m_ActiveFather->m_ByteSize = -1;
  EndTransfer();
}

void TypeTreeTransfer::SetVersion(int version) {
  if (m_ActiveFather != nullptr) m_ActiveFather->m_Version = version;
}

void TypeTreeTransfer::Align() {
  if (m_ActiveFather == nullptr || m_ActiveFather->m_Children.empty()) return;
  m_ActiveFather->m_Children.back().m_MetaFlag |= kAlignBytesFlag;
  m_ActiveFather->m_MetaFlag |= kAnyChildUsesAlignBytesFlag;
}

void TypeTreeTransfer::TransferTypeless(SInt32* byteCount, const char* name,
                                        TransferMetaFlags flags) {
  BeginArrayTransfer(name, "TypelessData", *byteCount, flags);
  UInt8 element = 0;
  Transfer(element, "data");
  EndArrayTransfer();
  // The array node is closed by now, so the mark lands on the array as a whole and not on its
  // "data" child.
  Align();
}

void GenerateTypeTree(Object& object, TypeTree* tree, TransferOptions options) {
  tree->Reset();
  const Object::ClassInfo* info = Object::GetClassInfo(object.GetClassIDVirtual());
  // Without class info the size is 0, no offset passes the range test and all nodes keep -1.
  TypeTreeTransfer transfer(*tree, options, &object, info ? info->size : 0);
  const std::string& className = Object::ClassIDToString(object.GetClassIDVirtual());
  // The root must be open before the fields are visited; with no active node, every top-level
  // field would overwrite the root.
  transfer.BeginTransfer("Base", className.c_str(), &object, 0);
  object.VirtualTransfer(transfer);
  transfer.EndTransfer();
}
