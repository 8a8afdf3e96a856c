/*
 * Draws a server-described element by walking the skin's item list and looking up each item's
 * value in the element by the item's id. Construction and updateWithUIElement first bring the form
 * model, the pressed item and the live subviews into step; drawRect then repeats part of that work
 * before it paints, and creates web views and spinners on demand. Remote images go through the
 * fetch manager, whose notice triggers a redraw that finds the data. Touches run over the same
 * item list and end in a notice, a delegate call or a changed form value. A locked set of live
 * views lets an address from a notice be turned back into a view.
 */
#include "playerservices/ui/ZQSkinnedView.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <typeinfo>

#include "platform/UrlOpening.h"
#include "platform/linux/ApplicationState.h"
#include "platform/linux/NotificationHub.h"
#include "platform/linux/PersonalData.h"
#include "platform/linux/Reachability.h"
#include "playerservices/SdkRuntime.h"
#include "playerservices/ZQDataStore.h"
#include "playerservices/ZQFetchManager.h"
#include "playerservices/ZQPrivateSession.h"
#include "playerservices/ZQServerDataClasses.h"
#include "playerservices/ui/ZQGenericTableViewController.h"
#include "playerservices/ui/ZQOriginActivityIndicatorView.h"
#include "playerservices/ui/ZQSkinnedItemRenderer.h"
#include "viewkit/Canvas.h"
#include "viewkit/Control.h"
#include "viewkit/ImageView.h"
#include "viewkit/Label.h"

using viewkit::Rect;

namespace {

const char* const kWebViewScheme = "lantrel-uiwebview://";
const char* const kContactImageScheme = "lantrel-contactimage://";

// An absent or non-string value gives no result, which callers can tell apart from a string that
// is present but empty.
std::optional<std::string> SkinnedStringOf(const PlatformValue* value) {
  if (value == nullptr || !value->IsString()) return std::nullopt;
  return value->StringValue();
}

std::optional<std::string> ItemString(const PlatformValue& item, const char* key) {
  return item.IsDictionary() ? SkinnedStringOf(item.Find(key)) : std::nullopt;
}

bool IsSwitchType(const std::string& type) {
  return type == "form_switch" || type == "form_switchwithimage" ||
         type == "form_switchpicturetwoline" || type == "form_switchpicturetwoline_disc";
}

bool IsTextType(const std::string& type) {
  return type == "form_textinput" || type == "form_passwordinput";
}

// Entries "token->target" separated by "|"; only entries with exactly two parts count.
std::vector<std::pair<std::string, std::string>> Entries(const std::optional<std::string>& text) {
  std::vector<std::pair<std::string, std::string>> entries;
  if (!text) return entries;
  size_t start = 0;
  // The last entry sets end to the text size, so start becomes size + 1 and the loop stops. For
  // example "a->b|c|d->e->f" yields only the pair (a, b): "c" has no arrow and the last entry has
  // two. Empty text or a trailing "|" gives an empty entry, which is dropped the same way.
  while (start <= text->size()) {
    size_t end = text->find('|', start);
    if (end == std::string::npos) end = text->size();
    const std::string entry = text->substr(start, end - start);
    const size_t arrow = entry.find("->");
    if (arrow != std::string::npos && entry.find("->", arrow + 2) == std::string::npos)
      entries.emplace_back(entry.substr(0, arrow), entry.substr(arrow + 2));
    start = end + 1;
  }
  return entries;
}

// Gives null both when no bytes have arrived and when the bytes do not decode, so the caller needs
// a single check.
std::shared_ptr<viewkit::Bitmap> BitmapFromImageData(ZQAbstractServerData& data) {
  if (data._receivedData && !data._receivedData->empty())
    if (auto bitmap = viewkit::Bitmap::Decode(*data._receivedData)) return bitmap;
  return nullptr;
}

}  // namespace

ZQSkinnedView::ZQSkinnedView(const Rect& frame) : View(frame) { Register(); }

ZQSkinnedView::ZQSkinnedView(std::shared_ptr<PlatformValue> element, ZQSkin skin, const Rect& frame,
                             PlatformValue* formModel, bool shouldCache)
    : View(frame),
      _uiElement(std::move(element)),
      _skinDescription(std::move(skin)),
      _formModel(formModel),
      _shouldCache(shouldCache) {
  Register();
  backgroundColor = viewkit::Color::Clear();
  opaque = false;
  // The order matters: defaults go into the form model first, then the switch or text field is set
  // from the model, and last an explicit "depressedbutton" in the element may override the pressed
  // item.
  syncFormModelAndDefaults();
  syncFormModelToUI();
  syncDepressedButtonFromUIElement();
  syncImageActivationFromUIElement();
}

