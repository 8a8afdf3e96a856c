// UI descriptions: the page accessors over a page as the service writes it, the cache and
// interface words, activation and redirect elements, and what prefetching queues.
#include <gtest/gtest.h>

#include "SdkTestFixture.h"
#include "playerservices/ZQFetchManager.h"
#include "playerservices/ZQJSON.h"
#include "playerservices/ZQUIDescription.h"

namespace {

using UIDescriptionTest = SdkTest;

// Puts parsed JSON straight into a page, with no fetch. The parse result is dereferenced
// unchecked, so the text must be valid JSON.
ZQUIDescription Page(const std::string& data) {
  ZQUIDescription page(URL::Parse("https://h/lite/home.cuid"), 10, 0);
  page._mainDataDictionary = *ZQJSONRead(data);
  return page;
}

TEST_F(UIDescriptionTest, StylesAndWords) {
  const std::pair<const char*, int> styles[] = {
      {"groupedtable", 1}, {"plaintable", 2}, {"toplevel", 3}, {"GroupedTable", 0}, {"x", 0}};
  // Type words are matched with letter case, and unknown ones give 0. Only "groupedtable" maps to
  // table style 1; "plaintable" is type 2 and still has style 0.
  for (const auto& [text, style] : styles) {
    ZQUIDescription page = Page(std::string("{\"uitype\":\"") + text + "\"}");
    EXPECT_EQ(page.uiType(), style) << text;
    EXPECT_EQ(page.uiTypeAsTableViewStyle(), style == 1 ? 1 : 0);
  }
  // A page whose data has not arrived answers with defaults instead of failing.
  ZQUIDescription none(URL::Parse("https://h/x.cuid"), 1, 0);
  EXPECT_EQ(none.uiType(), 0);
  EXPECT_FALSE(none.isCacheControlInitial());
  EXPECT_EQ(none.numberOfGroups(), 0);

  ZQUIDescription both = Page(R"({"cache":"basedata,mutable","uicontrol":"open"})");
  EXPECT_TRUE(both.isCacheControlInitial());
  EXPECT_TRUE(both.isCacheControlMutable());
  EXPECT_FALSE(both.isCacheControlNoCache());
  EXPECT_TRUE(both.isUIControlOpen());
  EXPECT_FALSE(both.isUIControlClosed());
  ZQUIDescription words = Page(
      R"({"cache":"no_cache update_global_nav|update_user_data switched_user stack_use_redirect retainpostdata BASEDATA","title":"News"})");
  EXPECT_TRUE(words.isCacheControlNoCache());
  // True although "mutable" is not in this list: the other words are enough for it.
  EXPECT_TRUE(words.isCacheControlMutable());
  EXPECT_TRUE(words.isCacheControlUpdateGlobalNav());
  EXPECT_TRUE(words.isCacheControlUpdatePlayerData());
  EXPECT_TRUE(words.isCacheControlSwitchedUser());
  EXPECT_TRUE(words.isCacheControlViewStackUseRedirect());
  EXPECT_TRUE(words.isCacheControlRetainPostData());
  EXPECT_FALSE(words.isCacheControlInitial());  // letter case counts
  EXPECT_FALSE(words.doNotCache());             // the word is no envelope flag
  EXPECT_EQ(words.viewTitle(), "News");
}

TEST_F(UIDescriptionTest, GroupsItemsAndCheckedIndices) {
  ZQUIDescription page = Page(R"({"groups":[
      {"title":"A","items":[{"type":"link","href":"lantrel://activateui","text":"Cancel"},
                            {"type":"bar","redirect":1,"text":"r"}]},
      {"title":"B","items":[{"type":"link","href":"x lantrel-activateuiasguest://go","text":"Go"}]},
      {"title":"C"}],
      "tabs":[{"id":"t1"}],"uidata":{"type":"bar"},"event":{"name":"e"}})");
  // The group "C" counts although it has no "items" key; its item count is 0.
  EXPECT_EQ(page.numberOfGroups(), 3);
  EXPECT_EQ(page.titleForGroup(1), "B");
  EXPECT_EQ(page.itemsInGroup(0), 2);
  EXPECT_EQ(page.itemsInGroup(2), 0);
  EXPECT_EQ(page.elementTypeForItem(1, 0), "bar");
  // Compares pointers: the redirect element is the page's own item, the one with "redirect" set,
  // and not a copy.
  EXPECT_EQ(page.uiElementForRedirect(), page.elementForItem(1, 0));
  // The "Go" link in group "B" decides this. Its address is recognised even with "x " in front,
  // whereas the "Cancel" link does not count despite its activation address.
  EXPECT_TRUE(page.containsActivateUi());
  EXPECT_EQ(page.numberOfTabs(), 1);
  EXPECT_TRUE(page.elementForTab(0));
  EXPECT_TRUE(page.flatUIElement());
  EXPECT_TRUE(page.hasEventDictionary());
  // Indices the server's page does not have answer nothing.
  for (const auto& [item, group] : {std::pair{0, 3}, {2, 0}, {-1, 0}, {0, -1}, {0, 2}}) {
    // The pairs are item, then group: a group past the end, an item past the end, a negative item,
    // a negative group, and a group without items.
    EXPECT_EQ(page.elementForItem(item, group), nullptr) << item << "," << group;
    EXPECT_FALSE(page.elementTypeForItem(item, group));
  }
  EXPECT_EQ(page.itemsInGroup(7), 0);
  EXPECT_FALSE(page.titleForGroup(-2));
  EXPECT_EQ(page.elementForTab(1), nullptr);
  // Out-of-range edits are ignored, not moved to the nearest valid place: inserting at 9 does not
  // append, so the count stays 2.
  page.removeElementForItem(5, 0);
  page.removeElementForItem(1, 9);
  page.insertElement(PlatformValue::Dictionary(), 9, 0);
  EXPECT_EQ(page.itemsInGroup(0), 2);
  // Only the "Cancel" link is left: no activation.
  page.removeElementForItem(0, 1);
  EXPECT_FALSE(page.containsActivateUi());
  page.insertElement(*ZQJSONRead(R"({"type":"x"})"), 0, 0);
  EXPECT_EQ(page.elementTypeForItem(0, 0), "x");
}

