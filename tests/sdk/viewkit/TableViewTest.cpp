/*
 * Checks a table view's layout, cell reuse, scrolling and selection against a small data source
 * whose row heights can be added up by hand. One object serves as data source, delegate and scroll
 * delegate, so it both supplies the cells and logs what the table calls back. The fixture connects
 * it, puts the table in a window for touch input and loads the rows before a test starts. Animated
 * scrolls report their end through the run loop on a virtual clock, which the fixture switches on
 * and off again.
 */
#include <gtest/gtest.h>

#include "platform/linux/RunLoop.h"
#include "platform/linux/TimeSource.h"
#include "viewkit/Animations.h"
#include "viewkit/Label.h"
#include "viewkit/TableView.h"
#include "viewkit/Window.h"

using namespace viewkit;

namespace {

// Two sections (3 rows of 100 points, then 10 rows whose height grows with the row) and
// cells made fresh only when the table has none to reuse.
class Rows : public TableViewDataSource, public TableViewDelegate, public ScrollViewDelegate {
 public:
  int numberOfSectionsInTableView(TableView&) override { return 2; }
  int numberOfRowsInSection(TableView&, int section) override { return section == 0 ? 3 : 10; }
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, IndexPath path) override {
    // The two sections use different identifiers, so a cell from the pool goes back to a row of
    // its own kind.
    const std::string id = path.section == 0 ? "big" : "small";
    std::shared_ptr<TableViewCell> cell = table.dequeueReusableCellWithIdentifier(id);
    if (cell == nullptr) {
      cell = MakeView<TableViewCell>(id);
      ++made;
    }
    // Set on reused cells too, since they still carry the tag of their earlier row. Row 3 of
    // section 1 gets 103.
    cell->tag = path.section * 100 + path.row;
    return cell;
  }
  bool respondsToHeightForRow() const override { return true; }
  float heightForRowAtIndexPath(TableView&, IndexPath path) override {
    return path.section == 0 ? 100.0f : 40.0f + path.row;
  }
  float heightForHeaderInSection(TableView&, int section) override { return section == 1 ? 20 : 0; }
  // Section 0 has a title but a header height of 0, and section 1 has both, which gives the header
  // test its two cases.
  std::optional<std::string> titleForHeaderInSection(TableView&, int section) override {
    return section == 0 ? "Untitled height" : "Second";
  }
  void didSelectRowAtIndexPath(TableView&, IndexPath path) override {
    selected.push_back(path.section * 100 + path.row);
  }
  void scrollViewDidScroll(ScrollView&) override { ++scrolls; }
  void scrollViewWillBeginDragging(ScrollView&) override { events.push_back("begin drag"); }
  void scrollViewDidEndDragging(ScrollView&, bool) override { events.push_back("end drag"); }
  void scrollViewDidEndScrollingAnimation(ScrollView&) override { events.push_back("animated"); }
  int made = 0;
  int scrolls = 0;
  std::vector<int> selected;
  std::vector<std::string> events;
};

class TableViewTest : public ::testing::Test {
 protected:
  TableViewTest() {
    TimeSource::UseVirtualClock(true);
    Animations::ResetForTests();
    SetViewKitRunLoop(&loop);
    // At 250 points high the table shows rows 0 and 1 of section 0 in full and half of row 2.
    table = MakeView<TableView>(Rect(0, 0, 320, 250));
    table->dataSource = &rows;
    table->delegate = &rows;
    table->scrollDelegate = &rows;
    window->addSubview(table);
    table->reloadData();
  }
  ~TableViewTest() override {
    // Detached before the members are destroyed, because the loop is one of them.
    SetViewKitRunLoop(nullptr);
    Animations::ResetForTests();
    TimeSource::UseVirtualClock(false);
  }
  std::vector<int> VisibleTags() const {
    std::vector<int> tags;
    for (TableViewCell* cell : table->visibleCells()) tags.push_back(cell->tag);
    return tags;
  }
  RunLoop loop;
  // Declared ahead of the window and the table, so it is destroyed after them; the table holds its
  // address as data source and delegate.
  Rows rows;
  std::shared_ptr<Window> window = MakeView<Window>(Rect(0, 0, 320, 480));
  std::shared_ptr<TableView> table;
};

}  // namespace

TEST_F(TableViewTest, SectionsRowsHeightsAndRowRectangles) {
  EXPECT_EQ(table->numberOfSections(), 2);
  EXPECT_EQ(table->numberOfRowsInSection(1), 10);
  EXPECT_EQ(table->rectForRowAtIndexPath({0, 2}), Rect(0, 200, 320, 100));
  // Section 1 starts after its 20-point header: rows of 40, 41, 42 ...
  EXPECT_EQ(table->rectForRowAtIndexPath({1, 0}), Rect(0, 320, 320, 40));
  // The first two rows take 40 and 41 points: 320 + 40 + 41 = 401.
  EXPECT_EQ(table->rectForRowAtIndexPath({1, 2}), Rect(0, 401, 320, 42));
  // A row or section past the end gives the null rectangle instead of failing.
  EXPECT_TRUE(table->rectForRowAtIndexPath({1, 10}).IsNull());
  EXPECT_TRUE(table->rectForRowAtIndexPath({2, 0}).IsNull());
  // 320 covers three rows of 100 and the 20-point header; the other ten rows take 10 * 40 plus 0 +
  // 1 + ... + 9 = 45, for 765 in all.
  EXPECT_EQ(table->contentSize.height, 320 + 10 * 40 + 45);
  EXPECT_EQ(VisibleTags(), (std::vector<int>{0, 1, 2}));
}

