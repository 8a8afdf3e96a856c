// A transfer pass for tests: it walks a Transfer function like the type-tree pass would and
// records one line per node ("m_Layer UInt32 0x0"), with nesting shown by indentation, plus
// "Align" and "Version n" lines. References are recorded with their instance id; the pass can
// also write new ids into references, as the remap pass does.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "baseclasses/Transfer.h"

class TransferRecorder {
 public:
  explicit TransferRecorder(TransferOptions options = kTransferNoOptions) : m_Options(options) {}

  static constexpr bool IsReading() { return false; }
  static constexpr bool IsWriting() { return false; }
  static constexpr bool IsRemapPPtrTransfer() { return true; }
  static constexpr bool IsTypeTreeTransfer() { return true; }
  TransferOptions GetFlags() const { return m_Options; }
  bool NeedsInstanceIDRemapping() const { return (m_Options & kTransferFileReferences) != 0; }

  // Called for every reference with its id and flags; the result is written back.
  std::function<SInt32(SInt32 id, TransferMetaFlags flags)> remap;

  template <class T>
  void Transfer(T& data, const char* name, TransferMetaFlags flags = 0) {
    TransferWithTypeString(data, name, SerializeTraits<T>::GetTypeString(), flags);
  }

  template <class T>
  void TransferWithTypeString(T& data, const char* name, const char* type,
                              TransferMetaFlags flags = 0) {
    typedef SerializeTraits<T> Traits;
    if constexpr (Traits::kKind == TransferKind::kStructure) flags |= Traits::GetMetaFlags();
    Line(std::string(name) + " " + type + " " + Hex(flags));
    ++m_Depth;
    if constexpr (Traits::kKind == TransferKind::kStructure) {
      Traits::Transfer(data, *this);
    } else if constexpr (Traits::kKind == TransferKind::kString) {
      Line("Array Array 0x0 size " + std::to_string(data.size()));
    } else if constexpr (Traits::kKind == TransferKind::kContainer) {
      Line("Array Array 0x0 size " + std::to_string(Traits::Size(data)));
      ++m_Depth;
      for (auto& element : data) {
        typedef std::remove_const_t<std::remove_reference_t<decltype(element)>> Element;
        Transfer(const_cast<Element&>(element), "data");
      }
      --m_Depth;
    } else if constexpr (Traits::kKind == TransferKind::kReference) {
      SInt32 id = data.GetInstanceIDForTransfer();
      references.push_back(id);
      Line("m_FileID SInt32 0x1");
      Line("m_PathID SInt32 0x1");
      if (remap) data.SetInstanceIDFromTransfer(remap(id, flags));
    }
    --m_Depth;
  }

  void Align() { Line("Align"); }
  void SetVersion(int version) { Line("Version " + std::to_string(version)); }
  void TransferTypeless(SInt32* byteCount, const char* name, TransferMetaFlags flags = 0) {
    Line(std::string(name) + " TypelessData " + Hex(flags) + " size " + std::to_string(*byteCount));
  }
  void TransferTypelessData(SInt32, void*) {}

  std::vector<std::string> lines;
  std::vector<SInt32> references;

 private:
  static std::string Hex(UInt32 value) {
    char text[16];
    snprintf(text, sizeof(text), "0x%x", value);
    return text;
  }
  void Line(const std::string& text) { lines.push_back(std::string(m_Depth * 2, ' ') + text); }

  TransferOptions m_Options;
  int m_Depth = 0;
};
