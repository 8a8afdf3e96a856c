/*
 * Creates server-data objects from their type number and reads typed fields out of their data
 * dictionary. Most getters pass through DataField and then a small filter that turns a missing
 * field or one of the wrong kind into an empty optional or a default. The player setters run the
 * other way: they change the dictionary, then serialise all of it into the post body. Images are
 * decoded from received data on demand, and device tokens become a post body on construction.
 */
#include "playerservices/ZQServerDataClasses.h"

#include <cstdio>

#include "playerservices/ZQJSON.h"
#include "playerservices/ZQUIDescription.h"

namespace {

// Null stands for a missing dictionary, a root of another kind or an absent key, so callers need
// only one check. The pointer refers to data owned by the object; do not keep it across a change
// to the dictionary.
const PlatformValue* DataField(const ZQAbstractServerData& data, const char* key) {
  if (!data._mainDataDictionary || !data._mainDataDictionary->IsDictionary()) return nullptr;
  return data._mainDataDictionary->Find(key);
}

// Accepts a value of whatever kind the server sent, so the caller has to check the kind before
// using it.
std::optional<PlatformValue> Stored(const ZQAbstractServerData& data, const char* key) {
  const PlatformValue* value = DataField(data, key);
  return value != nullptr ? std::optional<PlatformValue>(*value) : std::nullopt;
}

// A field of the wrong kind looks the same to the caller as a missing one.
std::optional<PlatformValue> OfKind(const ZQAbstractServerData& data, const char* key,
                                    PlatformValue::Kind kind) {
  const PlatformValue* value = DataField(data, key);
  return value != nullptr && value->GetKind() == kind ? std::optional<PlatformValue>(*value)
                                                      : std::nullopt;
}

std::optional<std::string> Text(const ZQAbstractServerData& data, const char* key) {
  const PlatformValue* value = DataField(data, key);
  return value != nullptr && value->IsString() ? std::optional<std::string>(value->StringValue())
                                               : std::nullopt;
}

std::optional<PlatformValue> NonEmptyDictionary(const ZQAbstractServerData& data, const char* key) {
  std::optional<PlatformValue> value = OfKind(data, key, PlatformValue::Kind::kDictionary);
  // An empty dictionary is reported as nothing, so callers cannot tell it from an absent field.
  if (value && value->GetEntries().empty()) return std::nullopt;
  return value;
}

}  // namespace

// The case numbers must agree with the template argument of each class, and with the 2 that
// ZQUIDescription sets itself. An unknown number gives null, which the caller has to handle.
std::shared_ptr<ZQAbstractServerData> ZQMakeServerDataOfType(int type) {
  switch (type) {
    case 1:
      return std::make_shared<ZQAnalyticData>();
    case 2:
      // The constructor adds both numbers, so this object starts with a fetch priority of 10000.
      // It has no URL yet.
      return std::make_shared<ZQUIDescription>(std::nullopt, 10000, 0);
    case 3:
      return std::make_shared<ZQImageData>();
    case 4:
      return std::make_shared<ZQDeviceToken>();
    case 5:
      return std::make_shared<ZQNullPost>();
    case 6:
      return std::make_shared<ZQLeaderboardData>();
    case 7:
      return std::make_shared<ZQGameCenterLeaderboardData>();
    case 8:
      return std::make_shared<ZQGameCenterAchievementData>();
    case 9:
      return std::make_shared<ZQPlayerData>();
    case 10:
      return std::make_shared<ZQAchievementData>();
    case 11:
      return std::make_shared<ZQAffiliateData>();
    case 12:
      return std::make_shared<ZQConfigurationData>();
    case 13:
      return std::make_shared<ZQCloudStoreSaveData>();
    case 14:
      return std::make_shared<ZQCloudStoreSummaryData>();
    case 15:
      return std::make_shared<ZQMessageListData>();
    case 16:
      return std::make_shared<ZQSocialPlayerData>();
    case 17:
      return std::make_shared<ZQSocialNeighboursData>();
    default:
      return nullptr;
  }
}

