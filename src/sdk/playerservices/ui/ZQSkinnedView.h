// One visible element of the SDK's interface (a table row, a tab bar, a status bar, a pop-up):
// an element of a server UI description paired with a skin description, drawn item by item
// with each item's text, image or state taken from the element under the item's id. The view
// owns the few live subviews an element needs (the form text field, the stretchable label, the
// embedded video page, the activity indicator), keeps form values in the page's form model,
// turns taps on buttons, tabs and switches into delegate calls or "tablelink" notices, and
// draws tab badges.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/linux/PlatformValue.h"
#include "playerservices/ui/ZQTheming.h"
#include "viewkit/TableView.h"
#include "viewkit/TextField.h"
#include "viewkit/View.h"
#include "viewkit/WebView.h"

namespace viewkit {
class Button;
class Label;
}  // namespace viewkit

class ZQSkinnedView;

class ZQSkinnedViewDelegate {
 public:
  virtual ~ZQSkinnedViewDelegate() = default;
  virtual void skinnedViewButtonPressedWithId(ZQSkinnedView& view, const std::string& itemId,
                                              const std::string& itemType,
                                              const std::optional<std::string>& themeUrl) = 0;
  virtual void dataForRowReady(ZQSkinnedView&) {}
  // The optional image overrides: asked only of a delegate that answers them.
  virtual bool respondsToDepressedImageForTabOrButton() const { return false; }
  virtual std::optional<std::string> depressedImageForTabOrButton(const PlatformValue&,
                                                                  const std::string&) {
    return std::nullopt;
  }
  virtual bool respondsToNormalImageForTabOrButton() const { return false; }
  virtual std::optional<std::string> normalImageForTabOrButton(const PlatformValue&,
                                                               const std::string&) {
    return std::nullopt;
  }
};

constexpr const char* kZQTableLinkNotification = "tablelink";
constexpr const char* kZQKeyboardWillAppearNotification = "ZQ_KeyboardWillAppear";
constexpr const char* kZQKeyboardWillDisappearNotification = "ZQ_KeyboardWillDisappear";