namespace {
std::mutex g_LiveViewsMutex;
// Created on first use. Each access in this code holds g_LiveViewsMutex.
std::set<const void*>& LiveViews() {
  static std::set<const void*> views;
  return views;
}
}  // namespace

void ZQSkinnedView::Register() {
  std::lock_guard<std::mutex> lock(g_LiveViewsMutex);
  LiveViews().insert(this);
}

// The address is only compared with the registered ones and is not dereferenced, so one belonging
// to a destroyed view gives null. The result is a plain pointer: it does not keep the view alive
// once the lock is released.
ZQSkinnedView* ZQSkinnedView::viewForObject(const void* object) {
  std::lock_guard<std::mutex> lock(g_LiveViewsMutex);
  if (object == nullptr || LiveViews().count(object) == 0) return nullptr;
  return static_cast<ZQSkinnedView*>(const_cast<void*>(object));
}

ZQSkinnedView::~ZQSkinnedView() {
  {
    std::lock_guard<std::mutex> lock(g_LiveViewsMutex);
    LiveViews().erase(this);
  }
  // Takes away the image observers that DrawImageItem registered under this address.
  GetNotificationHub().RemoveObserver(this);
}

// An existing text field is kept and refilled from the new form model instead of being rebuilt.
void ZQSkinnedView::updateWithUIElement(std::shared_ptr<PlatformValue> element,
                                        PlatformValue* formModel, bool shouldCache) {
  _uiElement = std::move(element);
  _formModel = formModel;
  _shouldCache = shouldCache;
  syncFormModelAndDefaults();
  syncFormModelToUI();
  syncDepressedButtonFromUIElement();
  setNeedsDisplay();
}

// The result points into the element, so it must not be kept across a change or replacement of
// _uiElement.
const PlatformValue* ZQSkinnedView::ElementValue(const std::string& key) const {
  if (_uiElement == nullptr || !_uiElement->IsDictionary()) return nullptr;
  return _uiElement->Find(key);
}

std::optional<std::string> ZQSkinnedView::ElementString(const std::string& key) const {
  return SkinnedStringOf(ElementValue(key));
}

std::string ZQSkinnedView::ElementType() const { return ElementString("type").value_or(""); }

Rect ZQSkinnedView::ItemRect(const PlatformValue& item) const {
  return ZQTheming::dimensionsFromItem(&item);
}

// Sizes and lookups --------------------------------------------------------------------------

void ZQSkinnedView::updateFrameForContent() {
  if (_skinDescription == nullptr) return;
  const PlatformValue* items = _skinDescription->Find("items");
  if (items == nullptr || !items->IsArray()) return;
  // Fits the view to its stretchable text. The text comes from the element under the item's id; a
  // missing id or value counts as empty text. Both drawRect and the table cell's height
  // calculation come through here, so repeated calls must settle on the same frame.
  for (const PlatformValue& item : items->GetItems()) {
    if (ItemString(item, "type") != "stretchytext") continue;
    const std::optional<std::string> id = ItemString(item, "id");
    const std::optional<std::string> text =
        id ? ZQSkinnedItemRenderer::textFromValue(ElementValue(*id)) : std::nullopt;
    setupStretchyTextWithItem(&item, text.value_or(""));
  }
}

// The offered size is ignored; the skin's "background" item alone decides.
viewkit::Size ZQSkinnedView::sizeThatFits(viewkit::Size) const {
  const Rect background =
      ZQTheming::dimensionsFromItem(skinItemForId("background", _skinDescription.get()));
  return background.size;
}

Rect ZQSkinnedView::popoverRectForSkinItem(const std::string& itemId, int, float shift) const {
  Rect rect = ZQTheming::dimensionsFromItem(skinItemForId(itemId, _skinDescription.get()));
  rect.size.width -= shift;
  return rect;
}

const PlatformValue* ZQSkinnedView::skinItemForId(const std::string& itemId,
                                                  const PlatformValue* skin) {
  return ZQTheming::itemForId(itemId, skin);
}

// Null means that the element has no usable "formid", that there is no form model, or that nothing
// is stored yet. Callers treat these cases alike.
const PlatformValue* ZQSkinnedView::modelData() const {
  const std::optional<std::string> formId = ElementString("formid");
  if (!formId || formId->empty() || _formModel == nullptr) return nullptr;
  return _formModel->Find(*formId);
}

// Without a form id or a form model the value is dropped silently, so controls outside a form can
// call this too.
void ZQSkinnedView::setModelData(PlatformValue value) {
  const std::optional<std::string> formId = ElementString("formid");
  if (!formId || formId->empty() || _formModel == nullptr) return;
  _formModel->Set(*formId, std::move(value));
}

