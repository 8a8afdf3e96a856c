// Loops the sprite toolkit's benchmark calls by name (one int argument, a long result): the
// toolkit's operations and, beside each, the same work done directly.
using System;
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;

public class BenchItem : ILinkedItem<BenchItem>
{
    BenchItem prevItem, nextItem;
    public int value;
    public BenchItem prev { get { return prevItem; } set { prevItem = value; } }
    public BenchItem next { get { return nextItem; } set { nextItem = value; } }
}

public static class SpriteBenchLoops
{
    static EZLinkedList<BenchItem> list = new EZLinkedList<BenchItem>();
    static BenchItem[] items = new BenchItem[0];
    static LinkedList<BenchItem> reference = new LinkedList<BenchItem>();
    static LinkedListNode<BenchItem>[] nodes = new LinkedListNode<BenchItem>[0];
    static Camera camera;
    static ScreenAnchoring[] anchorings = new ScreenAnchoring[0];
    static ScreenFitPlacement owner;
    static ScreenFitPlacement[] fits = new ScreenFitPlacement[0];
    static Vector3 pixels = new Vector3(-50, -30, 10);

    // The lists hold n items for the walks, and n more wait to be inserted and removed.
    public static long SetupList(int n)
    {
        list = new EZLinkedList<BenchItem>();
        reference = new LinkedList<BenchItem>();
        items = new BenchItem[2 * n];
        nodes = new LinkedListNode<BenchItem>[n];
        for (int i = 0; i < items.Length; ++i) items[i] = new BenchItem { value = i };
        for (int i = 0; i < n; ++i)
        {
            list.Insert(items[i]);
            reference.AddFirst(items[i]);
        }
        list.AcquireCursor().Release();
        return 0;
    }

    // n insert and remove pairs; the result is the bytes allocated.
    public static long InsertRemove(int n)
    {
        long before = GC.GetTotalMemory(false);
        for (int i = n; i < 2 * n; ++i) list.Insert(items[i]);
        for (int i = n; i < 2 * n; ++i) list.Remove(items[i]);
        return GC.GetTotalMemory(false) - before;
    }

    public static long InsertRemoveReference(int n)
    {
        long before = GC.GetTotalMemory(false);
        for (int i = 0; i < n; ++i) nodes[i] = reference.AddFirst(items[n + i]);
        for (int i = 0; i < n; ++i) reference.Remove(nodes[i]);
        return GC.GetTotalMemory(false) - before;
    }

    public static long Walk(int unused)
    {
        long sum = 0;
        for (bool more = list.RestartWalk(); more; more = list.WalkNext()) sum += list.Current.value;
        return sum;
    }

    public static long WalkCursor(int unused)
    {
        long sum = 0;
        EZLinkedListCursor<BenchItem> cursor = list.AcquireCursor();
        while (!cursor.AtEnd)
        {
            sum += cursor.Current.value;
            cursor.Advance();
        }
        return sum;
    }

    public static long WalkReference(int unused)
    {
        long sum = 0;
        foreach (BenchItem item in reference) sum += item.value;
        return sum;
    }

    static void Clear()
    {
        foreach (ScreenAnchoring a in anchorings) DestroyHolder(a);
        foreach (ScreenFitPlacement f in fits) DestroyHolder(f);
        if (owner != null) DestroyHolder(owner);
        anchorings = new ScreenAnchoring[0];
        fits = new ScreenFitPlacement[0];
        owner = null;
        EngineHost.StepFrames(1);
    }

    static void DestroyHolder(Component c)
    {
        if (c != null) KorvaEngine.Object.Destroy(c.gameObject);
    }

    static Camera Camera()
    {
        if (camera == null)
        {
            camera = new GameObject("Bench Camera").AddComponent<Camera>();
            camera.transform.position = new Vector3(0, 0, -10);
            camera.orthographic = true;
            camera.orthographicSize = 5;
        }
        return camera;
    }

    public static long SetupAnchors(int n)
    {
        Clear();
        Camera c = Camera();
        anchorings = new ScreenAnchoring[n];
        for (int i = 0; i < n; ++i)
        {
            ScreenAnchoring a = new GameObject("anchored").AddComponent<ScreenAnchoring>();
            a.relativeTo = new AnchorReference(a);
            a.relativeTo.horizontal = HorizontalAnchor.RightEdge;
            a.screenPos = pixels;
            a.viewCamera = c;
            anchorings[i] = a;
        }
        EngineHost.StepFrames(1);
        foreach (ScreenAnchoring a in anchorings) a.RefreshCamera();
        return 0;
    }

    public static long RefreshAnchors(int unused)
    {
        for (int i = 0; i < anchorings.Length; ++i) anchorings[i].RefreshCamera();
        return 0;
    }

    // The calls an anchoring's refresh makes of the engine, issued directly.
    public static long RefreshAnchorsReference(int unused)
    {
        Camera c = camera;
        float w = c.pixelWidth, h = c.pixelHeight, seen = 0;
        for (int i = 0; i < anchorings.Length; ++i)
        {
            Transform t = anchorings[i].transform;
            seen += c.WorldToScreenPoint(t.position).x;
            t.position = c.ScreenToWorldPoint(new Vector3(w + pixels.x, h + pixels.y, pixels.z));
            anchorings[i].SendMessage(ScreenAnchoring.MovedMessage, MessageReceiverOption.DontRequireReceiver);
        }
        return (long)seen;
    }

    public static long SetupFits(int n)
    {
        Clear();
        Camera c = Camera();
        owner = new GameObject("fit owner").AddComponent<ScreenFitPlacement>();
        fits = new ScreenFitPlacement[n];
        for (int i = 0; i < n; ++i)
        {
            GameObject cube = new GameObject("fit");
            cube.AddComponent<BoxCollider>();
            ScreenFitPlacement f = cube.AddComponent<ScreenFitPlacement>();
            f.widthPercent = 20;
            f.viewCamera = c;
            f.pivotX = HorizontalPivot.Left;
            fits[i] = f;
        }
        owner.dependents = fits;
        EngineHost.StepFrames(1);
        owner.RepositionDependents();
        return 0;
    }

    public static long RepositionFits(int unused)
    {
        owner.RepositionDependents();
        return 0;
    }

    // The calls a width-fitted placement makes of the engine, issued directly.
    public static long RepositionFitsReference(int unused)
    {
        Camera c = camera;
        float seen = 0;
        for (int i = 0; i < fits.Length; ++i)
        {
            ScreenFitPlacement f = fits[i];
            Transform t = f.transform;
            Transform eye = c.transform;
            float depth = new Plane(eye.forward, eye.position).GetDistanceToPoint(t.position);
            Collider box = f.collider;
            t.localScale = Vector3.one;
            float w = Mathf.Abs(c.ScreenToWorldPoint(Vector3.zero).x -
                                c.ScreenToWorldPoint(new Vector3(Screen.width, 0, 0)).x);
            float s = w / box.bounds.size.x * 0.2f;
            t.localScale = new Vector3(s, s, 1);
            seen += c.WorldToScreenPoint(t.position).x;
            Vector3 p = c.ScreenToWorldPoint(new Vector3(0, c.pixelHeight, depth));
            p.x += box.bounds.size.x / 2;
            p.z = t.position.z;
            t.position = p;
            f.SendMessage(ScreenAnchoring.MovedMessage, MessageReceiverOption.DontRequireReceiver);
        }
        return (long)seen;
    }
}
