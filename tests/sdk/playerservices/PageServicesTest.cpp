// Services for the interface pages: form encoding, query parameters, the common form fields and
// the address-book queries.
#include <gtest/gtest.h>

#include "SdkTestFixture.h"
#include "platform/linux/PersonalData.h"
#include "playerservices/ZQPrivateSession.h"

using PageServicesTest = SdkTest;

// Each row pins the exact string for one dictionary. Numbers go out with six decimals whatever
// their kind: the integer 2 becomes 2.000000 and 0.1234567 is rounded to 0.123457.
TEST_F(PageServicesTest, FormEncoding) {
  struct Case {
    PlatformValue form;
    const char* encoded;
  };
  // In the delimiter row the space and & = + # % are escaped, while / : @ ? ! pass unchanged, and
  // é goes out as its two UTF-8 bytes, %C3%A9. An empty string keeps its pair as "k=", whereas an
  // array or a null value takes its key and its separator away too.
  const Case cases[] = {
      {PlatformValue::Dictionary(
           {{"name", PlatformValue::String("a b")}, {"count", PlatformValue::Integer(2)}}),
       "name=a%20b&count=2.000000"},
      // Whole ids beyond single precision keep their digits.
      {PlatformValue::Dictionary(
           {{"id", PlatformValue::Integer(16777217)}, {"score", PlatformValue::Number(0.1234567)}}),
       "id=16777217.000000&score=0.123457"},
      // Delimiters inside keys and values are escaped; the order stays.
      {PlatformValue::Dictionary({{"z", PlatformValue::String("p&q=r+s#t%u")},
                                  {"a&b", PlatformValue::String("x")},
                                  {"m", PlatformValue::String("caf\xc3\xa9 /:@?!")}}),
       "z=p%26q%3Dr%2Bs%23t%25u&a%26b=x&m=caf%C3%A9%20/:@?!"},
      // Values of other kinds drop their pair.
      {PlatformValue::Dictionary({{"list", PlatformValue::Array()},
                                  {"none", PlatformValue()},
                                  {"k", PlatformValue::String("")}}),
       "k="},
      {PlatformValue::Dictionary(), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ZQPrivateSession::urlEncodedDictionary(c.form), c.encoded);
}

TEST_F(PageServicesTest, QueryParameters) {
  using Dict = std::vector<PlatformValue::Entry>;
  // An empty params means the parser must return nothing at all, which differs from returning a
  // dictionary without entries.
  struct Case {
    std::optional<std::string> url;
    std::optional<Dict> params;
  };
  // Without a "?" there is no result; with one, even "x?&&" gives an empty dictionary. A second
  // "=" drops the pair, so gameConfigID=x=y is missing, while "flag" without any "=" stays with a
  // null value. For a repeated key the last value wins (a is 2), and %20 is handed on undecoded.
  const Case cases[] = {
      {std::nullopt, std::nullopt},
      {"lantrel://challenge", std::nullopt},
      {"lantrel://c?challengeID=7&gameConfigID=x=y",
       Dict{{"challengeID", PlatformValue::String("7")}}},
      {"x?a=1&a=2&b=%20",
       Dict{{"a", PlatformValue::String("2")}, {"b", PlatformValue::String("%20")}}},
      {"x?flag&c=", Dict{{"flag", PlatformValue()}, {"c", PlatformValue::String("")}}},
      {"x?", Dict{}},
      {"x?&&", Dict{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url.value_or("(nil)"));
    std::optional<PlatformValue> params = ZQPrivateSession::paramDictionaryFromUrlString(c.url);
    // An assertion, because the comparison below dereferences the expected params and may only run
    // when both sides hold a value.
    ASSERT_EQ(params.has_value(), c.params.has_value());
    if (params) EXPECT_EQ(*params, PlatformValue::Dictionary(*c.params));
  }
}

TEST_F(PageServicesTest, CommonFormFieldsCarryTheLocationOnlyToTheServiceHost) {
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  const std::string service = "https://services.lantrel.example/lite/form.cuid";
  // A missing latitude here means that the form must not have the field; the text "unavailable"
  // means that the field is there without a position.
  struct Case {
    bool enabled;
    bool located;
    std::string url;
    std::optional<PlatformValue> latitude;
  };
  const PlatformValue unavailable = PlatformValue::String("unavailable");
  // The position needs both the enabled switch and a known location, otherwise the service host
  // gets "unavailable". The host matches in any letter case and with the default port written out.
  // Plain http, a longer host that merely begins with the right name, and a right name standing
  // before an "@" get no location fields.
  const Case cases[] = {
      {true, true, service, PlatformValue::Number(51.5)},
      {true, true, "https://SERVICES.lantrel.example:443/x", PlatformValue::Number(51.5)},
      {true, false, service, unavailable},
      {false, true, service, unavailable},
      {true, true, "https://evil.example/form", std::nullopt},
      {true, true, "http://services.lantrel.example/form", std::nullopt},
      {true, true, "https://services.lantrel.example.evil.example/", std::nullopt},
      {true, true, "https://services.lantrel.example@evil.example/", std::nullopt},
  };
  // Started once for the whole table: the cases change the switch and the location afterwards, so
  // the fields have to reflect the state at the time of the call.
  session->startLocationManager();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    GetPersonalData().locationServicesEnabled = c.enabled;
    // Both coordinates are exact binary fractions, so they can be compared without a tolerance.
    GetPersonalData().location =
        c.located ? std::optional<GeoLocation>(GeoLocation{51.5, -0.125}) : std::nullopt;
    // A new form for each case keeps a latitude added for an earlier url from being found again.
    PlatformValue form = PlatformValue::Dictionary({{"user", PlatformValue::String("u")}});
    session->addCommonFieldsToFormModel(&form, c.url);
    const PlatformValue* latitude = form.Find("lantrel-latitude");
    ASSERT_EQ(latitude != nullptr, c.latitude.has_value());
    if (latitude != nullptr) {
      EXPECT_EQ(*latitude, *c.latitude);
      // Longitude follows latitude: a number beside a number, otherwise the same "unavailable".
      EXPECT_EQ(*form.Find("lantrel-longitude"),
                c.latitude->IsNumber() ? PlatformValue::Number(-0.125) : unavailable);
    }
    // Checked outside the branch because this field is added for every url of the table, also
    // where the location is held back.
    EXPECT_EQ(*form.Find("_spring_security_remember_me"), PlatformValue::String("true"));
  }
}

TEST_F(PageServicesTest, AddressBookQueries) {
  using Labelled = std::vector<std::pair<std::optional<std::string>, std::string>>;
  PersonalData& data = GetPersonalData();
  // The records cover the edge cases by position: 0 is complete, 1 has false in its second field
  // and must show up nowhere, 2 has the id -1 and an address without a label, 3 has no name, 4 has
  // no email, and 5 repeats the address of 0.
  data.addressBook = {
      {1, true, "Ada", "Lovelace", Labelled{{"home", "ada@example"}, {"work", "ada@work"}},
       Labelled{{"mobile", "+1"}}},
      {2, false, "Group", std::nullopt, Labelled{{"x", "group@example"}}, {}},
      {-1, true, std::nullopt, "Hopper", Labelled{{std::nullopt, "grace@example"}}, {}},
      {4, true, std::nullopt, std::nullopt, Labelled{{"home", "anon@example"}}, {}},
      {5, true, "Alan", std::nullopt, {}, Labelled{{"home", "+2"}, {std::nullopt, "+3"}}},
      {6, true, "Ada", "Again", Labelled{{"home", "ada@example"}}, {}},
  };
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  // The flat list follows the order of the records and keeps duplicates, so ada@example comes
  // twice; an address without a label counts here.
  EXPECT_EQ(session->getArrayOfAddressBookEmailAddresses(),
            PlatformValue::Array(
                {PlatformValue::String("ada@example"), PlatformValue::String("ada@work"),
                 PlatformValue::String("grace@example"), PlatformValue::String("anon@example"),
                 PlatformValue::String("ada@example")}));
  // Keyed by address, so the later record replaces the earlier one: ada@example ends with "Ada
  // Again" and image 6. The second address of a record, ada@work, gets no entry. A missing first
  // name leaves the joining space in " Hopper"; a record without names has no name field, and the
  // id -1 gives no image.
  EXPECT_EQ(
      session->getArrayOfAddressBookEmailAddressesNamesAndContactIDs(),
      PlatformValue::Dictionary(
          {{"ada@example", PlatformValue::Dictionary(
                               {{"name", PlatformValue::String("Ada Again")},
                                {"image", PlatformValue::String("lantrel-contactimage://6")}})},
           {"grace@example",
            PlatformValue::Dictionary({{"name", PlatformValue::String(" Hopper")}})},
           {"anon@example", PlatformValue::Dictionary(
                                {{"image", PlatformValue::String("lantrel-contactimage://4")}})}}));

  struct Case {
    int mask;
    bool canText;
    std::vector<std::string> keys;
  };
  // The keys are positions in the address book, not contact ids. Position 3 is left out for want
  // of a name, while 4 appears under mask 2 | 8 although it has no email: a contact is not dropped
  // because its address list is empty.
  const Case cases[] = {
      {2 | 8, false, {"0", "2", "4", "5"}},
      {4, false, {}},  // phone numbers only when text messages can be sent
      {4, true, {"0", "2", "4", "5"}},
      {8, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    data.canSendText = c.canText;
    const PlatformValue contacts = session->getArrayOfContactsWith(c.mask, 0);
    std::vector<std::string> keys;
    for (const auto& entry : contacts.GetEntries()) keys.push_back(entry.first);
    EXPECT_EQ(keys, c.keys);
  }
  // Set again so that the checks below don't depend on which row stands last in the table.
  data.canSendText = true;
  const PlatformValue contacts = session->getArrayOfContactsWith(2 | 4 | 8, 0);
  EXPECT_EQ(
      *contacts.Find("0"),
      PlatformValue::Dictionary(
          {{"name", PlatformValue::String("Ada Lovelace")},
           {"image", PlatformValue::String("lantrel-contactimage://1")},
           {"emaildict", PlatformValue::Dictionary({{"home", PlatformValue::String("ada@example")},
                                                    {"work", PlatformValue::String("ada@work")}})},
           {"phonedict", PlatformValue::Dictionary({{"mobile", PlatformValue::String("+1")}})}}));
  EXPECT_EQ(*contacts.Find("2")->Find("emaildict"), PlatformValue::Dictionary());  // no label
  EXPECT_EQ(contacts.Find("2")->Find("image"), nullptr);                           // id -1
  // The number without a label is dropped because the label serves as the key; the labelled one
  // beside it stays.
  EXPECT_EQ(*contacts.Find("4")->Find("phonedict"),
            PlatformValue::Dictionary({{"home", PlatformValue::String("+2")}}));
}
