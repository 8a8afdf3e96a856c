/*
 * Builds, copies and searches a layout tree in which each node owns its children by value and
 * every child points back at its father. Copy construction and assignment both go through
 * CopyFrom, which appends to the child list, so that list has to be empty when it is called.
 */
#include "serialize/TypeTree.h"

#include <cstring>

TypeTree::TypeTree() : m_Children(StlAllocator<TypeTree>(kMemTypeTree)) {}

TypeTree::TypeTree(const TypeTree& other) : m_Children(StlAllocator<TypeTree>(kMemTypeTree)) {
  CopyFrom(other);
}

// The target keeps its own m_Father, m_ByteOffset and m_DirectPtr, so a node assigned to inside a
// tree stays attached there.
TypeTree& TypeTree::operator=(const TypeTree& other) {
  if (this != &other) {
    // other may be a descendant of this node: copy it out before the children go.
    TypeTree copy(other);
    m_Children.clear();
    CopyFrom(copy);
  }
  return *this;
}

void TypeTree::CopyFrom(const TypeTree& other) {
  m_Type = other.m_Type;
  m_Name = other.m_Name;
  m_ByteSize = other.m_ByteSize;
  m_Index = other.m_Index;
  m_IsArray = other.m_IsArray;
  m_Version = other.m_Version;
  m_MetaFlag = other.m_MetaFlag;
  for (const TypeTree& child : other.m_Children) {
    m_Children.emplace_back(child);
    m_Children.back().m_Father = this;
  }
}

void TypeTree::Reset() {
  m_Type.clear();
  m_Name.clear();
  m_ByteSize = -1;
  m_Index = -1;
  m_IsArray = 0;
  m_Version = 1;
  m_MetaFlag = 0;
  m_ByteOffset = -1;
  m_DirectPtr = nullptr;
  m_Children.clear();
  m_Father = nullptr;
}

TypeTree& TypeTree::AddChild() {
  m_Children.emplace_back();
  TypeTree& child = m_Children.back();
  child.m_Father = this;
  return child;
}

// For "m_Component.Array" the first round compares 11 characters and the second 5. The first child
// with a matching name is followed without backtracking, and an empty path looks for a child with
// an empty name.
const TypeTree* TypeTree::FindChild(const char* path) const {
  const TypeTree* node = this;
  const char* component = path;
  for (;;) {
    const char* dot = std::strchr(component, '.');
    const size_t length = dot ? static_cast<size_t>(dot - component) : std::strlen(component);
    const TypeTree* match = nullptr;
    for (const TypeTree& child : node->m_Children) {
      if (child.m_Name.size() == length &&
          std::memcmp(child.m_Name.data(), component, length) == 0) {
        match = &child;
        break;
      }
    }
    if (match == nullptr) return nullptr;
    node = match;
    if (dot == nullptr) return node;
    component = dot + 1;
  }
}