// With "replace" set to "name->title" and a stored text for the token "name", the result maps
// "title" to that text, and drawRect shows it for the item whose id is "title". Tokens without a
// stored text are left out, and an empty result becomes nullopt.
std::optional<PlatformValue> ZQSkinnedView::replacementDictForUiElement() const {
  PlatformValue replacements = PlatformValue::Dictionary();
  const ZQDataStore& store = ZQDataStore::sharedInstance();
  for (const auto& [token, target] : Entries(ElementString("replace")))
    if (std::optional<std::string> text = store.textForToken(token))
      replacements.Set(target, PlatformValue::String(*text));
  if (replacements.GetEntries().empty()) return std::nullopt;
  return replacements;
}

// Absent text counts as a match, and the prefix may stand anywhere in the text.
bool ZQSkinnedView::pathUrl(const std::optional<std::string>& text, const std::string& prefix) {
  return !text || text->find(prefix) != std::string::npos;
}

viewkit::Button* ZQSkinnedView::findButtonInView(viewkit::View* view) {
  if (view == nullptr) return nullptr;
  // An exact type test: a class derived from Button does not match itself, though its subviews are
  // still searched. The search goes depth first and returns the first hit.
  if (typeid(*view) == typeid(viewkit::Button)) return static_cast<viewkit::Button*>(view);
  for (const auto& sub : view->subviews())
    if (viewkit::Button* found = findButtonInView(sub.get())) return found;
  return nullptr;
}

// The redraw runs DrawImageItem again, which now looks for the fetched data in the fetch manager.
void ZQSkinnedView::fetchUpdateNotification() { setNeedsDisplay(); }

void ZQSkinnedView::setDepressedButton(std::optional<std::string> itemId) {
  _currentDepressedButton = std::move(itemId);
}

// Syncs --------------------------------------------------------------------------------------

void ZQSkinnedView::syncFormModelAndDefaults() {
  const std::optional<std::string> formId = ElementString("formid");
  // A value already in the model is left alone, so what the user entered survives when a row is
  // rebuilt or updated. Otherwise "formdefault" wins for any element type, then 0 for switches and
  // empty text for text fields.
  if (!formId || _formModel == nullptr || _formModel->Find(*formId) != nullptr) return;
  const std::string type = ElementType();
  if (const PlatformValue* initial = ElementValue("formdefault"))
    _formModel->Set(*formId, *initial);
  else if (IsSwitchType(type))
    _formModel->Set(*formId, PlatformValue::Integer(0));
  else if (IsTextType(type))
    _formModel->Set(*formId, PlatformValue::String(""));
}

void ZQSkinnedView::syncFormModelToUI() {
  const std::string type = ElementType();
  const PlatformValue* value = modelData();
  if (IsSwitchType(type)) {
    // Only the value 1 means on; a missing value or any other number means off.
    const bool on =
        value != nullptr && (value->IsNumber() || value->IsString()) && value->IntegerValue() == 1;
    // The on state is held as the pressed item id "switch", which drawRect compares with the id of
    // the skin's switch item.
    setDepressedButton(on ? std::optional<std::string>("switch") : std::nullopt);
    return;
  }
  if (!IsTextType(type)) return;
  if (_textField == nullptr) {
    const PlatformValue* item = skinItemForId("textinput", _skinDescription.get());
    if (item == nullptr) return;
    const bool password = type == "form_passwordinput";
    // A newly created password field starts empty, so the stored value is cleared first. The model
    // is then read again, because the earlier pointer may refer to the value just replaced.
    if (password) setModelData(PlatformValue::String(""));
    value = modelData();
    setupTextFieldWithItem(item, value != nullptr ? SkinnedStringOf(value) : std::nullopt,
                           password);
  } else if (value != nullptr && value->IsString()) {
    // This also runs on each draw, so the model has to follow every keystroke; otherwise a redraw
    // during typing would put the older text back. textFieldShouldChangeCharacters sees to that.
    _textField->text = value->StringValue();
  }
}

void ZQSkinnedView::syncDepressedButtonFromUIElement() {
  // An element without this key leaves the current pressed item as it is.
  if (std::optional<std::string> pressed = ElementString("depressedbutton"))
    setDepressedButton(pressed);
}

