/*
 * Builds the signature texts sent with service requests. Most signature functions put their
 * request's own values in front of the application id, secret key and first two salts, then hand
 * the joined text to ZQSignatureOf, which lower-cases, hashes and lower-cases again. The settings
 * are asked for on each call and no state is kept here. The order of the joined parts decides the
 * hash, so reordering them changes every signature built from them.
 */
#include "playerservices/ZQRequestSignatures.h"

#include <openssl/evp.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "playerservices/IntegrationSettings.h"

namespace {

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// UTF-8 bytes give where char is signed.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The part every signature but the analytics one ends with.
std::string KeyAndSalts(const std::string& appId, const std::string& secretKey) {
  const IntegrationSettings& settings = GetIntegrationSettings();
  return appId + secretKey + settings.salt1 + settings.salt2;
}

}  // namespace

std::string ZQHexHashForString(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // The length stops at the first zero byte but never passes text.size(), so the five bytes
  // "ab\0cd" hash as "ab". Empty text still yields 32 digits.
  EVP_Digest(text.data(), strnlen(text.data(), text.size()), digest, &length, EVP_md5(), nullptr);
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned int i = 0; i < length; ++i) {
    // High half first: the byte 0x3A is written as "3A".
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 15];
  }
  return out;
}

std::string ZQSignatureOf(const std::string& concatenation) {
  return Lower(ZQHexHashForString(Lower(concatenation)));
}

std::string ZQFormatDecimal(double value) {
  // The longest finite value needs 318 bytes: sign, 309 digits, point, six decimals and the
  // terminator.
  char text[512];
  std::snprintf(text, sizeof text, "%f", value);
  return text;
}

std::string ZQSessionSignature(const std::string& identity, const std::string& appId,
                               const std::string& secretKey) {
  return ZQSignatureOf(identity + KeyAndSalts(appId, secretKey));
}

std::string ZQGameCenterSignature(const std::string& playerId, const std::string& identity,
                                  const std::string& appId, const std::string& secretKey) {
  return ZQSignatureOf(playerId + identity + KeyAndSalts(appId, secretKey));
}

std::string ZQChallengeResultSignature(double result, const std::string& appId,
                                       const std::string& secretKey) {
  // A result of 1.5 is signed as "1.500000", so the request has to carry that same text.
  return ZQSignatureOf(ZQFormatDecimal(result) + KeyAndSalts(appId, secretKey));
}

std::string ZQLeaderboardScoreSignature(double score, const std::string& appId,
                                        const std::string& secretKey) {
  return ZQSignatureOf(ZQFormatDecimal(score) + KeyAndSalts(appId, secretKey));
}

std::string ZQAchievementSignature(int value, const std::string& appId,
                                   const std::string& secretKey) {
  // Whole numbers are signed without decimals: 5 gives "5", not "5.000000".
  return ZQSignatureOf(std::to_string(value) + KeyAndSalts(appId, secretKey));
}

std::string ZQOfferSignature(const std::string& appId, const std::string& secretKey) {
  return ZQSignatureOf("1" + KeyAndSalts(appId, secretKey));
}

std::string ZQConfigurationSignature(const std::string& appId, const std::string& secretKey) {
  return ZQSignatureOf(KeyAndSalts(appId, secretKey));
}

std::string ZQAnalyticsSignature(const std::string& appId) {
  const IntegrationSettings& settings = GetIntegrationSettings();
  // Uses the third and fourth salts, so KeyAndSalts does not fit here.
  return ZQSignatureOf(appId + settings.salt3 + settings.salt4);
}
