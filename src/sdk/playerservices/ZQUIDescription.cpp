/*
 * Reads a screen description from the data dictionary: groups of items, tabs, a flat element, and
 * words that steer caching and the interface. Lookups go through small helpers that turn missing
 * or misshapen data into null, zero or nothing, so loops over absent groups simply do not run.
 * Items can be removed or inserted in place, which changes the indices that later lookups use. The
 * prefetch methods walk the same groups and queue linked screens and images with the shared fetch
 * manager, skipping what is already fresh this session.
 */
#include "playerservices/ZQUIDescription.h"

#include "playerservices/ServiceStandIns.h"
#include "playerservices/ZQFetchManager.h"
#include "playerservices/ZQServerDataClasses.h"

namespace {

// Base priority for images; the image's position goes alongside it as the sub-priority.
constexpr uint32_t kImagePrefetchPriority = 400;

// Matches a substring, so one field can carry several words: "mutable,no_cache" matches both
// "mutable" and "no_cache".
bool Contains(const PlatformValue* text, const char* word) {
  return text != nullptr && text->IsString() && text->StringValue().find(word) != std::string::npos;
}

// The result points into the array's own storage, so inserting or removing items can leave it
// dangling. An index outside the array gives null.
const PlatformValue* At(const PlatformValue* array, int index) {
  if (array == nullptr || !array->IsArray() || index < 0 ||
      static_cast<size_t>(index) >= array->GetItems().size())
    return nullptr;
  return &array->GetItems()[static_cast<size_t>(index)];
}

int Count(const PlatformValue* array) {
  return array != nullptr && array->IsArray() ? static_cast<int>(array->GetItems().size()) : 0;
}

// Accepts a null object, which lets callers pass the result of Group or elementForItem straight
// in.
std::optional<std::string> Text(const PlatformValue* object, const char* key) {
  const PlatformValue* value = object != nullptr ? object->Find(key) : nullptr;
  return value != nullptr && value->IsString() ? std::optional<std::string>(value->StringValue())
                                               : std::nullopt;
}

}  // namespace

// Goes through the NoInit base constructor and sets the type number, 2, in its own body instead of
// taking it from the typed template.
ZQUIDescription::ZQUIDescription(std::optional<URL> url, uint32_t priority, uint32_t subPriority,
                                 int viewType)
    : ZQAbstractServerData(NoInit{}) {
  _url = std::move(url);
  // The sum is kept as one number: 10000 and 3 give 10003.
  _fetchPriority = priority + subPriority;
  _dataType = 2;
  _uiViewType = viewType;
}

const PlatformValue* ZQUIDescription::Field(const char* key) const {
  if (!_mainDataDictionary || !_mainDataDictionary->IsDictionary()) return nullptr;
  return _mainDataDictionary->Find(key);
}

std::optional<std::string> ZQUIDescription::viewTitle() const {
  const PlatformValue* title = Field("title");
  return title != nullptr && title->IsString() ? std::optional<std::string>(title->StringValue())
                                               : std::nullopt;
}

// Missing, non-text and unknown types all give 0, so callers cannot tell these cases apart.
int ZQUIDescription::uiType() const {
  const PlatformValue* type = Field("uitype");
  if (type == nullptr || !type->IsString()) return 0;
  const std::string& text = type->StringValue();
  return text == "groupedtable" ? 1 : text == "plaintable" ? 2 : text == "toplevel" ? 3 : 0;
}

bool ZQUIDescription::CacheWord(const char* word) const { return Contains(Field("cache"), word); }
bool ZQUIDescription::isCacheControlInitial() const { return CacheWord("basedata"); }
// "no_cache" implies mutable, so a description with only that word answers true both here and in
// isCacheControlNoCache.
bool ZQUIDescription::isCacheControlMutable() const {
  return CacheWord("mutable") || CacheWord("no_cache");
}
bool ZQUIDescription::isCacheControlUpdateGlobalNav() const {
  return CacheWord("update_global_nav");
}
bool ZQUIDescription::isCacheControlUpdatePlayerData() const {
  return CacheWord("update_user_data");
}
bool ZQUIDescription::isCacheControlSwitchedUser() const { return CacheWord("switched_user"); }
bool ZQUIDescription::isCacheControlNoCache() const { return CacheWord("no_cache"); }
bool ZQUIDescription::isCacheControlViewStackUseRedirect() const {
  return CacheWord("stack_use_redirect");
}
bool ZQUIDescription::isCacheControlRetainPostData() const { return CacheWord("retainpostdata"); }
// Closed and open are tested separately; without a "uicontrol" text both are false.
bool ZQUIDescription::isUIControlClosed() const { return Contains(Field("uicontrol"), "closed"); }
bool ZQUIDescription::isUIControlOpen() const { return Contains(Field("uicontrol"), "open"); }

