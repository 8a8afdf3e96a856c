// AssetBundle (class 142): what a bundle file holds. Assets by name (several may share a name),
// the objects each asset needs loaded with it (a range of the preload table), the main asset,
// and the script and class versions the bundle was built against. Read from its file like any
// object; scripts may not destroy it with the ordinary destroy call.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "baseclasses/EditorExtension.h"
#include "baseclasses/PPtr.h"

class AssetBundle : public NamedObject {
  DECLARE_OBJECT_CLASS(AssetBundle, NamedObject, 142)
 public:
  // One asset: its entries of the preload table [preloadIndex, preloadIndex + preloadSize).
  struct AssetInfo {
    SInt32 preloadIndex = 0;
    SInt32 preloadSize = 0;
    PPtr<Object> asset;
    static const char* GetTypeString() { return "AssetInfo"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) {
      TRANSFER(preloadIndex);
      TRANSFER(preloadSize);
      TRANSFER(asset);
    }
  };
  struct AssetBundleScriptInfo {
    std::string className;
    std::string nameSpace;
    std::string assemblyName;
    UInt32 hash = 0;
    static const char* GetTypeString() { return "AssetBundleScriptInfo"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) {
      TRANSFER(className);
      TRANSFER(nameSpace);
      TRANSFER(assemblyName);
      TRANSFER(hash);
    }
  };
  // A class id and the version of the class the bundle was built with.
  struct ClassInfoPair {
    SInt32 first = 0;
    UInt32 second = 0;
    static const char* GetTypeString() { return "pair"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) {
      transfer.TransferWithTypeString(first, "first", "int");
      transfer.Transfer(second, "second");
    }
  };
  typedef std::multimap<std::string, AssetInfo> AssetMap;  // names compare byte by byte

  // Hide flags exactly 4: a bundle is never unloaded as unused.
  AssetBundle(MemoryLabel label, ObjectCreationMode mode);

  bool ShouldIgnoreInReferenceScan() const override { return true; }

  std::vector<PPtr<Object>> m_PreloadTable;
  AssetMap m_Container;
  AssetInfo m_MainAsset;
  std::vector<AssetBundleScriptInfo> m_ScriptCompatibility;
  std::vector<ClassInfoPair> m_ClassCompatibility;

  template <class TransferFunction>
  void Transfer(TransferFunction& transfer) {
    transfer.SetVersion(2);
    Super::Transfer(transfer);
    TRANSFER(m_PreloadTable);
    TRANSFER(m_Container);
    TRANSFER(m_MainAsset);
    TRANSFER(m_ScriptCompatibility);
    TRANSFER(m_ClassCompatibility);
  }
};
