/*
 * Lays out rows from a data source and keeps cells only for those in sight. reloadData asks for
 * counts, heights and headers and stores their positions in m_Sections; LayoutRows then compares
 * these with the scrolled band, moving cells between m_Visible and the reuse pool m_Reuse. Nothing
 * shows until reloadData has run with a data source set, and it must run again when the data
 * changes, as scrolling and layout use the stored positions. Selection is kept as an index path,
 * so it outlives the cell that shows it.
 */
#include "viewkit/TableView.h"

#include <algorithm>

#include "viewkit/Canvas.h"
#include "viewkit/Label.h"

namespace viewkit {

TableViewCell::TableViewCell(std::string reuseIdentifier)
    : View(Rect(0, 0, 320, 44)), m_ReuseIdentifier(std::move(reuseIdentifier)) {
  m_ContentView = MakeView<View>(Rect(0, 0, 320, 44));
  // The cell starts at a default size and gets its row's rectangle later; the flexible mask makes
  // the content view follow.
  m_ContentView->autoresizingMask = kAutoresizingFlexibleWidth | kAutoresizingFlexibleHeight;
  addSubview(m_ContentView);
}

void TableViewCell::setSelected(bool selected, bool) {
  m_Selected = selected;
  setNeedsDisplay();
}

void TableViewCell::setHighlighted(bool highlighted, bool) {
  m_Highlighted = highlighted;
  setNeedsDisplay();
}

void TableViewCell::DumpFields(std::vector<std::pair<std::string, std::string>>* fields) const {
  fields->push_back({"reuseIdentifier", JSONQuote(m_ReuseIdentifier)});
  if (m_Selected) fields->push_back({"selected", "true"});
}

TableView::TableView(const Rect& frame, int style) : ScrollView(frame), m_Style(style) {}

int TableView::numberOfRowsInSection(int section) const {
  if (section < 0 || section >= numberOfSections()) return 0;
  return static_cast<int>(m_Sections[section].heights.size());
}

void TableView::reloadData() {
  // Cells enter the pool before the data source is asked again, so the layout at the end can take
  // them back by identifier.
  for (auto& [path, cell] : m_Visible) {
    cell->removeFromSuperview();
    m_Reuse[cell->reuseIdentifier()].push_back(cell);
  }
  m_Visible.clear();
  // Old headers must leave the view before m_Sections is cleared, because that list is how the
  // table finds them.
  for (Section& section : m_Sections)
    if (section.header != nullptr) section.header->removeFromSuperview();
  m_Sections.clear();
  if (dataSource == nullptr) return;
  const int sections = std::max(0, dataSource->numberOfSectionsInTableView(*this));
  // Running top edge in content coordinates. A header of 20 and two rows of 44 give row tops 20
  // and 64 and a content height of 108.
  float y = 0;
  for (int s = 0; s < sections; ++s) {
    Section section;
    section.headerTop = y;
    if (delegate != nullptr) {
      section.headerHeight = std::max(0.0f, delegate->heightForHeaderInSection(*this, s));
      section.header = delegate->viewForHeaderInSection(*this, s);
    }
    // The table builds its own bar only if the delegate gave no view and the header has height;
    // otherwise the title is not even asked for.
    if (section.header == nullptr && section.headerHeight > 0)
      if (std::optional<std::string> title = dataSource->titleForHeaderInSection(*this, s)) {
        auto bar = MakeView<View>(Rect(0, 0, bounds().size.width, section.headerHeight));
        bar->backgroundColor = sectionHeaderColor;
        auto label = MakeView<Label>(
            Rect(10, 0, std::max(0.0f, bounds().size.width - 20), section.headerHeight));
        label->text = *title;
        // The font follows the bar up to a limit: a height of 20 gives size 14, a height of 30
        // gives 15.
        label->font = Font::BoldSystem(std::min(15.0f, section.headerHeight * 0.7f));
        label->textColor = Color::White();
        bar->addSubview(label);
        section.header = bar;
      }
    y += section.headerHeight;
    const int rows = std::max(0, dataSource->numberOfRowsInSection(*this, s));
    for (int r = 0; r < rows; ++r) {
      const float h = delegate != nullptr && delegate->respondsToHeightForRow()
                          ? delegate->heightForRowAtIndexPath(*this, {s, r})
                          : rowHeight;
      section.tops.push_back(y);
      // A negative height counts as 0 both here and in y, so tops never decrease.
      section.heights.push_back(std::max(0.0f, h));
      y += std::max(0.0f, h);
    }
    m_Sections.push_back(std::move(section));
  }
  contentSize = {bounds().size.width, y};
  // The selection is kept by position, not by content, and dropped only if that position no longer
  // exists. The check needs the new m_Sections, so it comes after the loop.
  if (m_Selected && (m_Selected->section >= sections ||
                     m_Selected->row >= numberOfRowsInSection(m_Selected->section)))
    m_Selected.reset();
  LayoutRows();
}

// A path outside the loaded sections gives the null rectangle, which the callers here use as their
// test for a missing row.
Rect TableView::rectForRowAtIndexPath(IndexPath path) const {
  if (path.section < 0 || path.section >= numberOfSections() || path.row < 0 ||
      path.row >= numberOfRowsInSection(path.section))
    return Rect::Null();
  const Section& section = m_Sections[path.section];
  return Rect(0, section.tops[path.row], bounds().size.width, section.heights[path.row]);
}

Rect TableView::rectForHeaderInSection(int s) const {
  if (s < 0 || s >= numberOfSections()) return Rect::Null();
  return Rect(0, m_Sections[s].headerTop, bounds().size.width, m_Sections[s].headerHeight);
}

// Searches the rows from the top. Headers and the space below the last row match nothing.
std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point point) const {
  for (int s = 0; s < numberOfSections(); ++s)
    for (int r = 0; r < numberOfRowsInSection(s); ++r)
      if (rectForRowAtIndexPath({s, r}).Contains(point)) return IndexPath{s, r};
  return std::nullopt;
}