class ZQSkinnedView : public viewkit::View,
                      public viewkit::TextFieldDelegate,
                      public viewkit::WebViewDelegate {
 public:
  explicit ZQSkinnedView(const viewkit::Rect& frame = viewkit::Rect());  // initWithFrame:
  // initWithUIElement:skinDescription:frame:formModel:shouldCache:. formModel is the page's
  // (not retained; may be null).
  ZQSkinnedView(std::shared_ptr<PlatformValue> element, ZQSkin skin, const viewkit::Rect& frame,
                PlatformValue* formModel, bool shouldCache);
  ~ZQSkinnedView() override;
  // The skinned view whose address a notice carries as its sender, or null.
  static ZQSkinnedView* viewForObject(const void* object);
  std::string ClassName() const override { return "ZQSkinnedView"; }

  void updateWithUIElement(std::shared_ptr<PlatformValue> element, PlatformValue* formModel,
                           bool shouldCache);
  void updateFrameForContent();
  viewkit::Size sizeThatFits(viewkit::Size size) const override;
  viewkit::Rect popoverRectForSkinItem(const std::string& itemId, int direction, float shift) const;
  static const PlatformValue* skinItemForId(const std::string& itemId, const PlatformValue* skin);
  const PlatformValue* modelData() const;
  void setModelData(PlatformValue value);
  std::optional<PlatformValue> replacementDictForUiElement() const;
  static bool pathUrl(const std::optional<std::string>& text, const std::string& prefix);
  static viewkit::Button* findButtonInView(viewkit::View* view);
  void fetchUpdateNotification();

  void syncFormModelAndDefaults();
  void syncFormModelToUI();
  void syncDepressedButtonFromUIElement();
  void syncImageActivationFromUIElement();
  void setupTextFieldWithItem(const PlatformValue* item, const std::optional<std::string>& text,
                              bool password);
  void setupStretchyTextWithItem(const PlatformValue* item, const std::string& text);
  void setupWebViewWithItem(const PlatformValue* item, const std::string& source);
  void setupSpinnerWithItem(const PlatformValue* item);

  // Text field and web view delegate.
  bool textFieldShouldReturn(viewkit::TextField& field) override;
  void textFieldDidBeginEditing(viewkit::TextField& field) override;
  void textFieldDidEndEditing(viewkit::TextField& field) override;
  bool textFieldShouldChangeCharacters(viewkit::TextField& field, viewkit::TextRange range,
                                       const std::string& text) override;
  void webViewDidFinishLoad(viewkit::WebView& webView) override;

  void drawRect(viewkit::Canvas& canvas, const viewkit::Rect& rect) override;
  void touchesBegan(const std::vector<viewkit::Touch>& touches) override;
  void touchesEnded(const std::vector<viewkit::Touch>& touches) override;
  void DumpFields(std::vector<std::pair<std::string, std::string>>* fields) const override;

  // Properties.
  const std::shared_ptr<PlatformValue>& uiElement() const { return _uiElement; }
  const ZQSkin& skinDescription() const { return _skinDescription; }
  void setSkinDescription(ZQSkin skin) { _skinDescription = std::move(skin); }
  ZQSkinnedViewDelegate* delegate() const { return _delegate; }
  void setDelegate(ZQSkinnedViewDelegate* delegate) { _delegate = delegate; }
  const std::optional<std::string>& depressedButton() const { return _currentDepressedButton; }
  void setDepressedButton(std::optional<std::string> itemId);
  const std::optional<std::string>& disabledItem() const { return _disabledItem; }
  void setDisabledItem(std::optional<std::string> itemId) { _disabledItem = std::move(itemId); }
  bool isHighlighted() const { return m_Highlighted; }
  void setHighlighted(bool highlighted);
  bool isEditing() const { return m_Editing; }
  const std::optional<viewkit::IndexPath>& tableIndexPath() const { return _tableIndexPath; }
  void setTableIndexPath(std::optional<viewkit::IndexPath> path) { _tableIndexPath = path; }
  PlatformValue* formModel() const { return _formModel; }
  viewkit::TextField* textField() const { return _textField; }
  viewkit::Label* stretchyLabel() const { return _stretchyLabel; }
  viewkit::WebView* webView() const { return _webView; }
  viewkit::Button* youtubeButton() const { return _youtubeButton; }
  viewkit::View* highlightView() const { return _highlightView.get(); }
  viewkit::View* spinner() const { return _spinner.get(); }
  const std::map<std::string, std::string>& uiActivations() const { return _uiActivations; }
  const std::set<std::string>& uiDeactivations() const { return _uiDeactivations; }
  bool _badgesEnabled = false;
  bool _shouldCache = false;
  bool _shouldHighlightOnTouch = false;

 private:
  void Register();
  const PlatformValue* ElementValue(const std::string& key) const;
  std::optional<std::string> ElementString(const std::string& key) const;
  std::string ElementType() const;
  void DrawImageItem(viewkit::Canvas& canvas, const PlatformValue& item, size_t index,
                     const PlatformValue* value);
  void DrawThemeImage(viewkit::Canvas& canvas, const PlatformValue& item,
                      const std::optional<std::string>& path, const viewkit::Rect& rect);
  viewkit::Rect ItemRect(const PlatformValue& item) const;
  void PostKeyboardNotice(const char* name);

  std::shared_ptr<PlatformValue> _uiElement;
  ZQSkin _skinDescription;
  ZQSkinnedViewDelegate* _delegate = nullptr;
  std::optional<std::string> _currentDepressedButton;
  std::optional<std::string> _disabledItem;
  viewkit::TextField* _textField = nullptr;
  viewkit::Label* _stretchyLabel = nullptr;
  viewkit::WebView* _webView = nullptr;
  viewkit::Button* _youtubeButton = nullptr;
  std::shared_ptr<viewkit::View> _highlightView;
  std::shared_ptr<viewkit::View> _spinner;
  std::map<std::string, std::string> _uiActivations;
  std::set<std::string> _uiDeactivations;
  std::optional<viewkit::IndexPath> _tableIndexPath;
  PlatformValue* _formModel = nullptr;
  bool m_Highlighted = false;
  bool m_Editing = false;
  std::shared_ptr<viewkit::View> m_EditingHold;
  // Remote images decoded from the fetch manager's data, by URL: decoded once per view.
  std::map<std::string, std::shared_ptr<viewkit::Bitmap>> m_RemoteImages;
};
