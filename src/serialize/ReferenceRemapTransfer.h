// The reference-remap pass: visits only object references and lets a GenerateIDFunctor replace
// each referenced instance id, with the meta flags of the enclosing fields. Fields that cannot
// hold references are not visited at all.
#pragma once

#include <vector>

#include "baseclasses/Transfer.h"
#include "containers/dynamic_array.h"
#include "serialize/GenerateIDFunctor.h"
#include "serialize/TransferUtility.h"

// Transfer picks a branch from the type's traits: a structure passes this object to its own
// traits, which can call back into Transfer for its fields, a container is walked element by
// element, and a reference ends the descent at the functor.
class ReferenceRemapTransfer {
 public:
  // writeBack: whether the functor's answers are stored into the visited references.
  ReferenceRemapTransfer(TransferOptions options, bool writeBack);

  static constexpr bool IsReading() { return false; }
  static constexpr bool IsWriting() { return false; }
  static constexpr bool IsRemapPPtrTransfer() { return true; }
  static constexpr bool IsTypeTreeTransfer() { return false; }
  TransferOptions GetFlags() const { return m_Options; }
  bool NeedsInstanceIDRemapping() const { return (m_Options & kTransferFileReferences) != 0; }

  void SetGenerateIDFunctor(GenerateIDFunctor* functor) { m_Functor = functor; }
  GenerateIDFunctor* GetGenerateIDFunctor() const { return m_Functor; }
  bool IsWritingBack() const { return m_WriteBack; }

  // Pushes (top OR flags); popping restores the previous top.
  void PushMetaFlag(TransferMetaFlags flags) {
    // Flags accumulate with nesting: pushing 1 and then 4 gives a top of 5, and one pop brings
    // back 1.
    m_MetaFlags.push_back(m_CachedMetaFlags | flags);
    m_CachedMetaFlags = m_MetaFlags.back();
  }
  void PopMetaFlag() {
    // Each pop must match an earlier push; removing the base entry as well would leave back()
    // reading an empty array.
    m_MetaFlags.pop_back();
    m_CachedMetaFlags = m_MetaFlags.back();
  }
  TransferMetaFlags GetMetaFlags() const { return m_CachedMetaFlags; }
  size_t GetMetaFlagDepth() const { return m_MetaFlags.size(); }

  template <class T>
  void Transfer(T& data, const char* name, TransferMetaFlags flags = 0);
  template <class T>
  void TransferWithTypeString(T& data, const char* name, const char*, TransferMetaFlags flags = 0) {
    Transfer(data, name, flags);
  }
  // The pass handles no bytes, so alignment, version and raw data calls do nothing here.
  void Align() {}
  void SetVersion(int) {}
  void TransferTypeless(SInt32*, const char*, TransferMetaFlags = 0) {}
  void TransferTypelessData(SInt32, void*) {}

 private:
  template <class T>
  void TransferContainer(T& data);

  GenerateIDFunctor* m_Functor = nullptr;
  dynamic_array<UInt32> m_MetaFlags;
  // Copy of the stack's top, starting at 0 like the base entry; push and pop must update both
  // together.
  TransferMetaFlags m_CachedMetaFlags = 0;
  TransferOptions m_Options;
  bool m_WriteBack;
};

template <class T>
void ReferenceRemapTransfer::Transfer(T& data, const char*, TransferMetaFlags flags) {
  // The branch not taken is never instantiated, so a type without references needs no kKind here.
  if constexpr (!transfer_detail::MayHoldReferences<T>()) {
    return;
  } else {
    constexpr TransferKind kind = SerializeTraits<T>::kKind;
    // Zero flags would not change the top, so the push is skipped; the pop below tests the same
    // value to stay balanced.
    if (flags != 0) PushMetaFlag(flags);
    if constexpr (kind == TransferKind::kReference) {
      if (m_Functor != nullptr) {
        // The functor runs even when nothing is written back, so it still sees the id and the
        // merged flags of each reference reached; the answer is then dropped.
        const SInt32 newID =
            m_Functor->GenerateInstanceID(data.GetInstanceIDForTransfer(), m_CachedMetaFlags);
        if (m_WriteBack) data.SetInstanceIDFromTransfer(newID);
      }
    } else if constexpr (kind == TransferKind::kStructure) {
      SerializeTraits<T>::Transfer(data, *this);
    } else if constexpr (kind == TransferKind::kContainer) {
      TransferContainer(data);
    }
    if (flags != 0) PopMetaFlag();
  }
}

template <class T>
void ReferenceRemapTransfer::TransferContainer(T& data) {
  typedef SerializeTraits<T> Traits;
  typedef typename Traits::ElementType Element;
  if constexpr (transfer_detail::IsContiguousInPlace<T>()) {
    for (Element& element : data) Transfer(element, "data");
  } else {
    // Keys are const in place: visit copies and, when writing back, rebuild the container.
    std::vector<Element> elements;
    elements.reserve(Traits::Size(data));
    for (const auto& element : data) elements.emplace_back(element);
    for (Element& element : elements) Transfer(element, "data");
    // Without write-back the visited copies are discarded and the container stays as it was.
    // Otherwise it is emptied first, so that the old elements do not remain beside the remapped
    // ones.
    if (m_WriteBack) {
      Traits::Clear(data);
      for (Element& element : elements) Traits::Append(data, std::move(element));
    }
  }
}
