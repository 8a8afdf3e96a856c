// The loading of an asset bundle as scripts wait for it: done once the bundle it made is set;
// it keeps the bundle as a persistent reference (its instance id), not a pointer.
#pragma once

#include "baseclasses/PPtr.h"
#include "gamecode/AsyncOperation.h"

class AssetBundleCreateOperation : public AsyncOperation {
 public:
  bool IsDone() override { return m_Done; }
  float GetProgress() override { return m_Done ? 1.0f : 0.0f; }

  // Main thread: the bundle is loaded (null: the load failed); the operation is done.
  void Complete(Object* bundle);
  // The instance id of the bundle; 0 while there is none.
  SInt32 GetAssetBundleInstanceID() const { return m_AssetBundle.GetInstanceID(); }

 private:
  PPtr<Object> m_AssetBundle;
  bool m_Done = false;
};
