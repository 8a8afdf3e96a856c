// TextAsset (class 49): text or raw data imported as a file, kept whole in one string together
// with the path it was made from. It is the base of the asset classes whose data is source text
// (shaders, script assets), which reuse its storage and its text setter.
#pragma once

#include <string>

#include "baseclasses/EditorExtension.h"

class TextAsset : public NamedObject {
  DECLARE_OBJECT_CLASS(TextAsset, NamedObject, 49)
 public:
  TextAsset(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}

  void AwakeFromLoad(int) override {}  // nothing to prepare

  // Stores the text. Unless keepBytes is set, a text the script runtime cannot take as a string
  // (it is not valid UTF-8) keeps only its bytes 0 to 126. Always true.
  virtual bool SetScriptText(const std::string& text, bool keepBytes);
  virtual bool SetScriptText(const std::string& text) { return SetScriptText(text, false); }
  // The text that identifies the asset; empty for a plain text asset.
  virtual std::string GetIdentifyingName() const { return std::string(); }

  const std::string& GetScriptText() const { return m_Script; }
  const std::string& GetPathName() const { return m_PathName; }
  void SetPathName(const std::string& path) { m_PathName = path; }

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
    transfer.Transfer(m_Script, "m_Script", kHideInEditorMask);
    transfer.Transfer(m_PathName, "m_PathName", kHideInEditorMask);
  }

 protected:
  std::string m_PathName;
  std::string m_Script;
};

// Whether the script runtime makes a managed string of the text: it reads the text up to its
// first zero byte and takes it when that is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool IsScriptStringText(const std::string& text);
