// The signatures that prove a request comes from a genuine integration: a fixed concatenation of
// field texts with the application's secret key and the salts shared with the server, lower-cased,
// MD5-hashed and written as 32 lower-case hexadecimal digits. The salts, the secret key and the
// application id are integration settings; none of them is ever logged.
//
// Known weaknesses of the service's protocol, kept because the server checks exactly these
// recipes: the analytics signature carries no secret key (it proves the application id only),
// and the challenge, score and achievement signatures carry neither the identity nor the record,
// so one captured signature is valid for every player with the same value.
#pragma once

#include <string>

// MD5 of the UTF-8 bytes up to the first zero byte, as 32 upper-case hexadecimal digits.
std::string ZQHexHashForString(const std::string& text);
// The recipe: lower(hex(md5(lower(concatenation)))).
std::string ZQSignatureOf(const std::string& concatenation);

// "%f": six decimals and "." (the texts the signed URLs carry).
std::string ZQFormatDecimal(double value);

std::string ZQSessionSignature(const std::string& identity, const std::string& appId,
                               const std::string& secretKey);
std::string ZQGameCenterSignature(const std::string& playerId, const std::string& identity,
                                  const std::string& appId, const std::string& secretKey);
std::string ZQChallengeResultSignature(double result, const std::string& appId,
                                       const std::string& secretKey);
std::string ZQLeaderboardScoreSignature(double score, const std::string& appId,
                                        const std::string& secretKey);
std::string ZQAchievementSignature(int value, const std::string& appId,
                                   const std::string& secretKey);
std::string ZQOfferSignature(const std::string& appId, const std::string& secretKey);
std::string ZQConfigurationSignature(const std::string& appId, const std::string& secretKey);
std::string ZQAnalyticsSignature(const std::string& appId);
