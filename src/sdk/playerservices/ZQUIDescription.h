// A UI description: a server-data object of type 2 ("uidesc") whose data dictionary describes
// one page of the SDK's interface (title, table style, groups of items, tabs, cache-control and
// interface-control words, an event), with the accessors the pages read it through and the
// prefetching of the pages and banner images it links to. Its initialisers set URL, priority,
// type and view type without the base initialiser, so the time stamp stays unset until a parsed
// envelope gives one. The page comes from the server: every index is checked, and an index out
// of range answers nothing.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "playerservices/ZQAbstractServerData.h"

class ZQUIDescription : public ZQAbstractServerData {
 public:
  // initWithURL:andPriority:andSubPriority:fromUIView: (view type 1: full-screen or tablet
  // pages; 2: pull-tab or embedded pages).
  ZQUIDescription(std::optional<URL> url, uint32_t priority, uint32_t subPriority,
                  int viewType = 1);

  std::optional<std::string> viewTitle() const;
  // 1 "groupedtable", 2 "plaintable", 3 "toplevel", else 0 (letter case counts).
  int uiType() const;
  int uiTypeAsTableViewStyle() const { return uiType() == 1 ? 1 : 0; }

  bool isCacheControlInitial() const;
  bool isCacheControlMutable() const;
  bool isCacheControlUpdateGlobalNav() const;
  bool isCacheControlUpdatePlayerData() const;
  bool isCacheControlSwitchedUser() const;
  bool isCacheControlNoCache() const;
  bool isCacheControlViewStackUseRedirect() const;
  bool isCacheControlRetainPostData() const;
  bool isUIControlClosed() const;
  bool isUIControlOpen() const;

  int numberOfGroups() const;
  std::optional<std::string> titleForGroup(int group) const;
  int itemsInGroup(int group) const;
  const PlatformValue* elementForItem(int item, int group) const;
  std::optional<std::string> elementTypeForItem(int item, int group) const;
  void removeElementForItem(int item, int group);
  void insertElement(const PlatformValue& element, int index, int group);
  int numberOfTabs() const;
  const PlatformValue* elementForTab(int index) const;
  const PlatformValue* flatUIElement() const;
  bool hasEventDictionary() const;
  const PlatformValue* eventDictionary() const;
  bool containsActivateUi() const;
  const PlatformValue* uiElementForRedirect() const;

  void queuePrefetchItemsWithBasePriority(uint32_t basePriority);
  // The image URLs it queued; nothing without a data dictionary.
  std::optional<std::vector<std::string>> queuePrefetchImageUrls();
  void queuePrefetchImageUrlByRowIndex(int row);
  bool prefetchImageUrl(const std::optional<std::string>& url, uint32_t priorityIndex);

 private:
  const PlatformValue* Field(const char* key) const;
  bool CacheWord(const char* word) const;
  const PlatformValue* Group(int group) const;
  PlatformValue* MutableItems(int group);
};
