/*
 * Builds a table cell around one skinned view and passes the cell's calls on to it. The
 * constructor creates the view at the content view's size and gives it a tag. The later calls find
 * it again through skinnedView() rather than a stored pointer, so each of them copes with a null
 * result. Selection reaches the view as highlighting, and the index path is kept in the view
 * alone.
 */
#include "playerservices/ui/ZQSkinnedTableViewCell.h"

#include "playerservices/ZQPrivateSession.h"

ZQSkinnedTableViewCell::ZQSkinnedTableViewCell(std::shared_ptr<PlatformValue> element, ZQSkin skin,
                                               const std::string& reuseIdentifier,
                                               PlatformValue* formModel, bool shouldCache,
                                               ZQSkinnedViewDelegate* delegate)
    : TableViewCell(reuseIdentifier) {
  const viewkit::Size content = contentView()->bounds().size;
  // Read before the element is moved into the view below; after the move this pointer would be
  // empty and no row would count as a link.
  const bool links = element != nullptr && element->IsDictionary() && element->Find("href");
  auto view = viewkit::MakeView<ZQSkinnedView>(std::move(element), std::move(skin),
                                               viewkit::Rect(0, 0, content.width, content.height),
                                               formModel, shouldCache);
  view->autoresizingMask =
      viewkit::kAutoresizingFlexibleWidth | viewkit::kAutoresizingFlexibleHeight;
  view->tag = kZQSkinnedViewTag;
  view->setDelegate(delegate);
  ZQPrivateSession* session = ZQPrivateSession::sharedInstance();
  view->_shouldHighlightOnTouch = links && !(session != nullptr && session->isRunningOniPad());
  selectionStyle = 0;
  contentView()->addSubview(view);
}

ZQSkinnedView* ZQSkinnedTableViewCell::skinnedView() const {
  for (const auto& sub : contentView()->subviews())
    if (sub->tag == kZQSkinnedViewTag) return dynamic_cast<ZQSkinnedView*>(sub.get());
  return nullptr;
}

void ZQSkinnedTableViewCell::updateWithUIElement(std::shared_ptr<PlatformValue> element,
                                                 PlatformValue* formModel, bool shouldCache) {
  if (ZQSkinnedView* view = skinnedView())
    view->updateWithUIElement(std::move(element), formModel, shouldCache);
  setNeedsDisplay();
}

void ZQSkinnedTableViewCell::setSelected(bool selected, bool animated) {
  if (ZQSkinnedView* view = skinnedView()) view->setHighlighted(selected);
  TableViewCell::setSelected(selected, animated);
}

void ZQSkinnedTableViewCell::setIndexPath(std::optional<viewkit::IndexPath> path) {
  if (ZQSkinnedView* view = skinnedView()) view->setTableIndexPath(path);
}

std::optional<viewkit::IndexPath> ZQSkinnedTableViewCell::indexPath() const {
  ZQSkinnedView* view = skinnedView();
  return view != nullptr ? view->tableIndexPath() : std::nullopt;
}

float ZQSkinnedTableViewCell::determineHeightForRow() {
  ZQSkinnedView* view = skinnedView();
  if (view == nullptr) return 0;
  // Stretchable text changes the view's height, so the frame is fitted before it is read. Without
  // a skinned view the row height is 0.
  view->updateFrameForContent();
  return view->frame().size.height;
}
