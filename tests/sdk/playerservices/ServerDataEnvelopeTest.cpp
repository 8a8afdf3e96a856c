// The server-data envelope: the type table, reading and writing "meta", "data" and "internal",
// the reader's failures, the archive form, equality and order, and the small data classes.
#include <gtest/gtest.h>

#include "SdkTestFixture.h"
#include "image/Image.h"
#include "image/ImageCodecs.h"
#include "platform/linux/KeyedArchive.h"
#include "platform/linux/WallClock.h"
#include "playerservices/SdkRuntime.h"
#include "playerservices/ZQAbstractServerData.h"
#include "playerservices/ZQJSON.h"
#include "playerservices/ZQServerDataClasses.h"
#include "playerservices/ZQUIDescription.h"

namespace {

using ServerDataTest = SdkTest;

// For text known to be valid JSON only: the result is dereferenced without a check.
PlatformValue Json(const std::string& text) { return *ZQJSONRead(text); }

// Returns the message of the exception that parsing throws, or an empty string when it throws
// nothing. An empty result therefore does not tell a parsed object from a null one; the tests
// check those cases by calling the parser directly.
std::string ReasonOf(const std::optional<std::string>& text) {
  try {
    ZQAbstractServerData::serverDataFromJSONData(text);
  } catch (const ZQServerDataException& failure) {
    // Each failure must carry the same exception name, so the cases differ only in their message.
    EXPECT_EQ(failure.name, "ZQAbstractServerData noinit");
    return failure.what();
  }
  return "";
}

TEST_F(ServerDataTest, TheTypeTableIsExactAndCaseSensitive) {
  const char* names[] = {"analytic",
                         "uidesc",
                         "image",
                         "token",
                         "nullpost",
                         "leaderboard",
                         "gkleaderboard",
                         "gkachievement",
                         "playerdata",
                         "achievement",
                         "affiliate",
                         "configurationdata",
                         "savedata",
                         "summarydata",
                         "messagelist",
                         "socialuserdata",
                         "socialneighboursdata"};
  // Type numbers start at 1 while the array starts at 0, hence names[type - 1]: type 4 is
  // names[3], "token". Each name is checked in both directions and then through a parsed envelope,
  // so the number, the name and the created object cannot drift apart.
  for (int type = 1; type <= 17; ++type) {
    EXPECT_EQ(ZQAbstractServerData::dataTypeFromString(names[type - 1]), type);
    EXPECT_EQ(ZQAbstractServerData::stringFromDataType(type), names[type - 1]);
    std::shared_ptr<ZQAbstractServerData> made = ZQAbstractServerData::serverDataFromJSONData(
        std::string("{\"meta\":{\"type\":\"") + names[type - 1] + "\",\"timestamp\":5}}");
    ASSERT_TRUE(made) << names[type - 1];
    EXPECT_EQ(made->_dataType, type);
  }
  // Names in the wrong case count as unknown, and so does the word "unknown" itself, although
  // stringFromDataType returns it for numbers outside the table. The two functions are inverses
  // only for 1 to 17.
  for (const char* other : {"unknown", "UIDesc", "Token", ""})
    EXPECT_EQ(ZQAbstractServerData::dataTypeFromString(other), -1) << other;
  EXPECT_EQ(ZQAbstractServerData::stringFromDataType(0), "unknown");
  EXPECT_EQ(ZQAbstractServerData::stringFromDataType(18), "unknown");
}

TEST_F(ServerDataTest, ReadingAnEnvelope) {
  EXPECT_EQ(ReasonOf(std::nullopt), "No data supplied to initFromJSONData");
  EXPECT_EQ(ReasonOf(std::string()), "No data supplied to initFromJSONData");
  for (const char* bad : {"{", "[1,2]", "\"text\"", "{\"meta\":}", "nul"})
    EXPECT_EQ(ReasonOf(std::string(bad)), "Unable to decode data") << bad;
  // A missing "meta" and an unlisted type name are not exceptions: the JSON is readable, so the
  // parser returns null. These calls bypass ReasonOf, so a throw would fail the test.
  EXPECT_FALSE(ZQAbstractServerData::serverDataFromJSONData(std::string("{\"data\":{}}")));
  EXPECT_FALSE(ZQAbstractServerData::serverDataFromJSONData(
      std::string("{\"meta\":{\"type\":\"PlayerData\"}}")));
  // The brackets balance, so only the depth of 2000 and the array at the top set this text apart
  // from an ordinary envelope. It must end in the normal decode failure and not in a crash.
  EXPECT_EQ(ReasonOf(std::string(2000, '[') + std::string(2000, ']')), "Unable to decode data");

  std::shared_ptr<ZQAbstractServerData> page = ZQAbstractServerData::serverDataFromJSONData(
      std::string("{\"meta\":{\"type\":\"uidesc\",\"timestamp\":1700000000.75},"
                  "\"data\":{\"title\":\"News\",\"n\":1}}"));
  ASSERT_TRUE(dynamic_cast<ZQUIDescription*>(page.get()));
  // Without an "internal" part the object keeps its defaults: priority 10000, view type 1 and no
  // URL.
  EXPECT_EQ(page->_fetchPriority, 10000u);
  EXPECT_EQ(page->_uiViewType, 1);
  EXPECT_FALSE(page->_url);
  // The fraction survives reading and is dropped only on writing, so a stamp of 1700000000.75 does
  // not come through a round trip unchanged.
  EXPECT_DOUBLE_EQ(*page->_timeStamp, 1700000000.75);
  EXPECT_EQ(*page->_mainDataDictionary, Json("{\"title\":\"News\",\"n\":1}"));
  // Written again: the time stamp truncated, no internal part without a URL even when asked.
  EXPECT_EQ(page->JSONRepresentationWithInternal(true),
            "{\"meta\":{\"type\":\"uidesc\",\"timestamp\":1700000000},"
            "\"data\":{\"title\":\"News\",\"n\":1}}");

  // The opposite case: "internal" is present, while the time stamp and "data" are missing. The
  // stamp falls back to 0, the URL, priority and cache flag come from "internal", and the absent
  // dictionary makes dataAvailable false.
  std::shared_ptr<ZQAbstractServerData> stored = ZQAbstractServerData::serverDataFromJSONData(
      std::string("{\"meta\":{\"type\":\"playerdata\"},\"internal\":{\"url\":"
                  "\"https://h/lite/p\",\"pri\":7,\"nocache\":true}}"));
  ASSERT_TRUE(stored);
  EXPECT_EQ(*stored->_timeStamp, 0.0);
  EXPECT_EQ(stored->_url->absoluteString(), "https://h/lite/p");
  EXPECT_EQ(stored->_fetchPriority, 7u);
  EXPECT_TRUE(stored->doNotCache());
  EXPECT_FALSE(stored->_mainDataDictionary);
  EXPECT_FALSE(stored->dataAvailable());
}

TEST_F(ServerDataTest, WritingAnEnvelope) {
  // The fraction .9 tells truncation from rounding: the envelope must say 1767225600, where
  // rounding would give 1767225601.
  WallClock::SetManual(1767225600.9);
  ZQPlayerData player(URL::Parse("https://h/lite/player"));
  EXPECT_EQ(player.JSONRepresentation(),
            "{\"meta\":{\"type\":\"playerdata\",\"timestamp\":1767225600}}");
  player._mainDataDictionary = Json("{\"b\":true,\"n\":2,\"x\":0.5,\"s\":\"\\\"q\\\"\"}");
  // A value above the signed 32-bit range: it must be written as 4294967280, where a signed
  // conversion would write -16.
  player._fetchPriority = 0xFFFFFFF0u;
  EXPECT_EQ(player.JSONRepresentationWithInternal(true),
            "{\"meta\":{\"type\":\"playerdata\",\"timestamp\":1767225600},"
            "\"data\":{\"b\":true,\"n\":2,\"x\":0.5,\"s\":\"\\\"q\\\"\"},"
            "\"internal\":{\"url\":\"https://h/lite/player\",\"pri\":4294967280,"
            "\"nocache\":false}}");
  // A page description built from a URL is written with time stamp 0, unlike the player data
  // above, which carries the clock's time.
  EXPECT_EQ(ZQUIDescription(URL::Parse("https://h/p.cuid"), 10, 3).JSONRepresentation(),
            "{\"meta\":{\"type\":\"uidesc\",\"timestamp\":0}}");
  // The two numbers passed to the constructor add up to the fetch priority: 10 + 3 = 13.
  EXPECT_EQ(ZQUIDescription(URL::Parse("https://h/p.cuid"), 10, 3)._fetchPriority, 13u);
}

TEST_F(ServerDataTest, ArchivesKeepTheClassAndItsParts) {
  auto player = std::make_shared<ZQPlayerData>(URL::Parse("https://h/lite/player"));
  player->_mainDataDictionary = Json("{\"lantreluser\":\"Ann\"}");
  player->_fetchPriority = 42;
  // Set to a non-default value, like the priority, so that the checks below can tell restored
  // fields from freshly constructed ones.
  player->_doNotCacheOverride = true;
  const PlatformValue coded = player->encodeWithCoder();
  // Through a keyed archive file's text and back.
  const std::optional<PlatformValue> decoded = DecodeKeyedArchive(EncodeKeyedArchive(coded));
  ASSERT_TRUE(decoded);
  // initWithCoder returns the base type, so the cast below is what proves that the archive brought
  // back the right class.
  std::shared_ptr<ZQAbstractServerData> back = ZQAbstractServerData::initWithCoder(*decoded);
  auto* typed = dynamic_cast<ZQPlayerData*>(back.get());
  ASSERT_TRUE(typed);
  EXPECT_EQ(typed->lantrelAlias(), "Ann");
  EXPECT_EQ(typed->_url, player->_url);
  EXPECT_EQ(typed->_fetchPriority, 42u);
  EXPECT_TRUE(typed->doNotCache());
  EXPECT_TRUE(typed->isEqual(*player));
  // This object holds no image bytes, so the archive has no image entry at all, not an empty one.
  EXPECT_FALSE(coded.Find(ZQAbstractServerData::kImageCodingKey));

  // Two entries that name no usable type: one with an unlisted type name, one with no stored JSON.
  // Where serverDataFromJSONData returns null for an unlisted name, decoding an archive still
  // yields an object, of type 0. Nothing is kept from the envelope, not even the "data" that the
  // first entry carries.
  PlatformValue unknown = PlatformValue::Object(ZQAbstractServerData::kClassName);
  unknown.Set(ZQAbstractServerData::kCodingKey,
              PlatformValue::String("{\"meta\":{\"type\":\"novel\"},\"data\":{\"a\":1}}"));
  for (const PlatformValue& entry : {unknown, PlatformValue::Object("ZQAbstractServerData")}) {
    std::shared_ptr<ZQAbstractServerData> untyped = ZQAbstractServerData::initWithCoder(entry);
    ASSERT_TRUE(untyped);
    EXPECT_EQ(untyped->_dataType, 0);
    EXPECT_FALSE(untyped->_url);
    EXPECT_FALSE(untyped->_mainDataDictionary);
  }

  // An image keeps its received bytes.
  Image pixels(2, 2, 5);
  // Real PNG bytes are needed because imageDataAsUIImage decodes them; the broken image further
  // down shows the result for bytes that are no image.
  std::vector<uint8_t> png;
  ASSERT_TRUE(EncodeImageToPNG(pixels, &png));
  auto image = std::make_shared<ZQImageData>(URL::Parse("https://img/a.png"));
  image->_receivedData = png;
  ASSERT_TRUE(image->imageDataAsUIImage());
  EXPECT_EQ(image->_image->GetWidth(), 2);
  const PlatformValue codedImage = image->encodeWithCoder();
  // The archive stores the bytes as they were received and does not encode the decoded picture
  // again, so the comparison can be exact.
  EXPECT_EQ(codedImage.Find(ZQAbstractServerData::kImageCodingKey)->GetBytes(), png);
  std::shared_ptr<ZQAbstractServerData> imageBack = ZQAbstractServerData::initWithCoder(codedImage);
  ASSERT_TRUE(dynamic_cast<ZQImageData*>(imageBack.get()));
  // The picture is there straight after decoding, without another call to imageDataAsUIImage.
  EXPECT_TRUE(imageBack->_image);
  ZQImageData broken(URL::Parse("https://img/b.png"));
  broken._receivedData = std::vector<uint8_t>{'n', 'o', 'p', 'e'};
  EXPECT_FALSE(broken.imageDataAsUIImage());
}

TEST_F(ServerDataTest, EqualityOrderAndTheSmallAccessors) {
  ZQNullPost a(URL::Parse("https://h/a")), b(URL::Parse("https://h/b"));
  EXPECT_FALSE(a.isEqual(b));  // no data dictionary equals nothing
  a._mainDataDictionary = Json("{\"k\":[1,2]}");
  b._mainDataDictionary = Json("{\"k\":[1,2]}");
  EXPECT_TRUE(a.isEqual(b));
  a._fetchPriority = 1;
  b._fetchPriority = 0x80000000u;  // compared unsigned
  // The lower number sorts first. Read as signed, 0x80000000 would be -2147483648 and both results
  // would change sign.
  EXPECT_EQ(a.fetchComparator(b), -1);
  EXPECT_EQ(b.fetchComparator(a), 1);
  EXPECT_EQ(a.fetchComparator(a), 0);
  EXPECT_NE(a.description().find("[url https://h/a]"), std::string::npos);

  // With no data dictionary each accessor falls back to its own default. The friend counts use -1,
  // which keeps "not known" apart from a real count of 0, while the badge uses 0.
  ZQPlayerData player;
  EXPECT_TRUE(player.lantrelUser());
  EXPECT_EQ(player.lantrelFriends(), -1);
  EXPECT_EQ(player.gameFriends(), -1);
  EXPECT_EQ(player.badge(), 0);
  EXPECT_FALSE(player.facebookUser());
  // The values are given in mixed forms on purpose: the number 1 reads as true, the string "7" as
  // the number 7, and an id too large for 32 bits comes back as text with all its digits. An empty
  // "goods" object counts as no goods.
  player._mainDataDictionary = Json(
      "{\"guestuser\":true,\"facebookuser\":1,\"lantrelfriends\":3,\"badge\":\"7\","
      "\"lantrelplayerid\":12345678901,\"goods\":{},\"balances\":{\"gold\":5}}");
  EXPECT_FALSE(player.lantrelUser());
  EXPECT_TRUE(player.facebookUser());
  EXPECT_EQ(player.lantrelFriends(), 3);
  EXPECT_EQ(player.badge(), 7);
  EXPECT_EQ(player.lantrelplayerid(), "12345678901");
  EXPECT_FALSE(player.goods());
  EXPECT_EQ(*player.balances(), Json("{\"gold\":5}"));
  ZQPlayerData poster;
  // The setter does not only store the value: it prepares the POST body, which holds just the
  // changed key.
  poster.setGoods(Json("{\"sword\":1}"));
  EXPECT_EQ(std::string(poster._postData->begin(), poster._postData->end()),
            "{\"goods\":{\"sword\":1}}");

  // The token arrives in its printed form, and the brackets are removed before it becomes the POST
  // body. The printed form puts a space after each four bytes, which is why the five-byte token on
  // the next line shows "4e" apart.
  ZQDeviceToken token(ZQDeviceToken::DescriptionOfToken({0x0a, 0x1b, 0x2c, 0x3d}));
  EXPECT_EQ(ZQDeviceToken::DescriptionOfToken({0x0a, 0x1b, 0x2c, 0x3d, 0x4e}), "<0a1b2c3d 4e>");
  EXPECT_EQ(std::string(token._postData->begin(), token._postData->end()), "0a1b2c3d");
  EXPECT_TRUE(token.doNotCache());
  // Type 4 is "token" in the type table, so the constructor alone sets the type without any
  // envelope being read.
  EXPECT_EQ(token._dataType, 4);

  ZQMessageListData messages;
  EXPECT_FALSE(messages.messages());
  messages._mainDataDictionary = Json("{\"messages\":[1]}");
  EXPECT_EQ(messages.messages()->GetItems().size(), 1u);
  ZQSocialPlayerData social;
  social._mainDataDictionary = Json("{\"socialRating\":\"9\",\"userId\":\"u\"}");
  EXPECT_EQ(social.socialRating(), 9);
  EXPECT_EQ(social.userId(), "u");
  EXPECT_TRUE(ZQDebugLogIsOn());  // the debug log starts on
}

TEST_F(ServerDataTest, AResponseBecomesTheObjectItDescribes) {
  // A request object holds the raw answer, and parsing produces a second object. This envelope has
  // no "internal" part, so the URL of the parsed object can only come from the request.
  auto request = std::make_shared<ZQUIDescription>(URL::Parse("https://h/lite/a.cuid"), 10, 0);
  const std::string body = "{\"meta\":{\"type\":\"uidesc\",\"timestamp\":3},\"data\":{\"t\":1}}";
  request->_receivedData = std::vector<uint8_t>(body.begin(), body.end());
  EXPECT_TRUE(request->updatedDataAvailable());
  std::shared_ptr<ZQAbstractServerData> parsed = request->serverDataFromUpdatedData();
  EXPECT_NE(parsed, request);
  EXPECT_EQ(parsed->_url, request->_url);
  EXPECT_EQ(*parsed->_mainDataDictionary, Json("{\"t\":1}"));
  request->_receivedData = std::vector<uint8_t>{'<', 'h', 't', 'm', 'l'};
  // Bytes that are no envelope give back the request itself, so a caller compares pointers, not
  // null, to learn whether parsing worked.
  EXPECT_EQ(request->serverDataFromUpdatedData(), request);
  // Bytes are present, but while an operation is running they do not count as available.
  request->_networkOpInProgress = true;
  EXPECT_FALSE(request->updatedDataAvailable());
}

}  // namespace
