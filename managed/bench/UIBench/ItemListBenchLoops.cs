// The loops of the item-list benchmark: a scroll step of lists of 10 to 10,000 sprite entries and
// of 10 to 100,000 items with nothing to draw through a window of five (the visibility walk from
// the guessed index, the two edge items clipped, items crossing the window shown or hidden with
// their objects), the same with every item left shown, and the contents operations against
// List<T>'s own insertion and removal.
using System.Collections.Generic;
using KorvaEngine;

public static class ItemListBenchLoops
{
    static UIItemList list;
    static Camera eye;
    static List<UIListEntry> spare = new List<UIListEntry>();
    static int nextSpare;
    static float position;
    static List<object> floor = new List<object>();

    static UIListEntry Entry(int i)
    {
        GameObject holder = new GameObject("bench entry");
        holder.active = false;
        UIListEntry entry = holder.AddComponent<UIListEntry>();
        entry.viewCamera = eye;
        entry.width = 2;
        entry.height = 2;
        holder.active = true;
        return entry;
    }

    static IUIListObject LightItem()
    {
        return new GameObject("bench light item").AddComponent<BenchListItem>();
    }

    static void MakeList(int items, bool hideOutside)
    {
        MakeList(items, hideOutside, false);
    }

    static void MakeList(int items, bool hideOutside, bool light)
    {
        GameObject cameraHolder = new GameObject("bench list camera");
        cameraHolder.transform.position = new Vector3(0, 0, -10);
        eye = cameraHolder.AddComponent<Camera>();
        eye.orthographic = true;
        eye.orthographicSize = 5;
        // A scene's UI manager, as every screen with lists has (without one each control's
        // start searches the whole scene for it).
        if (!UIManager.Exists)
        {
            GameObject managerHolder = new GameObject("bench UI manager");
            managerHolder.active = false;
            UIManager ui = managerHolder.AddComponent<UIManager>();
            ui.inputMode = PointerInputMode.TouchOnly;
            ui.pointerCameras = new UIRayCamera[] { new UIRayCamera() };
            ui.pointerCameras[0].camera = eye;
            managerHolder.active = true;
        }
        UIManager.Instance.pointerCameras[0].camera = eye;
        GameObject holder = new GameObject("bench list");
        holder.active = false;
        list = holder.AddComponent<UIItemList>();
        list.viewCamera = eye;
        list.windowSize = new Vector2(10, 4);
        list.hideOutsideWindow = hideOutside;
        holder.active = true;
        for (int i = 0; i < items; ++i) list.AddItem(light ? LightItem() : Entry(i));
        KorvaTestHost.EngineHost.StepFrames(1);
        position = 0;
    }

    // A list of n entries 2 wide that hides what is outside its window (mode bit 0 clear) or shows
    // all (set), of sprite entries (bit 1 clear) or items with nothing to draw (set).
    public static long Setup(int n)
    {
        int mode = n >> 24;
        MakeList(n & 0xFFFFFF, (mode & 1) == 0, (mode & 2) != 0);
        return list.Count == (n & 0xFFFFFF) ? 1 : 0;
    }

    // count scroll steps of a tenth of an item each, back and forth over the first 50 items.
    public static long ScrollSteps(int count)
    {
        float step = 0.2f / list.ScrollRange;
        float end = Mathf.Min(1, 100 / list.ScrollRange);
        for (int i = 0; i < count; ++i)
        {
            position += step;
            if (position > end || position < 0)
            {
                step = -step;
                position += 2 * step;
            }
            list.ScrollFraction = position;
        }
        return 0;
    }

    // A list of n entries and count spare ones made beforehand.
    public static long SetupContents(int n)
    {
        MakeList(n & 0xFFFFFF, true);
        int spares = n >> 24;
        spare.Clear();
        for (int i = 0; i < spares * 64; ++i)
        {
            UIListEntry e = Entry(i);
            e.gameObject.active = false;
            spare.Add(e);
        }
        nextSpare = 0;
        floor.Clear();
        for (int i = 0; i < (n & 0xFFFFFF); ++i) floor.Add(list.GetItem(i));
        return 1;
    }

    public static long Append(int count)
    {
        for (int i = 0; i < count; ++i) list.AddItem(spare[nextSpare++]);
        return 0;
    }

    // An insertion at the front and the removal of the front item: two full passes over n.
    public static long InsertAndRemoveFront(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            list.InsertItem(spare[0], 0);
            list.RemoveItem(0, false);
        }
        return 0;
    }

    // The removal of the last item and its append again: one full pass, one incremental.
    public static long RemoveAndAppendLast(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            IUIListObject last = list.GetItem(list.Count - 1);
            list.RemoveItem(list.Count - 1, false);
            list.AddItem(last);
        }
        return 0;
    }

    public static long BareInsertAndRemoveFront(int count)
    {
        object front = floor[0];
        for (int i = 0; i < count; ++i)
        {
            floor.Insert(0, front);
            floor.RemoveAt(0);
        }
        return 0;
    }

    // Empties the list and fills it again with its n items.
    public static long ClearAndRefill(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            list.ClearList(false);
            foreach (object item in floor) list.AddItem((IUIListObject)item);
        }
        return 0;
    }

    public static long Clear(int unused)
    {
        if (list != null) Object.Destroy(list.gameObject);
        foreach (object item in floor)
            if (item != null) Object.Destroy(((Component)item).gameObject);
        foreach (UIListEntry e in spare)
            if (e != null) Object.Destroy(e.gameObject);
        if (eye != null) Object.Destroy(eye.gameObject);
        spare.Clear();
        floor.Clear();
        KorvaTestHost.EngineHost.StepFrames(1);
        return 0;
    }
}