void ZQSkinnedView::syncImageActivationFromUIElement() {
  _uiActivations.clear();
  _uiDeactivations.clear();
  const ZQDataStore& store = ZQDataStore::sharedInstance();
  for (const auto& [token, target] : Entries(ElementString("activate"))) {
    if (!store.isImageActivationSetForToken(token)) continue;
    // The target must hold exactly one "@". With "tok->img@icon" and the token "tok" set in the
    // store, at is 3 and _uiActivations["icon"] becomes "img": the item id is the key and the
    // image source the value.
    const size_t at = target.find('@');
    if (at == std::string::npos || target.find('@', at + 1) != std::string::npos) continue;
    _uiActivations[target.substr(at + 1)] = target.substr(0, at);
  }
  // Here the whole target is an item id, and drawRect skips the items listed.
  for (const auto& [token, target] : Entries(ElementString("deactivate")))
    if (store.isImageActivationSetForToken(token)) _uiDeactivations.insert(target);
  if (_uiDeactivations.count("disc") != 0 && _uiElement != nullptr) {
    // A disclosure switched off: the element links nowhere any more.
    _uiElement->Remove("href");
    _uiElement->Remove("yesnoconfirm");
  }
}

// Subviews -----------------------------------------------------------------------------------

void ZQSkinnedView::setupTextFieldWithItem(const PlatformValue* item,
                                           const std::optional<std::string>& text, bool password) {
  // One field per view; later changes to its text go through syncFormModelToUI.
  if (_textField != nullptr || item == nullptr) return;
  auto field = viewkit::MakeView<viewkit::TextField>(ZQTheming::dimensionsFromItem(item));
  field->autocapitalizationType = 0;
  if (ElementString("flags").value_or("").find("emailkeyboard") != std::string::npos)
    field->keyboardType = 7;
  if (text) field->text = *text;
  field->font = viewkit::Font::System(ZQSkinnedItemRenderer::fontFromItem(item).pointSize);
  if (std::optional<viewkit::Color> colour = ZQSkinnedItemRenderer::getColourFromColourItem(item))
    field->textColor = *colour;
  field->delegate = this;
  field->returnKeyType = 9;
  field->autocorrectionType = 1;
  field->secureTextEntry = password;
  addSubview(field);
  // A plain pointer for later access; the field stays alive through the subview list.
  _textField = field.get();
}

void ZQSkinnedView::setupStretchyTextWithItem(const PlatformValue* item, const std::string& text) {
  if (item == nullptr) return;
  // This is the unstretched rectangle from the skin; the label's own frame below carries the
  // fitted height.
  const Rect itemRect = ZQTheming::dimensionsFromItem(item);
  if (_stretchyLabel == nullptr) {
    std::shared_ptr<viewkit::Label> label =
        ZQSkinnedItemRenderer::createLabelForStretchyItem(item, text, itemRect);
    addSubview(label);
    _stretchyLabel = label.get();
  }
  const Rect background =
      ZQTheming::dimensionsFromItem(skinItemForId("background", _skinDescription.get()));
  const float bx = background.IsNull() ? 0 : background.origin.x;
  const float by = background.IsNull() ? 0 : background.origin.y;
  // The label keeps its fitted height: growing the view must not stretch it again.
  const Rect labelFrame = _stretchyLabel->frame();
  // Swaps the item's nominal height for the label's real one: a background of 60 with an item of
  // 20 and a label fitted to 50 gives 60 - 20 + 50 = 90. It starts from the skin's background and
  // not from the current frame, so calling it again does not make the view grow further.
  setFrame(Rect(bx, by, background.size.width,
                background.size.height - itemRect.size.height + labelFrame.size.height));
  _stretchyLabel->setFrame(labelFrame);
}

void ZQSkinnedView::setupWebViewWithItem(const PlatformValue* item, const std::string& source) {
  if (_webView != nullptr || item == nullptr) return;
  const size_t at = source.find(kWebViewScheme);
  // Takes everything after the scheme; a source without the scheme gives an empty link.
  const std::string link = at == std::string::npos
                               ? ""
                               : source.substr(at + std::char_traits<char>::length(kWebViewScheme));
  const Rect r = ZQTheming::dimensionsFromItem(item);
  std::shared_ptr<viewkit::WebView> web = ZQSkinnedItemRenderer::createYouTubeWebViewForFrame(r);
  web->delegate = this;
  addSubview(web);
  _webView = web.get();
  char size[64];
  // The format prints whole numbers, so 320 by 240.4 gives width="320" height="240".
  std::snprintf(size, sizeof(size), "width=\"%0.0f\" height=\"%0.0f\"", r.size.width,
                r.size.height);
  // The link comes from a server page: escaped so that it stays one attribute value.
  const std::string html =
      "<html><head><style type=\"text/css\">body {background-color: transparent; color: white; "
      "margin: 0;}</style></head><body><embed id=\"ytplayer\" src=\"http://" +
      EscapeHTML(link) + "\" type=\"application/x-shockwave-flash\" " + size +
      "></embed></body></html>";
  // Loading comes last, once the delegate and the subview are in place. webViewDidFinishLoad then
  // looks for the page's button.
  web->loadHTMLString(html, std::nullopt);
}

