// Compile-time facts about stored types that the four passes share: whether they can hold
// references, their smallest stored size, how their arrays are moved.
#pragma once

#include <string>
#include <type_traits>
#include <utility>

#include "baseclasses/Transfer.h"
#include "containers/dynamic_array.h"

namespace transfer_detail {

// Flags a structure adds to its own type-tree node (and so to its children), such as the value
// types' 0x200000.
template <class T>
constexpr TransferMetaFlags OwnNodeMetaFlags() {
  if constexpr (requires { SerializeTraits<T>::GetMetaFlags(); })
    return SerializeTraits<T>::GetMetaFlags();
  else
    return 0;
}

template <class T>
struct IsDynamicArray : std::false_type {};
template <class Element, size_t Align>
struct IsDynamicArray<dynamic_array<Element, Align>> : std::true_type {};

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
// value by value, and structures that declare kStoredAsRawBlock because their memory layout is
// their stored layout (only floats and 32-bit integers, no padding).
template <class Container>
constexpr bool IsBlockCopyable() {
  typedef SerializeTraits<Container> Traits;
  typedef typename Traits::ElementType Element;
  if constexpr (!Traits::kIsContiguous || std::is_same_v<Element, bool>) {
    return false;
  } else {
    if constexpr (requires { requires Element::kStoredAsRawBlock; })
      return std::is_trivially_copyable_v<Element>;
    else
      return SerializeTraits<Element>::kKind == TransferKind::kBasic;
  }
}

template <class Container>
constexpr bool IsContiguousInPlace() {
  typedef SerializeTraits<Container> Traits;
  return Traits::kIsContiguous && !std::is_same_v<typename Traits::ElementType, bool>;
}

}  // namespace transfer_detail