TEST_F(UIDescriptionTest, PrefetchingQueuesLinkedPagesAndBanners) {
  ZQUIDescription page = Page(R"({"groups":[
      {"items":[{"href":"https://h/lite/a.cuid","prefetch":5},{"prefetch":3},
                {"type":"banner","image":"https://img/1.png"},{"type":"lite_banner","image":"blank"},
                {"type":"lite_banner","image":"https://img/2.png"},{"type":"link","image":"https://img/3.png"}]},
      {"items":[{"type":"banner","image":"https://img/4.png"}]}]})");
  trace.Clear();
  // An item needs both "prefetch" and "href" to queue a page. The first gives 100 + 5 = 105; the
  // second has only a priority and queues nothing.
  page.queuePrefetchItemsWithBasePriority(100);
  // Banners are collected across all groups in page order. The "blank" image is skipped, and so is
  // the picture of the plain link.
  EXPECT_EQ(
      page.queuePrefetchImageUrls(),
      (std::vector<std::string>{"https://img/1.png", "https://img/2.png", "https://img/4.png"}));
  page.queuePrefetchImageUrlByRowIndex(2);
  // There is no row 40, and the call adds no entry.
  page.queuePrefetchImageUrlByRowIndex(40);
  // The fetch queue, sorted by priority; the repeated banner renewed the queued object.
  std::vector<std::string> queued;
  for (const auto& data : ZQFetchManager::sharedInstance().fetchQueue())
    queued.push_back(ZQAbstractServerData::stringFromDataType(data->_dataType) + " " +
                     data->_url->absoluteString() + " " + std::to_string(data->_fetchPriority));
  // The lowest number comes first. There is one entry per address, the page and three images, even
  // though banners were queued more than once.
  EXPECT_EQ(queued, (std::vector<std::string>{
                        "uidesc https://h/lite/a.cuid 105", "image https://img/1.png 400",
                        "image https://img/4.png 400", "image https://img/2.png 401"}));
  ZQUIDescription empty(URL::Parse("https://h/x.cuid"), 1, 0);
  // A page without data gives nullopt, while a page with data but no banners gives an empty list,
  // so callers can tell the two apart.
  EXPECT_EQ(empty.queuePrefetchImageUrls(), std::nullopt);
  EXPECT_EQ(Page("{}").queuePrefetchImageUrls(), std::vector<std::string>{});
}

}  // namespace