void ZQSkinnedView::setupSpinnerWithItem(const PlatformValue* item) {
  // Called from each drawRect, so the check keeps a redraw from adding a second indicator. The
  // theme decides which of the two kinds is made.
  if (_spinner != nullptr || item == nullptr) return;
  const Rect r = ZQTheming::dimensionsFromItem(item);
  if (ZQTheming::sharedInstance().statusBarSkinInTheme()) {
    auto spinner = viewkit::MakeView<ZQOriginActivityIndicatorView>(r);
    const viewkit::Size size = spinner->bounds().size;
    spinner->setFrame(Rect((r.size.width - size.width) / 2, (r.size.height - size.height) / 2,
                           size.width, size.height));
    _spinner = spinner;
    addSubview(spinner);
    spinner->startAnimating();
  } else {
    auto spinner =
        viewkit::MakeView<viewkit::ActivityIndicatorView>(r, viewkit::kActivityIndicatorWhiteLarge);
    spinner->sizeToFit();
    _spinner = spinner;
    addSubview(spinner);
    spinner->startAnimating();
  }
}

// Drawing ------------------------------------------------------------------------------------

void ZQSkinnedView::DrawThemeImage(viewkit::Canvas& canvas, const PlatformValue& item,
                                   const std::optional<std::string>& path, const Rect& rect) {
  // A path that yields no image draws nothing.
  if (ZQImage image = ZQTheming::sharedInstance().getImageFromPath(path))
    ZQSkinnedItemRenderer::renderImageItem(canvas, &item, image.get(), rect, true);
}

// Picks the image source in order: an activation for this item id, then the element's own value,
// then the skin's "themesrc". The form of the source then decides between a theme image, an
// embedded page, a contact picture and a remote image.
void ZQSkinnedView::DrawImageItem(viewkit::Canvas& canvas, const PlatformValue& item, size_t index,
                                  const PlatformValue* value) {
  const std::optional<std::string> id = ItemString(item, "id");
  std::optional<std::string> source = SkinnedStringOf(value);
  if (id) {
    auto activation = _uiActivations.find(*id);
    // An activated image shorter than two characters is ignored and the element's own value stays
    // in force.
    if (activation != _uiActivations.end() && activation->second.size() >= 2)
      source = activation->second;
  }
  const std::optional<std::string> themesrc = ItemString(item, "themesrc");
  const Rect itemRect = ItemRect(item);
  if (!source || source->empty()) {
    // The background fills the whole view, so it follows the height gained by stretchable text;
    // other items keep their skin rectangle.
    DrawThemeImage(canvas, item, themesrc, id == "background" ? bounds() : itemRect);
    return;
  }
  if (source->find("theme://") != std::string::npos) {
    DrawThemeImage(canvas, item, source, itemRect);
    return;
  }
  if (source->find(kWebViewScheme) != std::string::npos) {
    // Nothing is painted here: the page is a live subview, created by the first draw and left
    // alone by later ones.
    setupWebViewWithItem(&item, *source);
    return;
  }
  if (source->find(kContactImageScheme) != std::string::npos) {
    // The digits after the scheme are the record id, so "42" gives 42; text that does not start
    // with a number gives 0.
    const int recordId =
        std::atoi(source->c_str() + std::char_traits<char>::length(kContactImageScheme));
    const std::vector<AddressBookRecord> book = GetPersonalData().CopyAllRecords();
    for (const AddressBookRecord& record : book) {
      // Passes over records without a picture. If the matching picture does not decode either, the
      // loop runs out and the theme image below is used.
      if (record.recordId != recordId || !record.isPerson || !record.imageData) continue;
      if (auto picture = viewkit::Bitmap::Decode(*record.imageData)) {
        picture->sourceName = *source;
        canvas.DrawImage(*picture, itemRect);
        return;
      }
    }
    if (themesrc && themesrc->size() >= 2) DrawThemeImage(canvas, item, themesrc, itemRect);
    return;
  }
  // A remote image: drawn from the fetch manager's cache, else queued with the placeholder.
  const std::string& url = *source;
  ZQFetchManager& fetches = ZQFetchManager::sharedInstance();
  NotificationHub& hub = GetNotificationHub();
  // Drawing happens many times, so the earlier observer for this URL is removed first; otherwise
  // each redraw would add one more callback.
  hub.RemoveObserver(this, url);
  // The callback holds only a weak reference: it neither keeps the view alive nor reaches it after
  // destruction. It is registered before the fetch is queued, so a notice sent early is not
  // missed.
  std::weak_ptr<View> weak = weak_from_this();
  hub.AddObserver(this, url, &fetches, [weak](const Notification&) {
    if (auto self = std::static_pointer_cast<ZQSkinnedView>(weak.lock()))
      self->fetchUpdateNotification();
  });
  if (std::shared_ptr<ZQAbstractServerData> held = fetches.serverDataForURL(url)) {
    // Data of another kind held under this URL is not drawn.
    if (dynamic_cast<ZQImageData*>(held.get()) == nullptr) return;
    std::shared_ptr<viewkit::Bitmap>& picture = m_RemoteImages[url];
    // A failed decode leaves a null entry in the map, so the next draw tries again; a successful
    // one is reused.
    if (picture == nullptr) {
      picture = BitmapFromImageData(*held);
      if (picture != nullptr) picture->sourceName = url;
    }
    if (picture == nullptr) return;
    // A "lite_banner" element with a height of its own stretches the picture over the whole view.
    const bool fill = ElementType() == "lite_banner" && ElementValue("height") != nullptr;
    canvas.DrawImage(*picture, fill ? bounds() : itemRect);
    // Reached only after the picture has been drawn, so waiting for a download logs no impression.
    if (const PlatformValue* impression = ElementValue("impression"))
      ZQDataStore::sharedInstance().logImpressionData(*impression, ElementType(), false);
    // Casting a null delegate gives null, and a delegate that is not such a page is left out.
    if (auto* page = dynamic_cast<ZQGenericTableViewController*>(_delegate))
      page->dataForRowReady(*this);
    return;
  }
  // The word "blank" asks for an empty spot: no fetch and no placeholder.
  if (url == "blank") return;
  auto image = std::make_shared<ZQImageData>(URL::Parse(url));
  image->_placeInPermanentCache = _shouldCache;
  fetches.queueServerDataForFetchWithPriority(image, 400, static_cast<uint32_t>(index));
  if (themesrc && themesrc->size() >= 2) DrawThemeImage(canvas, item, themesrc, itemRect);
}