void ZQImageData::convertToImageDataIfAble() {
  if (!updatedDataAvailable()) return;
  // The previous image stays in place when decoding yields nothing. The dereference relies on
  // updatedDataAvailable having confirmed that there is received data.
  if (std::shared_ptr<Image> image = ZQDecodeImage(*_receivedData)) _image = std::move(image);
}

std::shared_ptr<Image> ZQImageData::imageDataAsUIImage() {
  // Decodes only while there is no image. Once one is held, newer received data shows up here only
  // after convertToImageDataIfAble is called directly.
  if (!_image) convertToImageDataIfAble();
  return _image;
}

// The body holds the hex characters themselves, not the bytes they denote: "<0a1b 2c3d>" becomes
// the eight characters "0a1b2c3d".
ZQDeviceToken::ZQDeviceToken(const std::string& tokenDescription) {
  std::vector<uint8_t> body;
  for (char c : tokenDescription)
    if (c != '<' && c != '>' && c != ' ') body.push_back(static_cast<uint8_t>(c));
  _postData = std::move(body);
  _doNotCacheOverride = true;
}

// Five bytes 0a 1b 2c 3d 4e give "<0a1b2c3d 4e>", and an empty token gives "<>". The constructor
// strips exactly the characters added around the digits here.
std::string ZQDeviceToken::DescriptionOfToken(const std::vector<uint8_t>& token) {
  std::string text = "<";
  for (size_t i = 0; i < token.size(); ++i) {
    if (i > 0 && i % 4 == 0) text += ' ';
    // Two hex digits and the terminator.
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02x", token[i]);
    text += digits;
  }
  return text + ">";
}

const PlatformValue* ZQPlayerData::Field(const char* key) const { return DataField(*this, key); }

std::optional<std::string> ZQPlayerData::lantrelAlias() const { return Text(*this, "lantreluser"); }

// A missing field or dictionary counts as not a guest, so an object without data answers true. The
// Facebook and Twitter checks below answer false in that case.
bool ZQPlayerData::lantrelUser() const {
  const PlatformValue* guest = Field("guestuser");
  return guest == nullptr || !guest->BoolValue();
}

bool ZQPlayerData::facebookUser() const {
  const PlatformValue* value = Field("facebookuser");
  return value != nullptr && value->BoolValue();
}

bool ZQPlayerData::twitterUser() const {
  const PlatformValue* value = Field("twitteruser");
  return value != nullptr && value->BoolValue();
}

// The -1 keeps "not known" apart from a real count of 0; it is also the answer when there is no
// data dictionary at all.
int64_t ZQPlayerData::lantrelFriends() const {
  const PlatformValue* value = Field("lantrelfriends");
  return value != nullptr ? value->IntegerValue() : -1;
}

int64_t ZQPlayerData::gameFriends() const {
  const PlatformValue* value = Field("gamefriends");
  return value != nullptr ? value->IntegerValue() : -1;
}

std::optional<PlatformValue> ZQPlayerData::gifts() const {
  return OfKind(*this, "gifts", PlatformValue::Kind::kArray);
}

std::optional<PlatformValue> ZQPlayerData::giftsLeft() const {
  return OfKind(*this, "giftsLeft", PlatformValue::Kind::kDictionary);
}

int64_t ZQPlayerData::badge() const {
  const PlatformValue* value = Field("badge");
  return value != nullptr ? value->IntegerValue() : 0;
}

// Gives the id as text whichever kind the server sent. Numbers go through the JSON writer; other
// kinds are converted by IntegerValue first.
std::optional<std::string> ZQPlayerData::lantrelplayerid() const {
  const PlatformValue* value = Field("lantrelplayerid");
  if (value == nullptr) return std::nullopt;
  if (value->GetKind() == PlatformValue::Kind::kNumber) {
    std::string text = ZQJSONWrite(*value);
    // Drops a trailing ".0", so "12345.0" becomes "12345" while "1.5" stays. The size test keeps
    // the subtraction from wrapping on short text.
    if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0)
      text.resize(text.size() - 2);
    return text;
  }
  return std::to_string(value->IntegerValue());
}

