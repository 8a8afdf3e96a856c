// The type-tree pass: records a class's stored layout as a TypeTree, one node per visited
// field, with byte sizes, alignment marks and byte offsets inside the object.
#pragma once

#include <string>

#include "baseclasses/Transfer.h"
#include "serialize/TransferUtility.h"
#include "serialize/TypeTree.h"

class TypeTreeTransfer {
 public:
  // objectBase and objectSize (either may be 0) give the byte offsets of fields inside it.
  TypeTreeTransfer(TypeTree& root, TransferOptions options, void* objectBase, int objectSize);

  static constexpr bool IsReading() { return false; }
  static constexpr bool IsWriting() { return false; }
  static constexpr bool IsRemapPPtrTransfer() { return false; }
  static constexpr bool IsTypeTreeTransfer() { return true; }
  TransferOptions GetFlags() const { return m_Options; }
  bool NeedsInstanceIDRemapping() const { return (m_Options & kTransferFileReferences) != 0; }

  // Opens a child of the active node (the root when there is none) and makes it active.
  void BeginTransfer(const char* name, const char* typeName, void* data, TransferMetaFlags flags);
  void EndTransfer();
  // An array node with its "size" child; the array's byte size becomes -1 when it closes.
  void BeginArrayTransfer(const char* name, const char* typeName, SInt32& size,
                          TransferMetaFlags flags);
  void EndArrayTransfer();
  void SetVersion(int version);
  void Align();
  TypeTree* GetActiveNode() const { return m_ActiveFather; }

  template <class T>
  void Transfer(T& data, const char* name, TransferMetaFlags flags = 0) {
    TransferWithTypeString(data, name, SerializeTraits<T>::GetTypeString(), flags);
  }
  template <class T>
  void TransferWithTypeString(T& data, const char* name, const char* typeString,
                              TransferMetaFlags flags = 0);

  void TransferTypeless(SInt32* byteCount, const char* name, TransferMetaFlags flags = 0);
  void TransferTypelessData(SInt32, void*) {}

 private:
  template <class T>
  void TransferContainer(T& data);

  TypeTree& m_Root;
  TypeTree* m_ActiveFather = nullptr;
  TransferOptions m_Options;
  char* m_ObjectBase;
  int m_ObjectSize;
  SInt32 m_NextIndex = 0;
};

template <class T>
void TypeTreeTransfer::TransferWithTypeString(T& data, const char* name, const char* typeString,
                                              TransferMetaFlags flags) {
  constexpr TransferKind kind = SerializeTraits<T>::kKind;
  BeginTransfer(name, typeString, &data, flags);
  if constexpr (kind == TransferKind::kBasic) {
    m_ActiveFather->m_ByteSize = SerializeTraits<T>::kByteSize;
  } else if constexpr (kind == TransferKind::kStructure) {
    m_ActiveFather->m_MetaFlag |= transfer_detail::OwnNodeMetaFlags<T>();
    SerializeTraits<T>::Transfer(data, *this);
  } else if constexpr (kind == TransferKind::kString) {
    SInt32 size = 0;
    BeginArrayTransfer("Array", "Array", size, 0);
    char element = 0;
    Transfer(element, "data");
    EndArrayTransfer();
    Align();
  } else if constexpr (kind == TransferKind::kContainer) {
    TransferContainer(data);
  } else if constexpr (kind == TransferKind::kReference) {
    SInt32 fileID = 0;
    SInt32 pathID = 0;
    Transfer(fileID, "m_FileID", kHideInEditorMask);
    Transfer(pathID, "m_PathID", kHideInEditorMask);
  }
  EndTransfer();
}

template <class T>
void TypeTreeTransfer::TransferContainer(T& data) {
  typedef SerializeTraits<T> Traits;
  SInt32 size = static_cast<SInt32>(Traits::Size(data));
  BeginArrayTransfer("Array", "Array", size, 0);
  typename Traits::ElementType element{};
  Transfer(element, "data");
  EndArrayTransfer();
  if constexpr (Traits::kAlignAfterElements) Align();
}

// Fills tree with the layout of object: the root "Base" of the class's name, then its fields.
void GenerateTypeTree(Object& object, TypeTree* tree, TransferOptions options = 0);
