// The transfer visitor interface. Every serializable type describes its stored fields once:
//
//     template <class TransferFunction> void Transfer(TransferFunction& transfer);
//
// and that one function is instantiated for every pass (binary write, binary read, reference
// remap, type tree). The body visits the fields in stored order:
//
//     transfer.SetVersion(3);                      // first, where the type has a stored version
//     Super::Transfer(transfer);                   // classes: the base class's fields first
//     transfer.Transfer(m_Layer, "m_Layer");       // or TRANSFER(m_Layer)
//     transfer.Transfer(m_Name, "m_Name", kHideInEditorMask);
//     transfer.Transfer(m_IsActive, "m_IsActive");
//     transfer.Align();                            // after a run of byte-sized fields
//
// Value types (Vector3f, ColorRGBAf, ...) have the same member Transfer and a static
// GetTypeString() giving the stored type name ("Vector3f", "ColorRGBA").
//
// What a pass must provide (the passes themselves live with the serialization code):
//
//     static constexpr bool IsReading();          // the binary read pass: fields are filled
//     static constexpr bool IsWriting();          // the binary write pass: fields are read
//     static constexpr bool IsRemapPPtrTransfer(); // the reference remap pass
//     static constexpr bool IsTypeTreeTransfer();  // the type-tree pass
//     TransferOptions GetFlags() const;            // the pass options below
//     bool NeedsInstanceIDRemapping() const;       // GetFlags() & kTransferFileReferences
//     template <class T> void Transfer(T& data, const char* name, TransferMetaFlags flags = 0);
//     template <class T> void TransferWithTypeString(T& data, const char* name,
//                                                    const char* typeString,
//                                                    TransferMetaFlags flags = 0);
//     void Align();
//     void SetVersion(int version);
//     void TransferTypeless(SInt32* byteCount, const char* name, TransferMetaFlags flags = 0);
//     void TransferTypelessData(SInt32 byteCount, void* data);  // data may be null: skip
//
// A pass decides how to move a field from SerializeTraits<T>::kKind:
//   kBasic      a leaf value of SerializeTraits<T>::kByteSize bytes with the trait's type name;
//               byte-sized leaves do not align by themselves: the class calls Align();
//   kStructure  a node named by the type string, then SerializeTraits<T>::Transfer, which runs
//               the structure's own Transfer (std::pair is a structure "pair" with "first" and
//               "second"); SerializeTraits<T>::GetMetaFlags() (a value type's static
//               GetMetaFlags(), such as 0x200000 of Vector3f, else 0) is added to the node's
//               flags;
//   kString     node "string" with the array "Array" ("size" SInt32, "data" char); aligned to 4
//               after the bytes;
//   kContainer  node named by the type string ("vector", "set", "map") with the array "Array"
//               ("size" SInt32, "data" element); the element type is
//               SerializeTraits<T>::ElementType; kAlignAfterElements says a vector of
//               byte-sized values aligns to 4 after its bytes;
//   kReference  an object reference (PPtr, LazyPPtr): see below.
//
// References. A reference type R has static constexpr bool kIsTransferReference = true,
// static const char* GetTypeString() ("PPtr<" + class name + ">"),
// SInt32 GetInstanceIDForTransfer() const and void SetInstanceIDFromTransfer(SInt32 id).
//   type tree:  node GetTypeString() with children "m_FileID" and "m_PathID", both "SInt32"
//               with meta flags kHideInEditorMask;
//   read:       with kTransferFileReferences, ("m_FileID", "m_PathID") become the instance id
//               through FileIDAndPathIDToInstanceID; without, "m_FileID" is the instance id and
//               "m_PathID" is read and dropped; then SetInstanceIDFromTransfer(id);
//   write:      GetInstanceIDForTransfer(), mapped by InstanceIDToFileIDAndPathID with
//               kTransferFileReferences, else written as (id, 0);
//   remap:      push the field's meta flags when not 0, new id = the functor's
//               GenerateInstanceID(id, top of the flag stack), SetInstanceIDFromTransfer(new id)
//               when the pass writes back, pop. A container of references pushes its flags once
//               and visits each element with flags 0. Fields without references cost nothing.
//
// Objects. Object::VirtualTransfer (one overload per pass, Object.h) runs the class's Transfer
// for the object's dynamic class; the pass opens the root node "Base", with the class name
// (Object::GetClassName) as type name, around that call. Areas that see the passes register
// each class's instantiations with Object::RegisterTransferFunctions(classID,
// MakeObjectTransferFunctions<T>()); a class without its own entry uses its nearest base's
// (so the stand-ins of the stub class kit transfer their kit base's fields).
#pragma once

#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "baseclasses/BaseTypes.h"
#include "containers/dynamic_array.h"

class Object;
class BinaryWriteTransfer;
class BinaryReadTransfer;
class ReferenceRemapTransfer;
class TypeTreeTransfer;

