#include "settings/SettingsClasses.h"

#include "baseclasses/NotificationManager.h"
#include "serialize/TransferFunctions.h"
#include "serialize/TransferNameConversions.h"
#include "settings/BuildSettings.h"
#include "settings/PlayerSettings.h"
#include "settings/QualitySettings.h"
#include "settings/TagManager.h"

namespace {

void RegisterPlayerSettings() {
  RegisterClassWithTransfer<PlayerSettings>();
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
  Replace<TagManager>(&RegisterClassWithTransfer<TagManager>);
  Replace<BuildSettings>(&RegisterClassWithTransfer<BuildSettings>);
  Replace<QualitySettings>(&RegisterClassWithTransfer<QualitySettings>);
  // A global manager of the base area, which cannot instantiate its transfer passes itself.
  Replace<NotificationManager>(&RegisterClassWithTransfer<NotificationManager>);
}
