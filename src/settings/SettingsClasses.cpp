#include "settings/SettingsClasses.h"

#include "serialize/TransferFunctions.h"
#include "serialize/TransferNameConversions.h"
#include "settings/BuildSettings.h"
#include "settings/PlayerSettings.h"
#include "settings/QualitySettings.h"
#include "settings/TagManager.h"

namespace {

template <class T>
void RegisterWithTransfer() {
  T::RegisterClass();
  RegisterObjectTransferFunctions<T>();
}

void RegisterPlayerSettings() {
  RegisterWithTransfer<PlayerSettings>();
  // Older stored player settings name the web screen size the other way round.
  RegisterFieldRename("PlayerSettings", "defaultWebScreenWidth", "defaultScreenWidthWeb");
  RegisterFieldRename("PlayerSettings", "defaultWebScreenHeight", "defaultScreenHeightWeb");
}

template <class T>
void Replace(Object::ClassCallback* registerClass) {
  Object::ReplaceClassCallbacks(T::kClassID, registerClass, nullptr, nullptr);
}

}  // namespace

void RegisterSettingsClasses() {
  Replace<PlayerSettings>(&RegisterPlayerSettings);
  Replace<TagManager>(&RegisterWithTransfer<TagManager>);
  Replace<BuildSettings>(&RegisterWithTransfer<BuildSettings>);
  Replace<QualitySettings>(&RegisterWithTransfer<QualitySettings>);
}