// Meta flags: a 32-bit mask per field; a child node inherits its parent's mask. Bits without a
// name here are carried unchanged and belong to the classes that set them.
typedef UInt32 TransferMetaFlags;
enum : TransferMetaFlags {
  kNoTransferFlags = 0,
  kHideInEditorMask = 0x1,  // m_FileID and m_PathID of every reference, m_Name of named objects
  kNotEditableMask = 0x10,
  kStrongPPtrMask = 0x40,  // a strong reference: followed when references are collected
  // A field a person sets: the settings and properties the class transfers store and every
  // script field. Carried into the type tree; nothing here reads it.
  kEditableFieldMask = 0x800,
  kAlignBytesFlag = 0x4000,  // type-tree node: the stream aligns to 4 after this node's data
  kAnyChildUsesAlignBytesFlag = 0x8000,  // some descendant aligns; never inherited
  kTransferValueTypeMask = 0x200000,     // added by value types such as Vector3f to their node
  // The links between a scene object and its components (m_Component, m_GameObject).
  kComponentLinkMetaFlags = 0x10041,
};

// Pass options: a 32-bit mask given when a pass is created.
typedef UInt32 TransferOptions;
enum : TransferOptions {
  kTransferNoOptions = 0,
  // References are file references (m_FileID, m_PathID) mapped through the persistent manager;
  // without it m_FileID holds the instance id itself and m_PathID is 0.
  kTransferFileReferences = 0x1,
  kTransferSerializedFile = 0x100,  // set on every serialized file's options
  // An in-memory copy (cloning): every pass skips the scene-object and component links.
  kTransferCloneObject = 0x4000,
  // A read on the loading thread: referenced objects are looked up with the thread-safe lookup.
  kTransferLoadingThread = 0x800000,
  kTransferBuiltinResources = 0x1000000,  // the object comes from the built-in resources file
};

template <class TransferFunction>
inline bool IsCloneTransfer(const TransferFunction& transfer) {
  return (transfer.GetFlags() & kTransferCloneObject) != 0;
}

// TRANSFER(m_Field) == transfer.Transfer(m_Field, "m_Field")
#define TRANSFER(x) transfer.Transfer(x, #x)

enum class TransferKind { kStructure, kBasic, kString, kContainer, kReference };

template <class T>
concept TransferReferenceType = requires {
  requires T::kIsTransferReference;
};

// How a field of type T is moved; the primary template is a structure with its own Transfer.
template <class T, class Enable = void>
struct SerializeTraits {
  static constexpr TransferKind kKind = TransferKind::kStructure;
  static const char* GetTypeString() { return T::GetTypeString(); }
  static constexpr TransferMetaFlags GetMetaFlags() {
    if constexpr (requires { T::GetMetaFlags(); })
      return static_cast<TransferMetaFlags>(T::GetMetaFlags());
    else
      return 0;
  }
  template <class TransferFunction>
  static void Transfer(T& data, TransferFunction& transfer) {
    data.Transfer(transfer);
  }
};

#define KORVA_BASIC_SERIALIZE_TRAITS(Type, Name)                     \
  template <>                                                        \
  struct SerializeTraits<Type> {                                     \
    static constexpr TransferKind kKind = TransferKind::kBasic;      \
    static constexpr int kByteSize = static_cast<int>(sizeof(Type)); \
    static const char* GetTypeString() { return Name; }              \
  };

// The leaf types. "int" and "unsigned int" share their C++ types with "SInt32" and "UInt32";
// a field stored under those names uses TransferWithTypeString.
KORVA_BASIC_SERIALIZE_TRAITS(bool, "bool")
KORVA_BASIC_SERIALIZE_TRAITS(char, "char")
KORVA_BASIC_SERIALIZE_TRAITS(UInt8, "UInt8")
KORVA_BASIC_SERIALIZE_TRAITS(SInt16, "SInt16")
KORVA_BASIC_SERIALIZE_TRAITS(UInt16, "UInt16")
KORVA_BASIC_SERIALIZE_TRAITS(SInt32, "SInt32")
KORVA_BASIC_SERIALIZE_TRAITS(UInt32, "UInt32")
KORVA_BASIC_SERIALIZE_TRAITS(float, "float")
KORVA_BASIC_SERIALIZE_TRAITS(double, "double")
#undef KORVA_BASIC_SERIALIZE_TRAITS

template <class T>
inline constexpr bool kIsByteSizedBasicType = [] {
  if constexpr (SerializeTraits<T>::kKind == TransferKind::kBasic)
    return SerializeTraits<T>::kByteSize == 1;
  else
    return false;
}();

template <>
struct SerializeTraits<std::string> {
  static constexpr TransferKind kKind = TransferKind::kString;
  static const char* GetTypeString() { return "string"; }
};

template <TransferReferenceType T>
struct SerializeTraits<T> {
  static constexpr TransferKind kKind = TransferKind::kReference;
  static const char* GetTypeString() { return T::GetTypeString(); }
};

