#include "playerservices/ui/ZQPullTabViewController.h"

#include "playerservices/SdkRuntime.h"
#include "playerservices/ZQUIDescription.h"

std::shared_ptr<ZQPullTabViewController> ZQPullTabViewController::initWithDelegate(
    ZQPullTabViewControllerDelegate* delegate, const std::string& landscapeSkinId,
    const std::string& portraitSkinId, viewkit::View* parentView, int edge, int state,
    const std::optional<std::string>& /*launchUrl*/, ZQSkin frameData, ZQSkin configData) {
  auto controller = std::make_shared<ZQPullTabViewController>();
  controller->_delegate = delegate;
  controller->_landscapePullTabLaunchString = landscapeSkinId;
  controller->_portraitPullTabLaunchString = portraitSkinId;
  controller->_parentView = parentView;
  controller->_fromEdge = edge;
  controller->_initialState = state;
  controller->_frameData = std::move(frameData);
  controller->m_ConfigData = std::move(configData);
  controller->Record("initWithDelegate " + landscapeSkinId + " " + portraitSkinId + " edge " +
                     std::to_string(edge) + " state " + std::to_string(state));
  return controller;
}

void ZQPullTabViewController::deactivateWithAnimation(bool animated) {
  Record(std::string("deactivateWithAnimation ") + (animated ? "1" : "0"));
  if (m_Deactivating) return;
  m_Deactivating = true;
  std::weak_ptr<ZQPullTabViewController> weak =
      std::static_pointer_cast<ZQPullTabViewController>(shared_from_this());
  ZQPerformOnMainThread([weak] {
    if (auto self = weak.lock()) self->doDeactivation();
  });
}

void ZQPullTabViewController::doDeactivation() {
  _state = 0;
  std::shared_ptr<viewkit::ViewController> keep = shared_from_this();
  if (_delegate != nullptr) _delegate->onPullTabViewControllerDeactivated();
}

void ZQPullTabViewController::resetLantrelPullTabState() { Record("resetLantrelPullTabState"); }

std::optional<PlatformValue> ZQPullTabViewController::bannerOverridesFromCurrentUiDescription(
    const ZQUIDescription& description) {
  if (!description._url ||
      description._url->absoluteString().find("newsfeed.cuid") == std::string::npos)
    return std::nullopt;
  PlatformValue entries = PlatformValue::Array();
  for (int i = 0; i < description.itemsInGroup(0); ++i) {
    const PlatformValue* element = description.elementForItem(i, 0);
    if (element == nullptr || !element->IsDictionary()) continue;
    const std::string type = description.elementTypeForItem(i, 0).value_or("");
    if (type != "lite_banner" && type != "banner") continue;
    const PlatformValue* height = element->Find("height");
    const PlatformValue* delay = element->Find("delay");
    if (height == nullptr && delay == nullptr) continue;
    PlatformValue entry = PlatformValue::Dictionary(
        {{"elementIndex", PlatformValue::Integer(i)},
         {"height", PlatformValue::Number(height != nullptr ? height->NumberValue() * 0.5 : 0)},
         {"delay", PlatformValue::Number(delay != nullptr ? delay->NumberValue() : 0)},
         {"bannerType", PlatformValue::String(type)}});
    if (type == "lite_banner") {
      const PlatformValue* image = element->Find("image");
      const std::string text = image != nullptr && image->IsString() ? image->StringValue() : "";
      const std::string marker = "liteBannerId=";
      if (size_t at = text.find(marker); at != std::string::npos)
        entry.Set("bannerId", PlatformValue::String(text.substr(at + marker.size())));
    }
    entries.Append(std::move(entry));
  }
  return entries;
}
