/*
 * Stores the bundle, or null after a failure, before reporting done.
 */
#include "gamecode/AssetBundleCreateOperation.h"

#include "baseclasses/Object.h"

void AssetBundleCreateOperation::Complete(Object* bundle) {
  m_AssetBundle = bundle;
  m_Done = true;
}
