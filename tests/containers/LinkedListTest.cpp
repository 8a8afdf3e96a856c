/*
 * Checks an intrusive list, whose nodes sit inside the items, and an iterator that tolerates
 * changes to the list during its walk. Values reads a list in both directions and expects the same
 * result, so a check of the contents also checks the links. The items are locals, which the lists
 * link but do not own.
 */
#include <gtest/gtest.h>

#include <vector>

#include "containers/LinkedList.h"

namespace {

struct Item {
  // The node is given its item's address, which leads a walk from the link back to the value.
  explicit Item(int v) : value(v), node(this) {}
  int value;
  ListNode<Item> node;
};

std::vector<int> Values(List<Item>& list) {
  std::vector<int> values;
  for (auto& node : list) values.push_back(node->value);
  // The links agree walking backwards too.
  std::vector<int> backwards;
  // The end node closes the ring: the walk starts just before it and stops on reaching it again.
  // Inserting at the front restores forward order.
  for (auto* n = list.end()->GetPrev(); n != &*list.end(); n = n->GetPrev())
    backwards.insert(backwards.begin(), n->GetData()->value);
  EXPECT_EQ(values, backwards);
  return values;
}

}  // namespace

TEST(LinkedList, LinkUnlinkAndMoveBetweenLists) {
  Item a(1), b(2), c(3);
  List<Item> first, second;
  EXPECT_TRUE(first.empty());
  first.push_back(a.node);
  first.push_back(b.node);
  first.push_front(c.node);
  EXPECT_EQ(Values(first), (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(first.size(), 3u);

  b.node.RemoveFromList();
  b.node.RemoveFromList();  // twice is harmless
  EXPECT_FALSE(b.node.IsInList());
  EXPECT_EQ(b.node.GetNext(), nullptr);
  EXPECT_EQ(Values(first), (std::vector<int>{3, 1}));

  second.push_back(a.node);  // moves it out of the first list
  EXPECT_EQ(Values(first), (std::vector<int>{3}));
  EXPECT_EQ(Values(second), (std::vector<int>{1}));
  // The unlinked b joins the second list through its neighbour a, without the list being named.
  b.node.InsertBefore(a.node);
  a.node.InsertBefore(a.node);  // before itself: nothing
  EXPECT_EQ(Values(second), (std::vector<int>{2, 1}));

  first.append(second);
  EXPECT_TRUE(second.empty());
  EXPECT_EQ(Values(first), (std::vector<int>{3, 2, 1}));
  // Only the links go; the items live on as locals.
  first.clear();
  EXPECT_TRUE(first.empty());
  EXPECT_FALSE(a.node.IsInList());
  EXPECT_FALSE(c.node.IsInList());
}

TEST(LinkedList, SwapKeepsBothHeadsConsistent) {
  Item a(1), b(2);
  List<Item> full, empty;
  full.push_back(a.node);
  full.push_back(b.node);
  // The outer nodes link to the list's own end node, so a swap must repoint them: a's previous and
  // b's next must now be the end of the other list.
  full.swap(empty);
  EXPECT_TRUE(full.empty());
  EXPECT_EQ(Values(empty), (std::vector<int>{1, 2}));
  EXPECT_EQ(a.node.GetPrev(), &*empty.end());
  EXPECT_EQ(b.node.GetNext(), &*empty.end());
  Item c(3);
  full.push_back(c.node);  // the emptied head still works
  EXPECT_EQ(Values(full), (std::vector<int>{3}));
  // Both lists hold nodes this time, while the first swap had an empty side.
  full.swap(empty);
  EXPECT_EQ(Values(full), (std::vector<int>{1, 2}));
  EXPECT_EQ(Values(empty), (std::vector<int>{3}));
}

TEST(LinkedList, DestroyedNodeLeavesItsList) {
  List<Item> list;
  Item a(1);
  list.push_back(a.node);
  {
    Item b(2);
    // Still linked when its scope ends, so its node must unlink itself, or the walk below would
    // follow a dangling link.
    list.push_back(b.node);
  }
  EXPECT_EQ(Values(list), (std::vector<int>{1}));
}

TEST(SafeIterator, ToleratesUnlinkingDuringTheWalk) {
  struct Case {
    int visitUnlinking;  // index of the node whose visit unlinks ...
    int unlinked;        // ... this node
    std::vector<int> visited, remaining;
  };
  const Case cases[] = {
      {0, 2, {0, 1}, {0, 1}},     // a node not yet visited is skipped
      {1, 1, {0, 1, 2}, {0, 2}},  // the current node unlinks itself
      {2, 0, {0, 1, 2}, {1, 2}},  // an already visited node
  };
  for (const Case& c : cases) {
    // Each element is constructed in place, so the address its node receives is that of the array
    // element.
    Item items[3] = {Item(0), Item(1), Item(2)};
    List<Item> list;
    for (Item& item : items) list.push_back(item.node);
    std::vector<int> visited;
    // Next comes before the first read too, and returns false at the end.
    for (SafeIterator<List<Item>> it(list); it.Next();) {
      visited.push_back((*it)->value);
      if ((*it)->value == c.visitUnlinking) items[c.unlinked].node.RemoveFromList();
    }
    EXPECT_EQ(visited, c.visited);
    EXPECT_EQ(Values(list), c.remaining);
  }
}

TEST(SafeIterator, NodesAddedDuringTheWalkAreNotVisited) {
  Item a(1), b(2), late(3);
  List<Item> list;
  list.push_back(a.node);
  list.push_back(b.node);
  std::vector<int> visited;
  for (SafeIterator<List<Item>> it(list); it.Next();) {
    visited.push_back((*it)->value);
    // Runs at both visits. The second push finds the node already linked and moves it, so the list
    // ends with 3 nodes, not 4.
    list.push_back(late.node);
  }
  EXPECT_EQ(visited, (std::vector<int>{1, 2}));
  EXPECT_EQ(list.size(), 3u);

  // A walk left early keeps the nodes it did not reach.
  {
    SafeIterator<List<Item>> it(list);
    ASSERT_TRUE(it.Next());
  }
  EXPECT_EQ(list.size(), 3u);
}
