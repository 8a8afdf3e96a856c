#include "playerservices/ui/ZQPullTabViewController.h"

#include "playerservices/ZQUIDescription.h"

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
