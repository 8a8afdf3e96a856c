// Intrusive doubly linked lists: the link (ListNode) lives inside the listed object, so linking
// and unlinking never allocate and an object leaves its list in constant time. List is a
// circular list around a head node; SafeIterator walks a list while nodes are unlinked.
#pragma once

#include <cstddef>

template <class T>
class ListNode {
 public:
  explicit ListNode(T* data = nullptr) : m_Data(data) {}
  // A destroyed node leaves its list, so no list keeps a dangling link.
  ~ListNode() { RemoveFromList(); }
  ListNode(const ListNode&) = delete;
  ListNode& operator=(const ListNode&) = delete;

  bool IsInList() const { return m_Next != nullptr; }
  // Joins the neighbours; both links become null. Nothing for an unlinked node.
  void RemoveFromList() {
    if (!IsInList()) return;
    m_Prev->m_Next = m_Next;
    m_Next->m_Prev = m_Prev;
    m_Prev = nullptr;
    m_Next = nullptr;
  }
  // Unlinks this node when linked, then links it just before position. Before itself: nothing.
  void InsertBefore(ListNode& position) {
    if (&position == this) return;
    RemoveFromList();
    m_Prev = position.m_Prev;
    m_Next = &position;
    m_Prev->m_Next = this;
    position.m_Prev = this;
  }

  T* GetData() const { return m_Data; }
  void SetData(T* data) { m_Data = data; }
  T& operator*() const { return *m_Data; }
  T* operator->() const { return m_Data; }
  ListNode* GetNext() const { return m_Next; }
  ListNode* GetPrev() const { return m_Prev; }

 private:
  template <class U>
  friend class List;

  ListNode* m_Prev = nullptr;
  ListNode* m_Next = nullptr;
  T* m_Data;
};

template <class T>
class List {
 public:
  typedef ListNode<T> Node;

  class iterator {
   public:
    explicit iterator(Node* node = nullptr) : m_Node(node) {}
    Node& operator*() const { return *m_Node; }
    Node* operator->() const { return m_Node; }
    iterator& operator++() {
      m_Node = m_Node->GetNext();
      return *this;
    }
    iterator& operator--() {
      m_Node = m_Node->GetPrev();
      return *this;
    }
    bool operator==(const iterator& other) const { return m_Node == other.m_Node; }
    bool operator!=(const iterator& other) const { return m_Node != other.m_Node; }

   private:
    Node* m_Node;
  };

  List() { m_Root.m_Prev = m_Root.m_Next = &m_Root; }
  ~List() { clear(); }
  List(const List&) = delete;
  List& operator=(const List&) = delete;

  iterator begin() { return iterator(m_Root.m_Next); }
  iterator end() { return iterator(&m_Root); }
  bool empty() const { return m_Root.m_Next == &m_Root; }
  Node& front() { return *m_Root.m_Next; }
  Node& back() { return *m_Root.m_Prev; }

  // Unlinks the node from wherever it is and links it at the end (push_back) or the start.
  void push_back(Node& node) { node.InsertBefore(m_Root); }
  void push_front(Node& node) { node.InsertBefore(*m_Root.m_Next); }
  // Links the node before position.
  void insert(iterator position, Node& node) { node.InsertBefore(*position); }
  void erase(iterator position) { position->RemoveFromList(); }

  // Unlinks every node (their links become null).
  void clear() {
    Node* node = m_Root.m_Next;
    while (node != &m_Root) {
      Node* next = node->m_Next;
      node->m_Prev = nullptr;
      node->m_Next = nullptr;
      node = next;
    }
    m_Root.m_Prev = m_Root.m_Next = &m_Root;
  }

  size_t size() const {
    size_t count = 0;
    for (const Node* node = m_Root.m_Next; node != &m_Root; node = node->m_Next) ++count;
    return count;
  }

  // Moves every node of other, in order, to the end of this list.
  void append(List& other) {
    if (&other == this || other.empty()) return;
    Node* first = other.m_Root.m_Next;
    Node* last = other.m_Root.m_Prev;
    first->m_Prev = m_Root.m_Prev;
    m_Root.m_Prev->m_Next = first;
    last->m_Next = &m_Root;
    m_Root.m_Prev = last;
    other.m_Root.m_Prev = other.m_Root.m_Next = &other.m_Root;
  }

  void swap(List& other) {
    if (&other == this) return;
    Node* first = m_Root.m_Next;
    Node* last = m_Root.m_Prev;
    const bool wasEmpty = empty();
    Adopt(other.m_Root.m_Next, other.m_Root.m_Prev, other.empty());
    other.Adopt(first, last, wasEmpty);
  }

 private:
  // Makes [first, last], taken from another head, this list's contents.
  void Adopt(Node* first, Node* last, bool none) {
    if (none) {
      m_Root.m_Prev = m_Root.m_Next = &m_Root;
      return;
    }
    m_Root.m_Next = first;
    m_Root.m_Prev = last;
    first->m_Prev = &m_Root;
    last->m_Next = &m_Root;
  }

  Node m_Root;
};

// Walks a list while the visited code may unlink any node of it, including the current one:
// unlinked nodes not yet visited are skipped; nodes linked into the list during the walk are
// not visited. Afterwards the list holds its surviving nodes in their former order (followed by
// the nodes linked during the walk).
//   for (SafeIterator<List<Behaviour>> it(list); it.Next();) (*it)->Update();
template <class ListType>
class SafeIterator {
 public:
  typedef typename ListType::Node Node;

  explicit SafeIterator(ListType& list) : m_SourceList(list) { m_ExecuteList.swap(list); }
  // A walk left early puts the nodes it did not reach back at the end of the list.
  ~SafeIterator() { m_SourceList.append(m_ExecuteList); }
  SafeIterator(const SafeIterator&) = delete;
  SafeIterator& operator=(const SafeIterator&) = delete;

  // Moves the next node back into the walked list and makes it current; false at the end.
  bool Next() {
    if (m_ExecuteList.empty()) return false;
    m_Current = &m_ExecuteList.front();
    m_SourceList.push_back(*m_Current);
    return true;
  }
  Node& operator*() const { return *m_Current; }
  Node* operator->() const { return m_Current; }

 private:
  ListType& m_SourceList;
  ListType m_ExecuteList;
  Node* m_Current = nullptr;
};