int ZQUIDescription::numberOfGroups() const { return Count(Field("groups")); }

const PlatformValue* ZQUIDescription::Group(int group) const { return At(Field("groups"), group); }

std::optional<std::string> ZQUIDescription::titleForGroup(int group) const {
  return Text(Group(group), "title");
}

// A group that does not exist and a group without an "items" array both count as 0.
int ZQUIDescription::itemsInGroup(int group) const {
  const PlatformValue* entry = Group(group);
  return Count(entry != nullptr ? entry->Find("items") : nullptr);
}

// The item index comes before the group index, the reverse of how the data nests. Swapped
// arguments still compile, since both are int.
const PlatformValue* ZQUIDescription::elementForItem(int item, int group) const {
  const PlatformValue* entry = Group(group);
  return At(entry != nullptr ? entry->Find("items") : nullptr, item);
}

std::optional<std::string> ZQUIDescription::elementTypeForItem(int item, int group) const {
  return Text(elementForItem(item, group), "type");
}

// Repeats the bounds and kind checks of the read path because the edit needs a non-const pointer
// into the dictionary. Null means there is nothing to edit, and both callers then do nothing.
PlatformValue* ZQUIDescription::MutableItems(int group) {
  if (!_mainDataDictionary) return nullptr;
  PlatformValue* groups = _mainDataDictionary->FindMutable("groups");
  if (groups == nullptr || !groups->IsArray() || group < 0 ||
      static_cast<size_t>(group) >= groups->GetItems().size())
    return nullptr;
  PlatformValue* items = groups->GetMutableItems()[static_cast<size_t>(group)].FindMutable("items");
  return items != nullptr && items->IsArray() ? items : nullptr;
}

// An index out of range is ignored without notice. Items after the removed one move down by one,
// so a caller removing several should go from the highest index to the lowest.
void ZQUIDescription::removeElementForItem(int item, int group) {
  PlatformValue* items = MutableItems(group);
  if (items == nullptr || item < 0 || static_cast<size_t>(item) >= items->GetItems().size()) return;
  items->GetMutableItems().erase(items->GetMutableItems().begin() + item);
}

void ZQUIDescription::insertElement(const PlatformValue& element, int index, int group) {
  PlatformValue* items = MutableItems(group);
  // An index equal to the size is allowed and appends: with three items, 3 adds at the end and 4
  // is ignored.
  if (items == nullptr || index < 0 || static_cast<size_t>(index) > items->GetItems().size())
    return;
  items->GetMutableItems().insert(items->GetMutableItems().begin() + index, element);
}

int ZQUIDescription::numberOfTabs() const { return Count(Field("tabs")); }
const PlatformValue* ZQUIDescription::elementForTab(int index) const {
  return At(Field("tabs"), index);
}
// Returned whatever its kind, so the caller has to check it before reading fields.
const PlatformValue* ZQUIDescription::flatUIElement() const { return Field("uidata"); }
bool ZQUIDescription::hasEventDictionary() const { return Field("event") != nullptr; }
const PlatformValue* ZQUIDescription::eventDictionary() const { return Field("event"); }

bool ZQUIDescription::containsActivateUi() const {
  for (int group = 0; group < numberOfGroups(); ++group) {
    for (int item = 0; item < itemsInGroup(group); ++item) {
      const PlatformValue* element = elementForItem(item, group);
      const std::optional<std::string> href = Text(element, "href");
      const std::optional<std::string> text = Text(element, "text");
      // An entry needs both a link and a text to count, and one whose text is exactly "Cancel" is
      // passed over even if its link would match.
      if (!href || !text || *text == "Cancel") continue;
      // The first two links must match in full, while the other two may appear anywhere in the
      // link, so they also match with further text after them.
      if (*href == "lantrel://activateui" || *href == "lantrel://activateuiasguest" ||
          href->find("lantrel-activateui://") != std::string::npos ||
          href->find("lantrel-activateuiasguest://") != std::string::npos)
        return true;
    }
  }
  return false;
}

