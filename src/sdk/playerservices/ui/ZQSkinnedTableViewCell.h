// A table row of a server page: one skinned view (tag 3001) filling the cell's content view,
// highlighting on touch only on phones and only for elements that link somewhere ("href"); a
// page measures a row by building a cell for it and asking its height.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "playerservices/ui/ZQSkinnedView.h"
#include "viewkit/TableView.h"

constexpr int kZQSkinnedViewTag = 3001;

class ZQSkinnedTableViewCell : public viewkit::TableViewCell {
 public:
  ZQSkinnedTableViewCell(std::shared_ptr<PlatformValue> element, ZQSkin skin,
                         const std::string& reuseIdentifier, PlatformValue* formModel,
                         bool shouldCache, ZQSkinnedViewDelegate* delegate);
  std::string ClassName() const override { return "ZQSkinnedTableViewCell"; }

  ZQSkinnedView* skinnedView() const;
  void updateWithUIElement(std::shared_ptr<PlatformValue> element, PlatformValue* formModel,
                           bool shouldCache);
  void setSelected(bool selected, bool animated) override;
  void setIndexPath(std::optional<viewkit::IndexPath> path);
  std::optional<viewkit::IndexPath> indexPath() const;
  float determineHeightForRow();
};