void ZQSkinnedView::drawRect(viewkit::Canvas& canvas, const Rect&) {
  // Runs before any painting because it may change the view's size, and several items below are
  // drawn against bounds().
  updateFrameForContent();
  syncFormModelToUI();
  int badgeSum = 0;
  const PlatformValue* items = _skinDescription != nullptr && _skinDescription->IsDictionary()
                                   ? _skinDescription->Find("items")
                                   : nullptr;
  if (items != nullptr && items->IsArray() && !m_Editing) {
    const std::optional<PlatformValue> replacements = replacementDictForUiElement();
    ZQTheming& theming = ZQTheming::sharedInstance();
    // The vector is a copy, so a delegate callback that replaces the skin description does not
    // pull the list from under the loop. Items are painted in list order, later ones over earlier
    // ones.
    const std::vector<PlatformValue> itemList = items->GetItems();
    for (size_t index = 0; index < itemList.size(); ++index) {
      const PlatformValue& item = itemList[index];
      if (!item.IsDictionary()) continue;
      const std::optional<std::string> id = ItemString(item, "id");
      // An item without an id can be neither disabled nor deactivated.
      if (id && (id == _disabledItem || _uiDeactivations.count(*id) != 0)) continue;
      const PlatformValue* value = id ? ElementValue(*id) : nullptr;
      const std::string type = ItemString(item, "type").value_or("");
      const Rect itemRect = ItemRect(item);
      // A replacement text for this item id takes precedence over the element's own value.
      auto text = [&]() -> std::optional<std::string> {
        if (id && replacements)
          if (const PlatformValue* replaced = replacements->Find(*id))
            return SkinnedStringOf(replaced);
        return ZQSkinnedItemRenderer::textFromValue(value);
      };
      if (type == "image") {
        DrawImageItem(canvas, item, index, value);
      } else if (type == "onlinestatus") {
        ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
        // A missing session or reachability object counts as offline.
        const bool online = session != nullptr && session->getReachability() != nullptr &&
                            session->getReachability()->GetStatus() != 0;
        DrawThemeImage(canvas, item, ItemString(item, online ? "onlineimage" : "offlineimage"),
                       itemRect);
      } else if (type == "onelinetext") {
        ZQSkinnedItemRenderer::renderOneLineTextItem(canvas, &item, text(), bounds());
      } else if (type == "multilinetext") {
        ZQSkinnedItemRenderer::renderMultiLineTextItem(canvas, &item, text(), bounds());
      } else if (type == "spinner") {
        setupSpinnerWithItem(&item);
      } else if (type == "button" || type == "tab") {
        std::optional<std::string> pressed = ItemString(item, "depressedimage");
        std::optional<std::string> normal = ItemString(item, "image");
        // A delegate that answers these questions replaces the skin's image path completely, even
        // with no path at all.
        if (_delegate != nullptr && _delegate->respondsToDepressedImageForTabOrButton())
          pressed = _delegate->depressedImageForTabOrButton(item, id.value_or(""));
        if (_delegate != nullptr && _delegate->respondsToNormalImageForTabOrButton())
          normal = _delegate->normalImageForTabOrButton(item, id.value_or(""));
        ZQImage image;
        if (pressed && id && id == _currentDepressedButton)
          image = theming.getImageFromPath(pressed);
        // Used for an item that is not pressed and also as the fallback when the pressed image
        // cannot be loaded.
        if (image == nullptr) image = theming.getImageFromPath(normal);
        if (image != nullptr)
          ZQSkinnedItemRenderer::renderImageItem(canvas, &item, image.get(), itemRect);
      } else if (type == "switch") {
        // Only the on state is painted here; an off switch adds nothing to what is already drawn.
        if (id && id == _currentDepressedButton)
          if (std::optional<std::string> on = ItemString(item, "depressedimage"))
            DrawThemeImage(canvas, item, on, itemRect);
      }
      if (_badgesEnabled && type == "tab" && value != nullptr) {
        std::optional<std::string> label;
        int count = 0;
        // A string is shown as it stands but counted by its leading number: "3 new" shows "3 new"
        // and adds 3, while "new" is shown and adds 0. With a second tab holding the number 4 the
        // sum is 7.
        if (value->IsString()) {
          label = value->StringValue();
          count = std::atoi(label->c_str());
        } else if (value->IsNumber()) {
          count = static_cast<int>(value->IntegerValue());
          label = std::to_string(count);
        }
        badgeSum += count;
        if (label)
          ZQSkinnedItemRenderer::renderBadgeForButton(canvas, &item, *label, bounds(), _delegate);
      }
    }
  }
  if (_badgesEnabled) {
    ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
    // Without a session the icon badge is written as well. If no tab carries a count the sum is 0,
    // which overwrites the earlier number. Views without badges enabled leave the icon alone.
    if (session == nullptr || !session->isSettingOn(7))
      GetApplicationState().iconBadgeNumber = badgeSum;
  }
}