std::optional<PlatformValue> ZQPlayerData::lantrelfriendids() const {
  return OfKind(*this, "lantrelfriendids", PlatformValue::Kind::kArray);
}

std::optional<PlatformValue> ZQPlayerData::goods() const {
  return NonEmptyDictionary(*this, "goods");
}

std::optional<PlatformValue> ZQPlayerData::balances() const {
  return NonEmptyDictionary(*this, "balances");
}

// Keeps an existing dictionary with its fields, but replaces a missing root or one of another kind
// with an empty dictionary.
void ZQPlayerData::prepareForPost() {
  if (!_mainDataDictionary || !_mainDataDictionary->IsDictionary())
    _mainDataDictionary = PlatformValue::Dictionary();
}

// prepareForPost must come first, as the next step dereferences the dictionary. The body is built
// from the whole dictionary, so calling setGoods and then setBalances leaves a body with both.
// Nothing is sent here; only _postData is filled.
void ZQPlayerData::SetAndPost(const char* key, const PlatformValue& value) {
  prepareForPost();
  _mainDataDictionary->Set(key, value);
  const std::string body = ZQJSONWrite(*_mainDataDictionary);
  _postData = std::vector<uint8_t>(body.begin(), body.end());
}

void ZQPlayerData::setGoods(const PlatformValue& goods) { SetAndPost("goods", goods); }
void ZQPlayerData::setBalances(const PlatformValue& balances) { SetAndPost("balances", balances); }

// The value is stored under "saves", not "keys", and may be of any kind.
std::optional<PlatformValue> ZQCloudStoreSaveData::keys() const { return Stored(*this, "saves"); }
std::optional<PlatformValue> ZQCloudStoreSaveData::currentUserId() const {
  return Stored(*this, "currentUserId");
}
std::optional<std::string> ZQCloudStoreSaveData::currentUserFriendCode() const {
  return Text(*this, "currentUserFriendCode");
}

std::optional<PlatformValue> ZQCloudStoreSummaryData::summaryItems() const {
  return Stored(*this, "summaries");
}
// Returned as a stored value rather than a bool, so the caller can tell an absent flag from a
// false one.
std::optional<PlatformValue> ZQCloudStoreSummaryData::userIsLocked() const {
  return Stored(*this, "userIsLocked");
}
std::optional<PlatformValue> ZQCloudStoreSummaryData::currentUserId() const {
  return Stored(*this, "currentUserId");
}
std::optional<std::string> ZQCloudStoreSummaryData::currentUserFriendCode() const {
  return Text(*this, "currentUserFriendCode");
}

// Yields an empty optional unless the field is an array; an empty array is still returned as a
// value.
std::optional<PlatformValue> ZQMessageListData::messages() const {
  return OfKind(*this, "messages", PlatformValue::Kind::kArray);
}

std::optional<PlatformValue> ZQSocialPlayerData::friends() const {
  return OfKind(*this, "friends", PlatformValue::Kind::kArray);
}
// A missing rating reads as 0, the same as a real rating of 0.
int64_t ZQSocialPlayerData::socialRating() const {
  const PlatformValue* value = DataField(*this, "socialRating");
  return value != nullptr ? value->IntegerValue() : 0;
}
std::optional<std::string> ZQSocialPlayerData::userId() const { return Text(*this, "userId"); }

std::optional<PlatformValue> ZQSocialNeighboursData::neighbours() const {
  return OfKind(*this, "neighbours", PlatformValue::Kind::kArray);
}
std::optional<PlatformValue> ZQSocialNeighboursData::otherUsers() const {
  return OfKind(*this, "otherUsers", PlatformValue::Kind::kArray);
}