template <class First, class Second>
struct SerializeTraits<std::pair<First, Second>> {
  static constexpr TransferKind kKind = TransferKind::kStructure;
  static const char* GetTypeString() { return "pair"; }
  static constexpr TransferMetaFlags GetMetaFlags() { return 0; }
  template <class TransferFunction>
  static void Transfer(std::pair<First, Second>& data, TransferFunction& transfer) {
    transfer.Transfer(data.first, "first");
    transfer.Transfer(data.second, "second");
  }
};

// Containers. ElementType is what the "data" node holds; a reading pass builds each element as
// ElementType and hands it to Append (vectors may instead Resize and fill in place).
template <class Element, class Allocator>
struct SerializeTraits<std::vector<Element, Allocator>> {
  typedef std::vector<Element, Allocator> Container;
  typedef Element ElementType;
  static constexpr TransferKind kKind = TransferKind::kContainer;
  static constexpr bool kIsContiguous = true;
  static constexpr bool kAlignAfterElements = kIsByteSizedBasicType<Element>;
  static const char* GetTypeString() { return "vector"; }
  static size_t Size(const Container& c) { return c.size(); }
  static void Clear(Container& c) { c.clear(); }
  static void Resize(Container& c, size_t n) { c.resize(n); }
  static void Append(Container& c, Element&& e) { c.push_back(std::move(e)); }
};

// The engine's growable array is stored as a "vector".
template <class Element>
struct SerializeTraits<dynamic_array<Element>> {
  typedef dynamic_array<Element> Container;
  typedef Element ElementType;
  static constexpr TransferKind kKind = TransferKind::kContainer;
  static constexpr bool kIsContiguous = true;
  static constexpr bool kAlignAfterElements = kIsByteSizedBasicType<Element>;
  static const char* GetTypeString() { return "vector"; }
  static size_t Size(const Container& c) { return c.size(); }
  static void Clear(Container& c) { c.clear(); }
  static void Resize(Container& c, size_t n) { c.resize_initialized(n); }
  static void Append(Container& c, Element&& e) { c.push_back(e); }
};

// Ordered associative containers: a node named by the type string with the array "Array";
// reading inserts every element at the end, so a multimap keeps equal keys in stored order.
template <class C, class Element>
struct AssociativeSerializeTraits {
  typedef C Container;
  typedef Element ElementType;
  static constexpr TransferKind kKind = TransferKind::kContainer;
  static constexpr bool kIsContiguous = false;
  static constexpr bool kAlignAfterElements = false;
  static size_t Size(const Container& c) { return c.size(); }
  static void Clear(Container& c) { c.clear(); }
  static void Append(Container& c, ElementType&& e) { c.insert(c.end(), std::move(e)); }
};

template <class Element, class Compare, class Allocator>
struct SerializeTraits<std::set<Element, Compare, Allocator>>
    : AssociativeSerializeTraits<std::set<Element, Compare, Allocator>, Element> {
  static const char* GetTypeString() { return "set"; }
};

// Maps store "pair" elements with "first" and "second"; a multimap is stored like a map.
template <class Key, class Value, class Compare, class Allocator>
struct SerializeTraits<std::map<Key, Value, Compare, Allocator>>
    : AssociativeSerializeTraits<std::map<Key, Value, Compare, Allocator>, std::pair<Key, Value>> {
  static const char* GetTypeString() { return "map"; }
};

template <class Key, class Value, class Compare, class Allocator>
struct SerializeTraits<std::multimap<Key, Value, Compare, Allocator>>
    : AssociativeSerializeTraits<std::multimap<Key, Value, Compare, Allocator>,
                                 std::pair<Key, Value>> {
  static const char* GetTypeString() { return "map"; }
};

// The four passes of one class, reached through Object::VirtualTransfer.
struct ObjectTransferFunctions {
  void (*write)(Object& object, BinaryWriteTransfer& transfer) = nullptr;
  void (*read)(Object& object, BinaryReadTransfer& transfer) = nullptr;
  void (*remap)(Object& object, ReferenceRemapTransfer& transfer) = nullptr;
  void (*typeTree)(Object& object, TypeTreeTransfer& transfer) = nullptr;
};

template <class T, class TransferFunction>
void TransferObjectAs(Object& object, TransferFunction& transfer) {
  static_cast<T&>(object).Transfer(transfer);
}

// Instantiates T::Transfer for the four passes; call it only where the passes are complete.
template <class T>
ObjectTransferFunctions MakeObjectTransferFunctions() {
  ObjectTransferFunctions functions;
  functions.write = &TransferObjectAs<T, BinaryWriteTransfer>;
  functions.read = &TransferObjectAs<T, BinaryReadTransfer>;
  functions.remap = &TransferObjectAs<T, ReferenceRemapTransfer>;
  functions.typeTree = &TransferObjectAs<T, TypeTreeTransfer>;
  return functions;
}