// A row that exists but is out of sight also gives null, so callers must check the result.
TableViewCell* TableView::cellForRowAtIndexPath(IndexPath path) const {
  auto it = m_Visible.find(path);
  return it == m_Visible.end() ? nullptr : it->second.get();
}

// The map is ordered by section and then row, so cells come out from top to bottom. The pointers
// are not owning, and a later layout may hand a cell to another row.
std::vector<TableViewCell*> TableView::visibleCells() const {
  std::vector<TableViewCell*> cells;
  for (const auto& [path, cell] : m_Visible) cells.push_back(cell.get());
  return cells;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
  std::vector<IndexPath> paths;
  for (const auto& [path, cell] : m_Visible) paths.push_back(path);
  return paths;
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(
    const std::string& identifier) {
  auto it = m_Reuse.find(identifier);
  if (it == m_Reuse.end() || it->second.empty()) return nullptr;
  // The cell leaves the pool before prepareForReuse runs, so it cannot be given out twice.
  std::shared_ptr<TableViewCell> cell = it->second.back();
  it->second.pop_back();
  cell->prepareForReuse();
  return cell;
}

// Runs on each scroll, layout pass and reload, and rows that already have a cell are left alone.
// With no header, rows of 44 and a band from 100 to 580, rows 2 (88 to 132) to 13 (572 to 616) get
// cells.
void TableView::LayoutRows() {
  if (dataSource == nullptr) return;
  const float top = contentOffset().y, bottom = top + bounds().size.height;
  // Rows that left the visible band go to the reuse pool first, so that new rows can take them.
  for (auto it = m_Visible.begin(); it != m_Visible.end();) {
    const Rect r = rectForRowAtIndexPath(it->first);
    // A row that only touches the band's edge counts as out of sight, the same rule as for adding
    // rows below, so the two loops agree.
    if (r.IsNull() || r.MaxY() <= top || r.MinY() >= bottom) {
      it->second->removeFromSuperview();
      m_Reuse[it->second->reuseIdentifier()].push_back(it->second);
      // Erasing invalidates the iterator, so the loop goes on from the one erase returns.
      it = m_Visible.erase(it);
    } else {
      ++it;
    }
  }
  for (int s = 0; s < numberOfSections(); ++s) {
    Section& section = m_Sections[s];
    // A header is placed once and stays until the next reload. Its frame is in content
    // coordinates, so it scrolls along with the rows.
    if (section.header != nullptr && section.header->superview() != this) {
      section.header->setFrame(rectForHeaderInSection(s));
      addSubview(section.header);
    }
    for (int r = 0; r < numberOfRowsInSection(s); ++r) {
      const Rect rect = rectForRowAtIndexPath({s, r});
      if (rect.MaxY() <= top || rect.MinY() >= bottom || rect.size.height <= 0) continue;
      if (m_Visible.count({s, r}) != 0) continue;
      std::shared_ptr<TableViewCell> cell = dataSource->cellForRowAtIndexPath(*this, {s, r});
      // A row without a cell stays empty and is asked for again at the next layout.
      if (cell == nullptr) continue;
      cell->setFrame(rect);
      // A reused cell may still carry the state of its former row, so the flag is set both ways.
      cell->setSelected(m_Selected && *m_Selected == IndexPath{s, r}, false);
      // Index 0 puts cells behind the other subviews, so headers are not covered by them.
      insertSubviewAtIndex(cell, 0);
      m_Visible[{s, r}] = cell;
    }
  }
}

void TableView::layoutSubviews() { LayoutRows(); }

void TableView::drawRect(Canvas& canvas, const Rect&) {
  if (separatorStyle == 0) return;
  canvas.SetFillColor(separatorColor);
  for (const auto& [path, cell] : m_Visible) {
    const Rect r = rectForRowAtIndexPath(path);
    // The line fills the last unit of the row: a row from 88 to 132 gets it at 131.
    canvas.FillRect(Rect(0, r.MaxY() - 1, r.size.width, 1));
  }
}

void TableView::scrollToRowAtIndexPath(IndexPath path, int position, bool animated) {
  const Rect r = rectForRowAtIndexPath(path);
  if (r.IsNull()) return;
  const float visible = bounds().size.height;
  float y = contentOffset().y;
  switch (position) {
    case kScrollPositionTop:
      y = r.MinY();
      break;
    case kScrollPositionMiddle:
      y = r.MidY() - visible / 2;
      break;
    case kScrollPositionBottom:
      y = r.MaxY() - visible;
      break;
    default:  // just enough to show it
      // A row already in full view leaves y unchanged. With y = 100 and 480 visible, a row from
      // 572 to 616 ends below 580, so y becomes 616 - 480 = 136.
      if (r.MinY() < y) y = r.MinY();
      if (r.MaxY() > y + visible) y = r.MaxY() - visible;
  }
  // Rows near the ends cannot reach every position: centring a first row of 44 in a view of 480
  // gives 22 - 240 = -218, which becomes 0.
  y = std::clamp(y, 0.0f, MaximumOffset().y);
  setContentOffset({contentOffset().x, y}, animated);
}

// Does not tell the delegate; only a tap does. A missing path or one outside the table clears the
// selection, and a row out of sight gets its selected look when LayoutRows gives it a cell.
void TableView::selectRowAtIndexPath(std::optional<IndexPath> path, bool animated) {
  if (m_Selected)
    if (TableViewCell* cell = cellForRowAtIndexPath(*m_Selected))
      cell->setSelected(false, animated);
  m_Selected = path && !rectForRowAtIndexPath(*path).IsNull() ? path : std::nullopt;
  if (m_Selected)
    if (TableViewCell* cell = cellForRowAtIndexPath(*m_Selected)) cell->setSelected(true, animated);
}

void TableView::deselectRowAtIndexPath(IndexPath path, bool animated) {
  if (m_Selected && *m_Selected == path) selectRowAtIndexPath(std::nullopt, animated);
}

void TableView::touchesBegan(const std::vector<Touch>& touches) {
  // The base call clears m_Moved, which touchesEnded reads to tell a tap from a drag.
  ScrollView::touchesBegan(touches);
  m_Pressed.reset();
  if (touches.empty() || !allowsSelection) return;
  m_Pressed = indexPathForRowAtPoint(touches.front().LocationInView(this));
  if (m_Pressed)
    if (TableViewCell* cell = cellForRowAtIndexPath(*m_Pressed)) cell->setHighlighted(true, false);
}

void TableView::touchesEnded(const std::vector<Touch>& touches) {
  const bool moved = m_Moved;
  ScrollView::touchesEnded(touches);
  // Copied and cleared first, so the delegate calls below find no press still pending.
  std::optional<IndexPath> pressed = m_Pressed;
  m_Pressed.reset();
  if (!pressed) return;
  if (TableViewCell* cell = cellForRowAtIndexPath(*pressed)) cell->setHighlighted(false, false);
  if (moved) return;
  // Selecting before telling the delegate lets it read the new row from indexPathForSelectedRow,
  // or deselect it right away.
  selectRowAtIndexPath(pressed, false);
  if (delegate != nullptr) delegate->didSelectRowAtIndexPath(*this, *pressed);
}

void TableView::touchesCancelled(const std::vector<Touch>& touches) {
  ScrollView::touchesCancelled(touches);
  if (m_Pressed)
    if (TableViewCell* cell = cellForRowAtIndexPath(*m_Pressed)) cell->setHighlighted(false, false);
  m_Pressed.reset();
}

}  // namespace viewkit