// Touches ------------------------------------------------------------------------------------

void ZQSkinnedView::touchesBegan(const std::vector<viewkit::Touch>& touches) {
  // Observers of the notice and the delegate may drop the last outside reference to this view;
  // this one keeps it alive until the method returns.
  std::shared_ptr<View> keep = shared_from_this();
  const PlatformValue* items = _skinDescription != nullptr && _skinDescription->IsDictionary()
                                   ? _skinDescription->Find("items")
                                   : nullptr;
  if (items != nullptr && items->IsArray()) {
    const std::vector<PlatformValue> itemList = items->GetItems();
    for (const viewkit::Touch& touch : touches) {
      const viewkit::Point p = touch.LocationInView(this);
      // Items are tested in skin order and the first one that takes the touch ends the method, so
      // further touches in the same call are not looked at.
      for (const PlatformValue& item : itemList) {
        if (!item.IsDictionary()) continue;
        const std::string type = ItemString(item, "type").value_or("");
        const Rect r = ItemRect(item);
        if ((type == "button" || type == "tab") && r.Contains(p)) {
          const std::optional<std::string> id = ItemString(item, "id");
          // A button or tab without an id swallows the touch.
          if (!id) return;
          // If the element holds a string under the button's id, that string is the link and goes
          // out as a notice; the delegate is asked only when there is none.
          if (std::optional<std::string> link = ElementString(*id)) {
            PlatformValue info =
                PlatformValue::Dictionary({{"url", PlatformValue::String(*link)},
                                           {"rect", PlatformValue::String(bounds().ToString())},
                                           {"view", PlatformValue::Object("ZQSkinnedView")}});
            if (type == "tab") info.Set("nostackpush", PlatformValue::Integer(1));
            GetNotificationHub().Post(kZQTableLinkNotification, this, std::move(info));
          } else {
            // A tab stays pressed after the touch, a plain button does not. The state is set
            // before the delegate is called, so the delegate already sees the new tab.
            if (type == "tab") setDepressedButton(id);
            setNeedsDisplay();
            if (_delegate != nullptr)
              _delegate->skinnedViewButtonPressedWithId(*this, *id, type, ItemString(item, "href"));
          }
          return;
        }
        // The negative inset widens the target by 12 on each side: a 50 by 30 switch reacts within
        // 74 by 54.
        if (type == "switch" && r.Inset(-12, -12).Contains(p)) {
          // Any non-empty pressed id means on. The pressed id and the form value are changed
          // together, because syncFormModelToUI derives the first from the second at the next
          // draw.
          if (_currentDepressedButton && !_currentDepressedButton->empty()) {
            setDepressedButton(std::nullopt);
            setModelData(PlatformValue::Integer(0));
          } else {
            setDepressedButton(ItemString(item, "id"));
            setModelData(PlatformValue::Integer(1));
          }
          setNeedsDisplay();
          return;
        }
        // Once webViewDidFinishLoad has found a button in the embedded page, a touch that gets as
        // far as this item is passed on as a press of that button.
        if (type == "multilinetext" && _youtubeButton != nullptr) {
          _youtubeButton->sendActionsForControlEvents(viewkit::kControlEventTouchUpInside);
          return;
        }
      }
    }
  }
  // Reached only when no item took the touch.
  View::touchesBegan(touches);
}

