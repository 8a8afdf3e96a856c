// The session core's challenges: the start link a page opens and the start URL it leads to.
#include "playerservices/IntegrationSettings.h"
#include "playerservices/ZQDataStore.h"
#include "playerservices/ZQPrivateSession.h"

// The ID is appended as it stands: "42" gives a page URL ending in
// "challenge_start?challengeID=42".
std::optional<URL> ZQPrivateSession::startChallengeURLForChallengeId(
    const std::string& challengeId) {
  return URL::Parse(GetIntegrationSettings().pageBaseUrl +
                    "challenge_start?challengeID=" + challengeId);
}

// Both parameters must be present as strings; otherwise nothing is stored and no URL comes back.
// The challenge and its configuration are written to the store's file before the URL is returned,
// so they are on record when the page opens.
std::optional<URL> ZQPrivateSession::notifyStartChallengeWithUrlString(const std::string& link) {
  const std::optional<PlatformValue> params = paramDictionaryFromUrlString(link);
  if (!params) return std::nullopt;
  const PlatformValue* challenge = params->Find("challengeID");
  const PlatformValue* config = params->Find("gameConfigID");
  if (challenge == nullptr || config == nullptr || !challenge->IsString() || !config->IsString())
    return std::nullopt;
  ZQDataStore& store = ZQDataStore::sharedInstance();
  store.setObject("challengeid", *challenge);
  store.setObject("challengeconfig", *config);
  store.writeToFile();
  return startChallengeURLForChallengeId(challenge->StringValue());
}
