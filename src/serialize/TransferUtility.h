// What the four passes share beyond the visitor interface: the dynamic_array container traits
// and compile-time facts about stored types (whether they can hold references, their smallest
// stored size).
#pragma once

#include <string>
#include <type_traits>
#include <utility>

#include "baseclasses/Transfer.h"
#include "math/Quaternionf.h"
#include "math/Vector3f.h"
#include "utilities/dynamic_array.h"

// A dynamic_array is stored like a vector. A reading pass may let it wrap array data inside a
// loaded resource image instead of copying it.
template <class Element, size_t Align>
struct SerializeTraits<dynamic_array<Element, Align>> {
  typedef dynamic_array<Element, Align> Container;
  typedef Element ElementType;
  static constexpr TransferKind kKind = TransferKind::kContainer;
  static constexpr bool kIsContiguous = true;
  static constexpr bool kAlignAfterElements = kIsByteSizedBasicType<Element>;
  static const char* GetTypeString() { return "vector"; }
  static size_t Size(const Container& c) { return c.size(); }
  static void Clear(Container& c) { c.clear(); }
  static void Resize(Container& c, size_t n) {
    if (!c.owns_data()) c.clear();  // never write into memory the array does not own
    c.resize_initialized(n);
  }
  static void Append(Container& c, Element&& e) { c.push_back(e); }
  static void AssignExternal(Container& c, Element* begin, Element* end) {
    c.assign_external(begin, end);
  }
};

namespace transfer_detail {

// Flags a type adds to its own type-tree node (and so to its children): the value types
// Vector3f and Quaternionf mark themselves.
template <class T>
inline constexpr TransferMetaFlags kOwnNodeMetaFlags = 0;
template <>
inline constexpr TransferMetaFlags kOwnNodeMetaFlags<Vector3f> = kTransferValueTypeMask;
template <>
inline constexpr TransferMetaFlags kOwnNodeMetaFlags<Quaternionf> = kTransferValueTypeMask;

template <class T>
struct IsPair : std::false_type {};
template <class A, class B>
struct IsPair<std::pair<A, B>> : std::true_type {};

// False only where a type certainly holds no object reference; structures are visited.
template <class T>
constexpr bool MayHoldReferences() {
  constexpr TransferKind kind = SerializeTraits<T>::kKind;
  if constexpr (kind == TransferKind::kBasic || kind == TransferKind::kString) {
    return false;
  } else if constexpr (kind == TransferKind::kReference) {
    return true;
  } else if constexpr (kind == TransferKind::kContainer) {
    return MayHoldReferences<typename SerializeTraits<T>::ElementType>();
  } else if constexpr (IsPair<T>::value) {
    return MayHoldReferences<typename T::first_type>() ||
           MayHoldReferences<typename T::second_type>();
  } else {
    return true;
  }
}

// The fewest bytes one stored element takes, for checking a count against what is left.
template <class T>
constexpr size_t MinimumStoredSize() {
  constexpr TransferKind kind = SerializeTraits<T>::kKind;
  if constexpr (kind == TransferKind::kBasic) {
    return static_cast<size_t>(SerializeTraits<T>::kByteSize);
  } else if constexpr (kind == TransferKind::kString || kind == TransferKind::kContainer) {
    return 4;
  } else if constexpr (kind == TransferKind::kReference) {
    return 8;
  } else if constexpr (IsPair<T>::value) {
    return MinimumStoredSize<typename T::first_type>() +
           MinimumStoredSize<typename T::second_type>();
  } else {
    return 1;
  }
}

// Element arrays moved as one block: plain leaf values other than bool, which is normalised
// value by value.
template <class Container>
constexpr bool IsBlockCopyable() {
  typedef SerializeTraits<Container> Traits;
  typedef typename Traits::ElementType Element;
  if constexpr (!Traits::kIsContiguous || std::is_same_v<Element, bool>) {
    return false;
  } else {
    return SerializeTraits<Element>::kKind == TransferKind::kBasic;
  }
}

template <class Container>
constexpr bool IsContiguousInPlace() {
  typedef SerializeTraits<Container> Traits;
  return Traits::kIsContiguous && !std::is_same_v<typename Traits::ElementType, bool>;
}

template <class Traits>
concept HasAssignExternal = requires(typename Traits::Container& c,
                                     typename Traits::ElementType* p) {
  Traits::AssignExternal(c, p, p);
};

}  // namespace transfer_detail
