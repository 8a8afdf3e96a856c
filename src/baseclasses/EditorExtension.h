// EditorExtension: the base of scene objects, components and named assets; NamedObject: the
// base of every asset that carries a name.
#pragma once

#include <string>

#include "baseclasses/Object.h"

class EditorExtension : public Object {
  DECLARE_OBJECT_CLASS(EditorExtension, Object, 18)
 public:
  EditorExtension(MemoryLabel label, ObjectCreationMode mode) : Object(label, mode) {}

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
  }
};

class NamedObject : public EditorExtension {
  DECLARE_OBJECT_CLASS(NamedObject, EditorExtension, 130)
 public:
  NamedObject(MemoryLabel label, ObjectCreationMode mode) : EditorExtension(label, mode) {}

  const char* GetName() const override { return m_Name.c_str(); }
  // Assigns only when the text differs, so an equal name leaves the string untouched.
  void SetName(const char* name) override;
  const std::string& GetNameString() const { return m_Name; }

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    Super::Transfer(transfer);
    transfer.Transfer(m_Name, "m_Name", kHideInEditorMask);
  }

 protected:
  std::string m_Name;
};
