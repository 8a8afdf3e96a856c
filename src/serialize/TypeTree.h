// The recorded layout of a class: one node per field, with type and field names, byte size,
// creation index, meta flags and the field's byte offset inside the object.
#pragma once

#include <list>
#include <string>

#include "baseclasses/BaseTypes.h"
#include "baseclasses/Transfer.h"
#include "core/STLAllocator.h"

class TypeTree {
 public:
  typedef std::list<TypeTree, StlAllocator<TypeTree>> TypeTreeList;

  TypeTree();
  // Copies names, byte size, index, meta flags, is-array and version, and deep-copies the
  // children (each copy's parent is the new node). The parent and direct pointer are not copied.
  TypeTree(const TypeTree& other);
  TypeTree& operator=(const TypeTree& other);

  // Back to a default node without children.
  void Reset();
  // The descendant reached by a dotted path of field names ("m_Component.Array"), or null.
  const TypeTree* FindChild(const char* path) const;
  TypeTree* FindChild(const char* path) {
    return const_cast<TypeTree*>(static_cast<const TypeTree*>(this)->FindChild(path));
  }
  // Appends a default child and returns it.
  TypeTree& AddChild();

  std::string m_Type;
  std::string m_Name;
  SInt32 m_ByteSize = -1;  // -1: variable (some array inside)
  SInt32 m_Index = -1;     // creation order over the whole tree
  SInt32 m_IsArray = 0;
  SInt32 m_Version = 1;
  TransferMetaFlags m_MetaFlag = 0;
  SInt32 m_ByteOffset = -1;  // from the start of the object; -1 for data outside it
  void* m_DirectPtr = nullptr;
  TypeTreeList m_Children;
  TypeTree* m_Father = nullptr;

 private:
  void CopyFrom(const TypeTree& other);
};
