// The server-data classes by type (the envelope's "meta"."type"): each sets its type number and
// URL on top of the base initialiser and reads its fields from the data dictionary. The classes
// of the analytics records, leaderboards, Game Center posts and game configuration have their
// type here and their behaviour with the parts that send them.
#pragma once

#include <optional>
#include <string>

#include "playerservices/ZQAbstractServerData.h"

// A server-data class of a fixed type made from a URL (initWithUrl:).
template <int kType>
class ZQTypedServerData : public ZQAbstractServerData {
 public:
  static constexpr int kDataType = kType;
  explicit ZQTypedServerData(std::optional<URL> url = std::nullopt) {
    _dataType = kType;
    _url = std::move(url);
  }
};

class ZQPrivateSession;

// An analytics record: the session's state and the waiting usage data (ZQPrivateSessionAnalytics).
class ZQAnalyticData : public ZQTypedServerData<1> {
 public:
  ZQAnalyticData() { _mainDataDictionary = PlatformValue::Dictionary(); }
  void populateWithCurrentData(ZQPrivateSession& session);
};

class ZQImageData : public ZQTypedServerData<3> {
 public:
  using ZQTypedServerData::ZQTypedServerData;  // initWithURL:
  void convertToImageDataIfAble();
  std::shared_ptr<Image> imageDataAsUIImage();
};

class ZQDeviceToken : public ZQTypedServerData<4> {
 public:
  ZQDeviceToken() = default;
  // initWithDeviceToken: the token's description ("<0a1b 2c3d>") without "<", ">" and blanks is
  // the body; never cached. The caller sets the URL.
  explicit ZQDeviceToken(const std::string& tokenDescription);
  // The description of raw token bytes: "<" hex digits in groups of four bytes ">".
  static std::string DescriptionOfToken(const std::vector<uint8_t>& token);
};

// A post whose only content is its URL.
class ZQNullPost : public ZQTypedServerData<5> {
 public:
  using ZQTypedServerData::ZQTypedServerData;
};

class ZQLeaderboardData : public ZQTypedServerData<6> {
 public:
  using ZQTypedServerData::ZQTypedServerData;
};

class ZQGameCenterLeaderboardData : public ZQTypedServerData<7> {
 public:
  using ZQTypedServerData::ZQTypedServerData;
};

class ZQGameCenterAchievementData : public ZQTypedServerData<8> {
 public:
  using ZQTypedServerData::ZQTypedServerData;
};

// The signed-in player.
class ZQPlayerData : public ZQTypedServerData<9> {
 public:
  using ZQTypedServerData::ZQTypedServerData;
  std::optional<std::string> lantrelAlias() const;
  bool lantrelUser() const;  // YES unless "guestuser" is true
  bool facebookUser() const;
  bool twitterUser() const;
  int64_t lantrelFriends() const;  // -1 when missing
  int64_t gameFriends() const;     // -1 when missing
  std::optional<PlatformValue> gifts() const;
  std::optional<PlatformValue> giftsLeft() const;
  int64_t badge() const;  // 0 when missing
  std::optional<std::string> lantrelplayerid() const;
  std::optional<PlatformValue> lantrelfriendids() const;
  std::optional<PlatformValue> goods() const;     // nothing when missing or empty
  std::optional<PlatformValue> balances() const;  // nothing when missing or empty
  // Store the dictionary and post the bare data dictionary (not the envelope).
  void setGoods(const PlatformValue& goods);
  void setBalances(const PlatformValue& balances);
  void prepareForPost();

 private:
  const PlatformValue* Field(const char* key) const;
  void SetAndPost(const char* key, const PlatformValue& value);
};

class ZQAchievementData : public ZQTypedServerData<10> {
 public:
  using ZQTypedServerData::ZQTypedServerData;
};

class ZQAffiliateData : public ZQTypedServerData<11> {
 public:
  using ZQTypedServerData::ZQTypedServerData;
};

// A configuration the service chose for the player: "name", "type" (the text's format, "json"
// for one the game hands in as an object) and "configuration" (the text).
class ZQConfigurationData : public ZQTypedServerData<12> {
 public:
  using ZQTypedServerData::ZQTypedServerData;  // initWithUrl:
  // An empty data dictionary when it has none.
  void prepareForPost() {
    if (!_mainDataDictionary) _mainDataDictionary = PlatformValue::Dictionary();
  }
  std::optional<std::string> configName() const { return Text("name"); }
  std::optional<std::string> configDataType() const { return Text("type"); }
  std::optional<std::string> configData() const { return Text("configuration"); }

 private:
  std::optional<std::string> Text(const char* key) const {
    const PlatformValue* value = _mainDataDictionary ? _mainDataDictionary->Find(key) : nullptr;
    return value != nullptr && value->IsString() ? std::optional<std::string>(value->StringValue())
                                                 : std::nullopt;
  }
};

class ZQCloudStoreSaveData : public ZQTypedServerData<13> {
 public:
  using ZQTypedServerData::ZQTypedServerData;
  std::optional<PlatformValue> keys() const;
  std::optional<PlatformValue> currentUserId() const;
  std::optional<std::string> currentUserFriendCode() const;
};

class ZQCloudStoreSummaryData : public ZQTypedServerData<14> {
 public:
  using ZQTypedServerData::ZQTypedServerData;
  std::optional<PlatformValue> summaryItems() const;
  std::optional<PlatformValue> userIsLocked() const;
  std::optional<PlatformValue> currentUserId() const;
  std::optional<std::string> currentUserFriendCode() const;
};

class ZQMessageListData : public ZQTypedServerData<15> {
 public:
  using ZQTypedServerData::ZQTypedServerData;
  std::optional<PlatformValue> messages() const;
};

class ZQSocialPlayerData : public ZQTypedServerData<16> {
 public:
  using ZQTypedServerData::ZQTypedServerData;
  std::optional<PlatformValue> friends() const;
  int64_t socialRating() const;
  std::optional<std::string> userId() const;
};

class ZQSocialNeighboursData : public ZQTypedServerData<17> {
 public:
  using ZQTypedServerData::ZQTypedServerData;
  std::optional<PlatformValue> neighbours() const;
  std::optional<PlatformValue> otherUsers() const;
};