void ZQSkinnedView::touchesEnded(const std::vector<viewkit::Touch>& touches) {
  View::touchesEnded(touches);
}

// Forms --------------------------------------------------------------------------------------

void ZQSkinnedView::PostKeyboardNotice(const char* name) {
  // Row and section fall back to 0 when no index path is set. The view itself is the sender, which
  // lets a receiver find it through viewForObject.
  PlatformValue info = PlatformValue::Dictionary(
      {{"row", PlatformValue::Integer(_tableIndexPath ? _tableIndexPath->row : 0)},
       {"section", PlatformValue::Integer(_tableIndexPath ? _tableIndexPath->section : 0)}});
  GetNotificationHub().Post(name, this, std::move(info));
}

bool ZQSkinnedView::textFieldShouldReturn(viewkit::TextField& field) {
  field.resignFirstResponder();
  return true;
}

void ZQSkinnedView::textFieldDidBeginEditing(viewkit::TextField&) {
  // The view holds a reference to itself while its field is being edited, so it outlives removal
  // from its table. textFieldDidEndEditing must break this cycle.
  m_EditingHold = shared_from_this();
  PostKeyboardNotice(kZQKeyboardWillAppearNotification);
}

void ZQSkinnedView::textFieldDidEndEditing(viewkit::TextField& field) {
  PostKeyboardNotice(kZQKeyboardWillDisappearNotification);
  setModelData(PlatformValue::String(field.text));
  // The reference is handed over for release after the current event: the text field making this
  // call belongs to the view, and dropping the last reference here would destroy both in the
  // middle of the call.
  std::shared_ptr<View> hold = std::move(m_EditingHold);
  m_EditingHold.reset();
  if (hold != nullptr) ZQReleaseAfterCurrentEvent(hold);
}

bool ZQSkinnedView::textFieldShouldChangeCharacters(viewkit::TextField& field,
                                                    viewkit::TextRange range,
                                                    const std::string& text) {
  std::string changed = field.text;
  // The field still holds the text from before the edit, so the result is worked out here. With
  // "cat", location 1, length 5 and the text "o", the length is cut to 2 and the result is "co". A
  // location past the end leaves the text unchanged.
  if (range.location <= changed.size())
    changed.replace(range.location, std::min(range.length, changed.size() - range.location), text);
  setModelData(PlatformValue::String(changed));
  return true;
}

void ZQSkinnedView::webViewDidFinishLoad(viewkit::WebView& webView) {
  // Null when the page has no button; touchesBegan then ignores it.
  _youtubeButton = findButtonInView(&webView);
}

// Highlight ----------------------------------------------------------------------------------

void ZQSkinnedView::setHighlighted(bool highlighted) {
  // The state is recorded even for views that show no highlight, so isHighlighted() stays correct
  // for them.
  m_Highlighted = highlighted;
  if (!_shouldHighlightOnTouch) return;
  if (highlighted) {
    if (_highlightView == nullptr) {
      _highlightView = viewkit::MakeView<viewkit::View>(bounds());
      _highlightView->backgroundColor = viewkit::Color::White();
      _highlightView->alpha = 0.4f;
      _highlightView->opaque = false;
    }
    // An overlay kept from an earlier call is fitted again, since the view may have changed size
    // in the meantime.
    _highlightView->setFrame(bounds());
    addSubview(_highlightView);
  } else if (_highlightView != nullptr) {
    _highlightView->removeFromSuperview();
    _highlightView.reset();
  }
}

void ZQSkinnedView::DumpFields(std::vector<std::pair<std::string, std::string>>* fields) const {
  fields->push_back({"type", viewkit::JSONQuote(ElementType())});
  // The pressed item and the highlight are listed only when set.
  if (_currentDepressedButton)
    fields->push_back({"pressed", viewkit::JSONQuote(*_currentDepressedButton)});
  if (m_Highlighted) fields->push_back({"highlighted", "true"});
}
