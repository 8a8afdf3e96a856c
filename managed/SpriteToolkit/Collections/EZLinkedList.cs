// The toolkit's intrusive doubly linked list: items carry their own links, so inserting and
// removing never allocate. Walks use the list's built-in position or pooled cursors; removing an
// item moves every active cursor standing on it, so items may be removed while being visited.
using System.Collections.Generic;

public interface ILinkedItem<T>
{
    T prev { get; set; }
    T next { get; set; }
}

public class EZLinkedListCursor<T> where T : class, ILinkedItem<T>
{
    protected T current;
    protected EZLinkedList<T> list;

    // Stands on the list's head; true when there is nothing to visit.
    public bool Attach(EZLinkedList<T> l)
    {
        list = l;
        current = l.First;
        return current == null;
    }

    public T Current
    {
        get { return current; }
        set { current = value; }
    }

    public bool AtEnd
    {
        get { return current == null; }
    }

    // Moves on; at the end the cursor goes back to its list's pool by itself.
    public bool Advance()
    {
        if (current != null) current = current.next;
        if (current == null)
        {
            if (list != null) list.ReleaseCursor(this);
            return false;
        }
        return true;
    }

    // Moves on without ever returning the cursor; the caller releases it.
    public bool Step()
    {
        if (current != null) current = current.next;
        return current != null;
    }

    public void Release()
    {
        if (list != null) list.ReleaseCursor(this);
    }
}

public class EZLinkedList<T> where T : class, ILinkedItem<T>
{
    protected List<EZLinkedListCursor<T>> activeCursors = new List<EZLinkedListCursor<T>>();
    protected List<EZLinkedListCursor<T>> freeCursors = new List<EZLinkedListCursor<T>>();
    protected T first;
    protected T current;
    protected T upcoming;
    protected int count;

    public int Count
    {
        get { return count; }
    }

    public bool IsEmpty
    {
        get { return first == null; }
    }

    public T First
    {
        get { return first; }
    }

    public T Current
    {
        get { return current; }
        set { current = value; }
    }

    // At the front: walks visit the most recently inserted item first.
    public void Insert(T item)
    {
        if (first != null)
        {
            item.next = first;
            first.prev = item;
        }
        first = item;
        ++count;
    }

    // Unlinks the item. Only the head is tested for membership: the item must be in this list.
    // A cursor standing on a removed head moves to its successor (its next step passes that
    // successor); one on any other item moves back to the item's predecessor.
    public void Remove(T item)
    {
        if (first == null || item == null) return;
        if (first.Equals(item))
        {
            first = item.next;
            for (int i = 0; i < activeCursors.Count; ++i)
            {
                EZLinkedListCursor<T> cursor = activeCursors[i];
                if (cursor.Current != null && cursor.Current.Equals(item)) cursor.Current = item.next;
            }
        }
        else
        {
            for (int i = 0; i < activeCursors.Count; ++i)
            {
                EZLinkedListCursor<T> cursor = activeCursors[i];
                if (cursor.Current == item) cursor.Current = item.prev;
            }
            T before = item.prev;
            T after = item.next;
            if (after != null)
            {
                if (before != null) before.next = after;
                after.prev = before;
            }
            else if (before != null)
            {
                before.next = null;
            }
        }
        item.next = null;
        item.prev = null;
        --count;
    }

    public void Clear()
    {
        count = 0;
        if (first != null)
        {
            current = first;
            while (current != null)
            {
                T following = current.next;
                current.prev = null;
                current.next = null;
                current = following;
            }
        }
        first = null;
    }

    // The built-in walk: the item after the current one is read before the current one is
    // handed out, so the current item may be removed during the walk.
    public bool RestartWalk()
    {
        current = first;
        if (current != null)
        {
            upcoming = current.next;
            return true;
        }
        upcoming = null;
        return false;
    }

    public bool WalkNext()
    {
        current = upcoming;
        if (current != null) upcoming = current.next;
        return current != null;
    }

    // Cursors are pooled per list, last released first reused.
    public EZLinkedListCursor<T> AcquireCursor()
    {
        EZLinkedListCursor<T> cursor;
        if (freeCursors.Count == 0)
        {
            cursor = new EZLinkedListCursor<T>();
        }
        else
        {
            cursor = freeCursors[freeCursors.Count - 1];
            freeCursors.RemoveAt(freeCursors.Count - 1);
        }
        activeCursors.Add(cursor);
        cursor.Attach(this);
        return cursor;
    }

    // Releasing a cursor that is not active (a second release) does nothing.
    public void ReleaseCursor(EZLinkedListCursor<T> cursor)
    {
        if (activeCursors.Remove(cursor)) freeCursors.Add(cursor);
    }
}

// A list item for values that carry no links of their own.
public class LinkedValueItem<V> : ILinkedItem<LinkedValueItem<V>>
{
    protected V val;
    protected LinkedValueItem<V> prevItem;
    protected LinkedValueItem<V> nextItem;

    public V value
    {
        get { return val; }
        set { val = value; }
    }

    public LinkedValueItem<V> prev
    {
        get { return prevItem; }
        set { prevItem = value; }
    }

    public LinkedValueItem<V> next
    {
        get { return nextItem; }
        set { nextItem = value; }
    }
}
