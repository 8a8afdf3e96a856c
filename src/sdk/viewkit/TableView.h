// A table view: sections of rows asked from a data source, row heights from the delegate (or
// rowHeight), cells placed one under the other in the scrolled content and reused by their
// identifier once they scroll out of sight; row rectangles, scrolling to a row, selection by a
// tap (told to the delegate) or by a call.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "viewkit/ScrollView.h"

namespace viewkit {

struct IndexPath {
  int section = 0;
  int row = 0;
  bool operator==(const IndexPath& o) const { return section == o.section && row == o.row; }
  bool operator<(const IndexPath& o) const {
    return section != o.section ? section < o.section : row < o.row;
  }
};

class TableViewCell : public View {
 public:
  explicit TableViewCell(std::string reuseIdentifier = "");
  std::string ClassName() const override { return "TableViewCell"; }

  const std::string& reuseIdentifier() const { return m_ReuseIdentifier; }
  View* contentView() const { return m_ContentView.get(); }
  int selectionStyle = 1;  // 0 none, 1 blue, 2 grey
  bool isSelected() const { return m_Selected; }
  bool isHighlighted() const { return m_Highlighted; }
  virtual void setSelected(bool selected, bool animated);
  virtual void setHighlighted(bool highlighted, bool animated);
  virtual void prepareForReuse() {}
  void DumpFields(std::vector<std::pair<std::string, std::string>>* fields) const override;

 private:
  std::string m_ReuseIdentifier;
  std::shared_ptr<View> m_ContentView;
  bool m_Selected = false;
  bool m_Highlighted = false;
};

class TableView;

class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;
  virtual int numberOfSectionsInTableView(TableView&) { return 1; }
  virtual int numberOfRowsInSection(TableView&, int section) = 0;
  virtual std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, IndexPath path) = 0;
  // A section with a title and a header height but no header view of the delegate's gets the
  // table's own header: the title on a bar.
  virtual std::optional<std::string> titleForHeaderInSection(TableView&, int) {
    return std::nullopt;
  }
};

class TableViewDelegate {
 public:
  virtual ~TableViewDelegate() = default;
  virtual bool respondsToHeightForRow() const { return false; }
  virtual float heightForRowAtIndexPath(TableView&, IndexPath) { return 44; }
  virtual float heightForHeaderInSection(TableView&, int) { return 0; }
  virtual std::shared_ptr<View> viewForHeaderInSection(TableView&, int) { return nullptr; }
  virtual void didSelectRowAtIndexPath(TableView&, IndexPath) {}
};

enum TableViewScrollPosition {
  kScrollPositionNone = 0,
  kScrollPositionTop = 1,
  kScrollPositionMiddle = 2,
  kScrollPositionBottom = 3,
};

class TableView : public ScrollView {
 public:
  explicit TableView(const Rect& frame = Rect(), int style = 0);
  std::string ClassName() const override { return "TableView"; }

  int style() const { return m_Style; }       // 0 plain, 1 grouped
  TableViewDataSource* dataSource = nullptr;  // not retained
  TableViewDelegate* delegate = nullptr;      // not retained
  float rowHeight = 44;
  int separatorStyle = 1;  // 0 none, 1 single line
  Color separatorColor = {0.88f, 0.88f, 0.88f, 1};
  // The bar behind a titled section's own header.
  Color sectionHeaderColor = {0.43f, 0.49f, 0.56f, 0.9f};
  bool allowsSelection = true;

  // Asks the data source again and lays out the visible rows.
  void reloadData();
  int numberOfSections() const { return static_cast<int>(m_Sections.size()); }
  int numberOfRowsInSection(int section) const;
  Rect rectForRowAtIndexPath(IndexPath path) const;  // the null rectangle for a missing row
  Rect rectForHeaderInSection(int section) const;
  std::optional<IndexPath> indexPathForRowAtPoint(Point point) const;  // content coordinates
  // The cell on screen for the row, or null.
  TableViewCell* cellForRowAtIndexPath(IndexPath path) const;
  std::vector<TableViewCell*> visibleCells() const;
  std::vector<IndexPath> indexPathsForVisibleRows() const;
  std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
  void scrollToRowAtIndexPath(IndexPath path, int position, bool animated);
  void selectRowAtIndexPath(std::optional<IndexPath> path, bool animated);
  void deselectRowAtIndexPath(IndexPath path, bool animated);
  std::optional<IndexPath> indexPathForSelectedRow() const { return m_Selected; }

  void layoutSubviews() override;
  void drawRect(Canvas& canvas, const Rect& rect) override;
  void touchesBegan(const std::vector<Touch>& touches) override;
  void touchesEnded(const std::vector<Touch>& touches) override;
  void touchesCancelled(const std::vector<Touch>& touches) override;

 protected:
  void DidScroll() override { LayoutRows(); }

 private:
  struct Section {
    float headerTop = 0;
    float headerHeight = 0;
    std::vector<float> tops;
    std::vector<float> heights;
    std::shared_ptr<View> header;
  };
  void LayoutRows();
  int m_Style;
  std::vector<Section> m_Sections;
  std::map<IndexPath, std::shared_ptr<TableViewCell>> m_Visible;
  std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> m_Reuse;
  std::optional<IndexPath> m_Selected;
  std::optional<IndexPath> m_Pressed;
};

}  // namespace viewkit