// A titled section with a header height shows its title on the table's own bar; a title
// without a height shows nothing.
TEST_F(TableViewTest, TitledSectionsGetAHeaderWithTheirTitle) {
  // The second header lies at y 300 to 320, below the 250 points in sight, so it is expected even
  // before it is scrolled into view.
  table->layoutIfNeeded();
  std::vector<std::string> titles;
  for (const std::shared_ptr<View>& view : table->subviews())
    for (const std::shared_ptr<View>& sub : view->subviews())
      if (auto* label = dynamic_cast<Label*>(sub.get())) {
        titles.push_back(label->text);
        EXPECT_EQ(view->frame(), table->rectForHeaderInSection(1));
        EXPECT_EQ(label->textColor, Color::White());
      }
  EXPECT_EQ(titles, std::vector<std::string>{"Second"});
}

TEST_F(TableViewTest, CellsScrolledOutOfSightAreReusedByIdentifier) {
  const int madeAtStart = rows.made;
  table->setContentOffset({0, 330});
  // The view now covers y 330 to 580. Row 0 of section 1 ends at 360 and row 6 starts at 575, so
  // both show in part.
  EXPECT_EQ(VisibleTags(), (std::vector<int>{100, 101, 102, 103, 104, 105, 106}));
  const int madeAfterScroll = rows.made;
  table->setContentOffset({0, 0});
  table->setContentOffset({0, 330});
  // Going back and forth makes no new cell: every row found one of its kind in the pool.
  EXPECT_EQ(rows.made, madeAfterScroll);
  EXPECT_EQ(madeAtStart, 3);
  // Reloading asks for the visible cells again, and the unchanged count shows that they too come
  // from the pool.
  table->reloadData();
  EXPECT_EQ(rows.made, madeAfterScroll);
  EXPECT_GT(rows.scrolls, 0);
}

TEST_F(TableViewTest, ScrollToARowAndAnimatedScrollEndsOnTheClock) {
  table->scrollToRowAtIndexPath({1, 3}, kScrollPositionTop, false);
  EXPECT_EQ(table->contentOffset().y, table->rectForRowAtIndexPath({1, 3}).MinY());
  table->scrollToRowAtIndexPath({1, 0}, kScrollPositionMiddle, false);
  // The row spans y 320 to 360 with its middle at 340; taking off half the table's height, 125,
  // gives an offset of 215.
  EXPECT_EQ(table->contentOffset().y, 340 - 125);
  table->scrollToRowAtIndexPath({0, 0}, kScrollPositionNone, false);
  EXPECT_EQ(table->contentOffset().y, 0);
  // The last row at the bottom: the offset never passes the content's end.
  table->scrollToRowAtIndexPath({1, 9}, kScrollPositionTop, true);
  // Row 9 starts at y 716, but the offset stops at 765 - 250 = 515. It holds its final value at
  // once, although the scroll is animated.
  EXPECT_EQ(table->contentOffset().y, table->MaximumOffset().y);
  EXPECT_TRUE(rows.events.empty());
  // The time is in nanoseconds: 0.31 s, enough for the scroll animation to be over when the loop
  // turns.
  TimeSource::Advance(310000000);
  loop.RunOnce(0.0);
  EXPECT_EQ(rows.events, (std::vector<std::string>{"animated"}));
}

TEST_F(TableViewTest, TapSelectsAndDragScrollsWithoutSelecting) {
  // With the table at the window's origin and not scrolled, y 150 falls in row 1, which spans 100
  // to 200.
  window->Tap({100, 150});
  EXPECT_EQ(rows.selected, (std::vector<int>{1}));
  ASSERT_TRUE(table->indexPathForSelectedRow().has_value());
  EXPECT_EQ(table->indexPathForSelectedRow()->row, 1);
  EXPECT_TRUE(table->cellForRowAtIndexPath({0, 1})->isSelected());
  window->Drag({100, 200}, {100, 100}, 4);
  // The finger moves up by 100 points, so the offset grows by 100; the drag adds nothing to the
  // selection log.
  EXPECT_EQ(table->contentOffset().y, 100);
  EXPECT_EQ(rows.selected.size(), 1u);
  EXPECT_EQ(rows.events, (std::vector<std::string>{"begin drag", "end drag"}));
  table->deselectRowAtIndexPath({0, 1}, false);
  EXPECT_FALSE(table->indexPathForSelectedRow().has_value());
  table->selectRowAtIndexPath(IndexPath{5, 0}, false);  // no such row
  EXPECT_FALSE(table->indexPathForSelectedRow().has_value());
}
