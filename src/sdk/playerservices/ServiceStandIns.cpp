/*
 * Records each call before asking whether the system's composer can post, so the recorder sees
 * refused checks too.
 */
#include "playerservices/ServiceStandIns.h"

#include "playerservices/SdkRuntime.h"
#include "playerservices/ZQAbstractServerData.h"
#include "playerservices/ZQDataStore.h"
#include "plugins/SocialService.h"

bool ZQTwitterServiceManager::canSendTweet() {
  ZQRecordCall("ZQTwitterServiceManager.canSendTweet");
  return socialservice::SystemComposerCanPost();
}
