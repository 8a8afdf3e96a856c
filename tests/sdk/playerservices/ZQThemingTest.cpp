/*
 * Runs the theme loader over theme archives: picks a theme, extracts single files from it into the
 * caches folder, reads skins, colours, images and capabilities out of them, and builds the stock
 * dialog descriptions. The tests work on process-wide state, namely the shared ZQTheming instance
 * and the device profile's screen scale. A theme has to be set before lookups find anything.
 * Releasing the shared instance drops what it holds in memory while the extracted files stay on
 * disk, which is how a new launch is imitated. Turn() runs the work queued for the main thread,
 * such as halving an image.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "SdkTestFixture.h"
#include "platform/PlatformServices.h"
#include "platform/linux/DeviceModel.h"
#include "playerservices/PlayerServicesReset.h"
#include "playerservices/ZQPrivateSession.h"
#include "playerservices/ZQUIDescription.h"
#include "playerservices/ui/ZQTheming.h"

namespace fs = std::filesystem;

namespace {

class ThemingTest : public SdkTest {
 protected:
  // The scale lives in the global device profile, so it is set both before and after each test.
  // Some tests lower it to 1.0f, and a leftover value would change which image variant a later
  // test gets.
  ThemingTest() { GetDevice().profile.screenScale = 2.0f; }
  ~ThemingTest() override { GetDevice().profile.screenScale = 2.0f; }
  // Asks for the shared instance on each call instead of keeping a reference, so that after
  // releaseSharedInstance() the next theming() reaches the new instance.
  ZQTheming& theming() { return ZQTheming::sharedInstance(); }
  // The result depends on the theme set at the time of the call, so set the theme first. With
  // lantreltheme, "page_row.ctd" becomes
  // <caches>/lantrel_themes/lantreltheme/lantreltheme/page_row.ctd.
  std::string Extracted(const std::string& path) {
    return theming().currentThemePath() + "/" + path;
  }
  bool Exists(const std::string& path) { return fs::exists(path); }
};

std::string Hex(const viewkit::Color& c) { return c.ToHex(); }

}  // namespace

TEST_F(ThemingTest, FilesAreExtractedOnFirstUseIntoTheCachesFolder) {
  EXPECT_EQ(theming().setCurrentTheme(std::string("lantreltheme")), "lantreltheme");
  EXPECT_EQ(theming().themeRootDirectory(), "lantreltheme");
  // The name appears twice for different reasons: the first folder is named after the theme, the
  // second is the archive's own root folder as given by themeRootDirectory(). They are equal here
  // only because the archive's root folder bears the theme's name.
  EXPECT_EQ(theming().currentThemePath(),
            GetUserCachesFolder() + "/lantrel_themes/lantreltheme/lantreltheme");
  // Setting a theme does not write its skins to disk. The lookup on the next line is what extracts
  // this file.
  EXPECT_FALSE(Exists(Extracted("page_row.ctd")));
  ASSERT_NE(theming().getSkinDescription("page_row"), nullptr);
  EXPECT_TRUE(Exists(Extracted("page_row.ctd")));
  EXPECT_FALSE(Exists(Extracted("form_switch.ctd")));  // one file at a time
  // Setting the same theme again changes nothing.
  EXPECT_EQ(theming().setCurrentTheme(std::string("lantreltheme")), "lantreltheme");
  EXPECT_TRUE(Exists(Extracted("page_row.ctd")));
}

TEST_F(ThemingTest, AThemeNotYetExtractedClearsEveryExtractedTheme) {
  const std::string root = GetUserCachesFolder() + "/lantrel_themes";
  // Plays the part of a theme left by an earlier run. No folder for lantreltheme exists at this
  // point, and that is the condition under which choosing it empties lantrel_themes, other themes
  // included.
  fs::create_directories(root + "/oldtheme/oldtheme");
  std::ofstream(root + "/oldtheme/oldtheme/master.ctd") << "{}";
  theming().setCurrentTheme(std::string("lantreltheme"));
  EXPECT_FALSE(Exists(root + "/oldtheme"));
  // Reading the master dictionary puts master.ctd on disk, which gives the second half of the test
  // a file whose survival can be checked.
  ASSERT_NE(theming().getMasterDictionary(), nullptr);
  const std::string master = Extracted("master.ctd");
  ASSERT_TRUE(Exists(master));
  // The next launch finds the root folder and keeps what was extracted.
  ZQTheming::releaseSharedInstance();
  ZQTheming::sharedInstance().setCurrentTheme(std::string("lantreltheme"));
  EXPECT_TRUE(Exists(master));
}

TEST_F(ThemingTest, OpenErrorsAreLoggedWithTheArchivePathAndKeepTheTheme) {
  // The name is right but the content is no zip, so the lookup of the file succeeds and only the
  // opening fails. That separates the second error text from the first.
  std::ofstream(GetAppBundlePath() + "/notazip.lantreltheme") << "plain text";
  struct Case {
    const char* theme;
    const char* description;
  };
  const Case cases[] = {{"nosuch", "Unable to find theme file"},
                        {"notazip", "Unable to open theme file"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.theme);
    PlatformError error;
    // The theme is passed by its bare name; the loader looks in the app bundle and adds the
    // ".lantreltheme" extension, as the expected file path shows.
    EXPECT_FALSE(theming().openZipTheme(c.theme, &error));
    EXPECT_EQ(error.domain, "Lantrel");
    EXPECT_EQ(error.code, 1);
    EXPECT_EQ(error.localizedDescription, c.description);
    EXPECT_EQ(error.filePath, GetAppBundlePath() + "/" + c.theme + ".lantreltheme");
  }
  ZQTheming::releaseSharedInstance();
  // setCurrentTheme() returns the theme in force after the call, not the one asked for. A fresh
  // instance has none, so a failure gives nullopt; further down, with lantreltheme already set, a
  // failed switch to "notazip" gives "lantreltheme".
  EXPECT_EQ(theming().setCurrentTheme(std::string("nosuch")), std::nullopt);
  EXPECT_TRUE(
      log.Contains("Lantrel Error:  Unable to open the zip for theme 'nosuch' - Unable to "
                   "find theme file " +
                   GetAppBundlePath() + "/nosuch.lantreltheme"));
  theming().setCurrentTheme(std::string("lantreltheme"));
  EXPECT_EQ(theming().setCurrentTheme(std::string("notazip")), "lantreltheme");
  PlatformError error;
  // Here the error carries the path inside the theme, not the path of the archive as the opening
  // errors do.
  EXPECT_FALSE(theming().unzipThemeItemToLocalStore("images/none.png", &error));
  EXPECT_EQ(error.localizedDescription, "Unable to unzip theme file");
  EXPECT_EQ(error.filePath, "images/none.png");
  // Extraction still works after the failed switch, so the archive of the kept theme remains
  // usable and not just its name.
  EXPECT_TRUE(theming().unzipThemeItemToLocalStore("form_switch.ctd", &error));
}

TEST_F(ThemingTest, ValidationNeedsAThemeAndAMasterDictionary) {
  PlatformError error;
  EXPECT_FALSE(theming().validateTheme(&error));
  EXPECT_EQ(error.domain, "LantrelTheme");
  EXPECT_EQ(error.code, 2);
  EXPECT_EQ(error.localizedDescription, "The theme is not setup");
  theming().setCurrentTheme(std::string("lantreltheme"));
  // An extracted master file wins over the archive: an empty one is a missing master.
  fs::create_directories(theming().currentThemePath());
  // The folder is created beforehand because setting the theme need not have made it, and
  // std::ofstream creates no parent folders.
  std::ofstream(Extracted("master.ctd")) << "{}";
  EXPECT_FALSE(theming().validateTheme(&error));
  EXPECT_EQ(error.code, 1);
  EXPECT_EQ(error.localizedDescription, "The theme master dictionary data is missing");
  // A master that failed to load is tried again on the next call.
  fs::remove(Extracted("master.ctd"));
  ZQTheming::releaseSharedInstance();
  theming().setCurrentTheme(std::string("lantreltheme"));
  // With the empty file gone, the new instance gets master.ctd from the archive again and
  // validation passes.
  EXPECT_TRUE(theming().validateTheme(&error));
}

TEST_F(ThemingTest, SessionStartRefusesAThemeThatCannotBeOpened) {
  StartSession("1234567890", "nosuch");
  EXPECT_TRUE(log.Contains("Lantrel Error:  Session activation failed - The theme is not setup"));
  // The install date call serves as the sign that a session start went through. Its absence shows
  // that the start stopped at the theme check.
  EXPECT_TRUE(Calls("session.start install date").empty());
  // Player services are reset between the two starts so that the second begins afresh, this time
  // with a theme that opens.
  ResetPlayerServicesForTests();
  InstallTheme("lantreltheme");
  StartSession();
  EXPECT_FALSE(Calls("session.start install date").empty());
}

TEST_F(ThemingTest, SkinDescriptionsAreCachedObjectsAndBadOnesAreLogged) {
  theming().setCurrentTheme(std::string("lantreltheme"));
  ZQSkin first = theming().getSkinDescription("page_row");
  ASSERT_NE(first, nullptr);
  // A skin is a shared object, not a copy: a key set through this handle shows up in the next
  // lookup. Code that changes a skin therefore changes it for every other holder.
  first->Set("changed", PlatformValue::Integer(1));
  EXPECT_EQ(theming().getSkinDescription("page_row"), first);
  EXPECT_NE(theming().getSkinDescription("page_row")->Find("changed"), nullptr);
  EXPECT_EQ(theming().getSkinDescription("nosuchskin"), nullptr);
  EXPECT_EQ(theming().getSkinDescription("broken"), nullptr);
  EXPECT_EQ(theming().getSkinDescription("array"), nullptr);
  std::vector<std::string> lines;
  // Keeps only the theme loader's own lines, so that messages from elsewhere do not disturb the
  // count.
  for (const std::string& line : LogLines())
    if (line.find("[ZQTheming]") != std::string::npos) lines.push_back(line);
  // Three lookups failed but two lines are expected: "broken" and "array" exist and cannot be
  // used, while the absent "nosuchskin" gives nullptr without a log line.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(
      lines[0].rfind("Lantrel Error:  [ZQTheming] Unable to decode JSON data from broken\n", 0),
      0u);
  // Only the presence of a parser message after the line break is checked, not its wording.
  EXPECT_GT(lines[0].size(), std::string("Lantrel Error:  [ZQTheming] Unable to decode JSON data "
                                         "from broken\n")
                                 .size());
  // An array parses: the error part has no description.
  EXPECT_EQ(lines[1], "Lantrel Error:  [ZQTheming] Unable to decode JSON data from array\n");
  // Not cached: asked again, logged again.
  theming().getSkinDescription("array");
  // One line comes from the first lookup of "array" and one from the lookup just above.
  EXPECT_EQ(log.Count("Lantrel Error:  [ZQTheming] Unable to decode JSON data from array\n"), 2);
  ZQTheming::releaseSharedInstance();
  EXPECT_EQ(ZQTheming::sharedInstance().getSkinDescription("page_row"), nullptr);  // no theme
}

TEST_F(ThemingTest, ItemsRectanglesAndTheStretchyTest) {
  theming().setCurrentTheme(std::string("lantreltheme"));
  ZQSkin skin = theming().getSkinDescription("page_row");
  // itemForId() returns a pointer, and nullptr when the skin has no such id, so callers must test
  // it before use.
  const PlatformValue* go = ZQTheming::itemForId("go", skin.get());
  ASSERT_NE(go, nullptr);
  EXPECT_EQ(ZQTheming::dimensionsFromItem(go), viewkit::Rect(250, 12, 62, 36));
  EXPECT_EQ(ZQTheming::itemForId("nothing", skin.get()), nullptr);
  EXPECT_FALSE(ZQTheming::itemIsStretchy(skin.get()));
  EXPECT_TRUE(ZQTheming::itemIsStretchy(theming().getSkinDescription("stretchy_row").get()));
  // Numbers may arrive as strings: "40.5" becomes a width of 40.5. The missing keys differ in
  // effect: without "x" the origin is infinite, which a caller can tell from a real 0, while
  // without "h" the height is simply 0.
  const PlatformValue partial = PlatformValue::Dictionary(
      {{"w", PlatformValue::String("40.5")}, {"y", PlatformValue::Integer(3)}});
  const viewkit::Rect r = ZQTheming::dimensionsFromItem(&partial);
  EXPECT_TRUE(std::isinf(r.origin.x));
  EXPECT_EQ(r.origin.y, 3);
  EXPECT_EQ(r.size.width, 40.5f);
  EXPECT_EQ(r.size.height, 0);
}

TEST_F(ThemingTest, ColourStringsAndTheMasterReaders) {
  theming().setCurrentTheme(std::string("lantreltheme"));
  struct Case {
    std::optional<std::string> text;
    const char* hex;
  };
  // Eight digits are red, green, blue and alpha; six get alpha FF. Ten digits are no valid length,
  // so only the first six count: "00FF0080FF" gives 00FF00FF and its 80 is dropped. "highlight" is
  // looked up as a name. A pair that is not hexadecimal counts as 00, so "ZZ8000" gives 008000FF.
  // A null or one-character text gives opaque black.
  const Case cases[] = {
      {std::string("00FF0080"), "00FF0080"},   {std::string("00FF00"), "00FF00FF"},
      {std::string("00FF0080FF"), "00FF00FF"}, {std::string("highlight"), "FFCC00FF"},
      {std::string("ZZ8000"), "008000FF"},     {std::nullopt, "000000FF"},
      {std::string("F"), "000000FF"},          {std::string(""), "000000FF"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Hex(theming().uiColorFromString(c.text)), c.hex) << c.text.value_or("(nil)");
  EXPECT_EQ(Hex(theming().getMasterConfigTableBackgroundColour()), "203040FF");
  EXPECT_EQ(Hex(theming().getMasterConfigTableHeaderColour()), "102030CC");
  EXPECT_EQ(Hex(theming().getMasterConfigTableItemSeparatorColor()), "445566FF");
  EXPECT_EQ(theming().getMasterConfigTableSeparatorStyle(), 1);
  EXPECT_EQ(theming().getMasterConfigTableHeaderHeight(), 24);
  EXPECT_EQ(theming().getMasterConfigScrollIndicatorStyle(), 1);  // "black"
  // The id has to match in full: one extra letter at the end finds no colour, and the result is
  // empty instead of a default.
  EXPECT_FALSE(theming().getMasterConfigShortcutColorFromId("tablescrollindicatorcolorx"));
  // Without the indicator key the style is white; separators need exactly 1.
  ZQSkin master = theming().getMasterDictionary();
  // The master dictionary is shared as well, and the readers consult it on each call, so the edits
  // made here show in the results below. A missing header height reads as 0.
  master->Remove("tablescrollindicatorcolor");
  master->Set("tableitemshaveseparator", PlatformValue::Integer(2));
  master->Remove("tablegroupheaderheight");
  EXPECT_EQ(theming().getMasterConfigScrollIndicatorStyle(), 2);
  EXPECT_EQ(theming().getMasterConfigTableSeparatorStyle(), 0);
  EXPECT_EQ(theming().getMasterConfigTableHeaderHeight(), 0);
  master->Set("tablescrollindicatorcolor", PlatformValue::String("white"));
  EXPECT_EQ(theming().getMasterConfigScrollIndicatorStyle(), 2);
}

TEST_F(ThemingTest, ImagePathsStripTheSchemeAndPickTheVariantForTheScreen) {
  EXPECT_EQ(ZQTheming::at2xStringFromPath("images/a.png"), "images/a@2x.png");
  EXPECT_EQ(ZQTheming::at2xStringFromPath("images/a"), "images/a@2x");
  // Only a dot after the last slash starts an extension. The dot in "images.v2" belongs to a
  // folder, so the suffix goes to the end of the path and not after "images".
  EXPECT_EQ(ZQTheming::at2xStringFromPath("images.v2/a"), "images.v2/a@2x");
  theming().setCurrentTheme(std::string("lantreltheme"));
  ZQImage badge =
      theming().getImageFromPath(std::string("theme://images/global_components/badge.png"));
  ASSERT_NE(badge, nullptr);
  EXPECT_EQ(badge->sourceName, "images/global_components/badge@2x.png");
  EXPECT_EQ(badge->PixelWidth(), 52);
  // Decoded once: the same picture comes back without decoding the file again.
  const size_t decoded = theming().decodedBytes();
  // Asked for without the scheme this time, and still the same object: both spellings lead to one
  // cached picture.
  EXPECT_EQ(theming().getImageFromPath(std::string("images/global_components/badge.png")), badge);
  EXPECT_EQ(theming().decodedBytes(), decoded);
  EXPECT_EQ(theming().getImageFromPath(std::string("")), nullptr);
  EXPECT_EQ(theming().getImageFromPath(std::nullopt), nullptr);
  EXPECT_EQ(theming().getImageFromPath(std::string("images/none.png")), nullptr);
  // A single-resolution profile takes a plain file already extracted; otherwise it extracts
  // the double-resolution one first, and after the main thread's resize the plain file.
  ZQTheming::releaseSharedInstance();
  // The instance was released first, so pictures cached at scale 2.0 cannot answer for the new
  // scale.
  GetDevice().profile.screenScale = 1.0f;
  theming().setCurrentTheme(std::string("lantreltheme"));
  badge = theming().getImageFromPath(std::string("images/global_components/badge.png"));
  ASSERT_NE(badge, nullptr);
  EXPECT_EQ(badge->sourceName, "images/global_components/badge@2x.png");
  // Until this runs, the lookup answers with the double-resolution picture. Afterwards it finds
  // the plain file, 26 pixels wide, half of 52.
  Turn();
  badge = theming().getImageFromPath(std::string("images/global_components/badge.png"));
  ASSERT_NE(badge, nullptr);
  EXPECT_EQ(badge->sourceName, "images/global_components/badge.png");
  EXPECT_EQ(badge->PixelWidth(), 26);
}

TEST_F(ThemingTest, ASingleResolutionScreenHalvesADoubleOnlyImageOnDiskOnce) {
  GetDevice().profile.screenScale = 1.0f;
  theming().setCurrentTheme(std::string("lantreltheme"));
  ZQImage first = theming().getImageFromPath(std::string("images/tabs/tab_down.png"));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->PixelWidth(), 214);  // the double-resolution image, returned unchanged
  EXPECT_TRUE(Exists(Extracted("images/tabs/tab_down@2x.png")));
  Turn();  // the resize runs on the main thread
  const std::string half = Extracted("images/tabs/tab_down.png");
  ASSERT_TRUE(Exists(half));
  // The double-resolution file is removed once the half-size one is written, so later lookups find
  // only the plain file and nothing is halved twice.
  EXPECT_FALSE(Exists(Extracted("images/tabs/tab_down@2x.png")));
  // pngfix comes with libpng and exits with 0 for a well-formed file, which checks the written PNG
  // independently of the SDK's own decoder.
  EXPECT_EQ(std::system(("pngfix -q " + half + " > /dev/null").c_str()), 0);
  ZQImage second = theming().getImageFromPath(std::string("images/tabs/tab_down.png"));
  ASSERT_NE(second, nullptr);
  // Half of the 214 pixels seen before the resize.
  EXPECT_EQ(second->PixelWidth(), 107);
  EXPECT_EQ(second->PixelHeight(), 49);
  EXPECT_EQ(second->sourceName, "images/tabs/tab_down.png");
}

TEST_F(ThemingTest, CraftedPathsNeverLeaveTheThemeFolder) {
  GetDevice().profile.screenScale = 1.0f;
  theming().setCurrentTheme(std::string("lantreltheme"));
  // Extracting one file makes the theme folder exist on disk. Without it, a path that climbs out
  // with ".." would fail to resolve anyway and the test would prove nothing.
  theming().getMasterDictionary();
  // A picture outside the theme, where "../.." from the theme folder leads.
  const std::string outside = GetUserCachesFolder() + "/lantrel_themes/secret@2x.png";
  // The "@2x" name is the one a lookup of "secret.png" would try first at scale 1.0f, and the one
  // a resize would delete afterwards.
  std::ofstream(outside) << "not read";
  // The forms are a plain climb, a climb behind the scheme, an absolute path, a climb that first
  // enters a folder of the theme and so needs one more "..", and a climb written with backslashes.
  const char* paths[] = {"../../secret.png", "theme://../../secret.png", "/etc/passwd",
                         "images/../../../secret.png", "..\\..\\secret.png"};
  for (const char* path : paths) {
    SCOPED_TRACE(path);
    EXPECT_EQ(theming().getImageFromPath(std::string(path)), nullptr);
    EXPECT_FALSE(theming().getDataFromThemeForFilePath(path, true).has_value());
  }
  // Runs any resize the lookups may have queued, so that its effects would be visible to the
  // checks below.
  Turn();
  EXPECT_TRUE(Exists(outside));  // nothing was halved over it or deleted
  EXPECT_FALSE(Exists(GetUserCachesFolder() + "/lantrel_themes/secret.png"));
  // The resize is also called directly, with the target first and the source second, because the
  // lookups above return before reaching it.
  theming().resizeThemeImage("../../secret.png", "../../secret@2x.png");
  EXPECT_TRUE(Exists(outside));
}

TEST_F(ThemingTest, CapabilitiesInTheirOrderCachedAndNoneForAnHttpTheme) {
  EXPECT_EQ(theming().themeCapsString(), std::nullopt);  // no theme path yet
  theming().setCurrentTheme(std::string("lantreltheme"));
  EXPECT_EQ(theming().themeCapsString(),
            "form_switchpicturetwoline,giftingtab,challengestab,findfriendsimages");
  // The string is kept from the first call: emptying the shared navigation skins afterwards leaves
  // it unchanged.
  theming().getSkinDescription("globalnav_portrait")->Remove("items");
  theming().getSkinDescription("globalnav_landscape")->Remove("items");
  EXPECT_EQ(theming().themeCapsString(),
            "form_switchpicturetwoline,giftingtab,challengestab,findfriendsimages");
  EXPECT_TRUE(theming().statusBarSkinInTheme());
  EXPECT_TRUE(theming().backgroundImageInTheme());

  // A new instance is needed here, since the capabilities cached for lantreltheme would otherwise
  // still be held.
  ZQTheming::releaseSharedInstance();
  // An HTTP address is accepted as the current theme without any archive behind it, so data,
  // images and capabilities all come back empty.
  EXPECT_EQ(theming().setCurrentTheme(std::string("http://127.0.0.1:9/theme")),
            "http://127.0.0.1:9/theme");
  EXPECT_TRUE(theming().currentThemeIsHttp());
  EXPECT_FALSE(theming().getDataFromThemeForFilePath("master.ctd", true).has_value());
  EXPECT_EQ(theming().getImageFromPath(std::string("images/rows/row.png")), nullptr);
  EXPECT_EQ(theming().themeCapsString(), std::nullopt);
}

TEST_F(ThemingTest, AnArchiveWithoutARootFolderKeepsItsFilesAtTheTop) {
  InstallTheme("flattheme");
  EXPECT_EQ(theming().setCurrentTheme(std::string("flattheme")), "flattheme");
  // With no root folder in the archive, the second folder level is missing too, and files land
  // directly in lantrel_themes/flattheme.
  EXPECT_EQ(theming().themeRootDirectory(), "");
  ASSERT_NE(theming().getMasterDictionary(), nullptr);
  EXPECT_TRUE(Exists(GetUserCachesFolder() + "/lantrel_themes/flattheme/master.ctd"));
  EXPECT_NE(theming().getImageFromPath(std::string("images/rows/row.png")), nullptr);
}

TEST_F(ThemingTest, StockDescriptionsAndTheBackBarInsertedOnce) {
  auto two = theming().uiDescriptionForTwoButtonDialogWithTitle("T", "B", "Yes", "No");
  EXPECT_EQ(two->_fetchPriority, 10000u);
  // The description is built locally and not fetched, so it has no address.
  EXPECT_FALSE(two->_url.has_value());
  EXPECT_EQ(two->_mainDataDictionary->Find("uitype")->StringValue(), "dialog_twobutton");
  const PlatformValue* data = two->_mainDataDictionary->Find("uidata");
  EXPECT_EQ(data->Find("buttontext2")->StringValue(), "No");
  // The type is written twice, as "uitype" on the page and as "type" in its element, and the two
  // must agree.
  EXPECT_EQ(data->Find("type")->StringValue(), "dialog_twobutton");
  auto none = theming().uiDescriptionForNoConnection();
  const PlatformValue* element = none->_mainDataDictionary->Find("uidata");
  EXPECT_EQ(element->Find("title")->StringValue(), "Internet Unavailable");
  EXPECT_EQ(element->Find("body")->StringValue(),
            "\nYou are not currently connected to the Internet.\n\nPlease try again later.");
  EXPECT_EQ(element->Find("buttontext1")->StringValue(), "OK");
  EXPECT_EQ(none->_mainDataDictionary->Find("uitype")->StringValue(), "dialog_onebutton");
  EXPECT_EQ(theming()
                .uiDescriptionForPopupWithTitle("a", "b")
                ->_mainDataDictionary->Find("uitype")
                ->StringValue(),
            "popup");
  EXPECT_EQ(
      theming().uiDescriptionForSplashDialog()->_mainDataDictionary->Find("uitype")->StringValue(),
      "dialog_splash");
  StartSession();
  EXPECT_EQ(theming()
                .uiDescriptionForFullScreenSplashAsLandscape(true)
                ->_mainDataDictionary->Find("uitype")
                ->StringValue(),
            "splash_landscape");
  EXPECT_EQ(theming()
                .uiDescriptionForFullScreenSplashAsLandscape(false)
                ->_mainDataDictionary->Find("uidata")
                ->Find("type")
                ->StringValue(),
            "splash_portrait");

  // This page has no data yet, and so no group that could take the bar.
  ZQUIDescription page(std::nullopt, 10, 0);
  ZQTheming::addBackButttonBarToUiDescription(&page);  // no groups: nothing
  EXPECT_EQ(page.numberOfGroups(), 0);
  page._mainDataDictionary = PlatformValue::Dictionary(
      {{"groups", PlatformValue::Array({PlatformValue::Dictionary(
                      {{"items", PlatformValue::Array({PlatformValue::Dictionary(
                                     {{"type", PlatformValue::String("row")}})})}})})}});
  ZQTheming::addBackButttonBarToUiDescription(&page);
  ZQTheming::addBackButttonBarToUiDescription(&page);
  ZQTheming::addBackButttonBarToUiDescription(nullptr);
  // One row and one bar, not three items: the second call finds the bar in place, and the null
  // page is ignored. In the accessors below the item index comes first and the group second.
  ASSERT_EQ(page.itemsInGroup(0), 2);
  EXPECT_EQ(page.elementForItem(0, 0)->Find("type")->StringValue(), "back_bar");
  EXPECT_EQ(page.elementForItem(0, 0)->Find("backtext")->StringValue(), "Back");
  EXPECT_EQ(page.elementForItem(1, 0)->Find("type")->StringValue(), "row");
}