// Searches group by group and item by item, and the first match wins. Having the "redirect" key is
// enough, whatever its value. The pointer refers to the dictionary's own element, so use it before
// editing the items.
const PlatformValue* ZQUIDescription::uiElementForRedirect() const {
  for (int group = 0; group < numberOfGroups(); ++group)
    for (int item = 0; item < itemsInGroup(group); ++item)
      if (const PlatformValue* element = elementForItem(item, group);
          element != nullptr && element->Find("redirect") != nullptr)
        return element;
  return nullptr;
}

// Queues the screens linked by items that have both "prefetch" and "href". The "prefetch" number
// becomes the sub-priority: base 100 with "prefetch" 5 makes a new description with priority 105,
// while the queue receives 100 and 5 separately.
void ZQUIDescription::queuePrefetchItemsWithBasePriority(uint32_t basePriority) {
  ZQFetchManager& fetch = ZQFetchManager::sharedInstance();
  for (int group = 0; group < numberOfGroups(); ++group) {
    for (int item = 0; item < itemsInGroup(group); ++item) {
      const PlatformValue* element = elementForItem(item, group);
      const PlatformValue* prefetch = element != nullptr ? element->Find("prefetch") : nullptr;
      const std::optional<std::string> href = Text(element, "href");
      if (prefetch == nullptr || !href) continue;
      const uint32_t subPriority = static_cast<uint32_t>(prefetch->IntegerValue());
      std::shared_ptr<ZQAbstractServerData> known = fetch.serverDataForURL(*href);
      // An unknown link gets a new description. A known one that is fresh this session is skipped,
      // and a known but stale one is queued again as the same object.
      if (!known)
        known = std::make_shared<ZQUIDescription>(URL::Parse(*href), basePriority, subPriority);
      else if (known->_freshThisSession)
        continue;
      fetch.queueServerDataForFetchWithPriority(known, basePriority, subPriority);
    }
  }
}

// An empty optional means there was no data to look at; an empty list means there was data but no
// image had to be queued.
std::optional<std::vector<std::string>> ZQUIDescription::queuePrefetchImageUrls() {
  if (!_mainDataDictionary) return std::nullopt;
  std::vector<std::string> queued;
  for (int group = 0; group < numberOfGroups(); ++group) {
    // Counts the queued images of one group and restarts for the next. Skipped images leave no
    // gap: if the first of three banners is already fresh, the other two get 0 and 1.
    uint32_t position = 0;
    for (int item = 0; item < itemsInGroup(group); ++item) {
      const std::optional<std::string> type = elementTypeForItem(item, group);
      if (!type || (*type != "banner" && *type != "lite_banner")) continue;
      const std::optional<std::string> image = Text(elementForItem(item, group), "image");
      if (prefetchImageUrl(image, position)) {
        // The dereference is sound because prefetchImageUrl returns false when there is no URL.
        queued.push_back(*image);
        ++position;
      }
    }
  }
  return queued;
}

// Looks only in the first group and, unlike queuePrefetchImageUrls, does not check the item's
// type. A row out of range yields no URL, so nothing is queued.
void ZQUIDescription::queuePrefetchImageUrlByRowIndex(int row) {
  if (!_mainDataDictionary) return;
  prefetchImageUrl(Text(elementForItem(row, 0), "image"), 0);
}

// True means the image was queued by this call. A missing URL, the placeholder "blank" and an
// image already fresh this session give false, which queuePrefetchImageUrls relies on for its list
// and positions.
bool ZQUIDescription::prefetchImageUrl(const std::optional<std::string>& url,
                                       uint32_t priorityIndex) {
  if (!url || *url == "blank") return false;
  ZQFetchManager& fetch = ZQFetchManager::sharedInstance();
  std::shared_ptr<ZQAbstractServerData> known = fetch.serverDataForURL(*url);
  if (!known)
    known = std::make_shared<ZQImageData>(URL::Parse(*url));
  else if (known->_freshThisSession)
    return false;
  fetch.queueServerDataForFetchWithPriority(known, kImagePrefetchPriority, priorityIndex);
  return true;
}
