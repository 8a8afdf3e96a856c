// The panel benchmark's loops: a panel over n controls below nested panels (depth 1: the controls
// are the panel's children; each further level puts them one sub-panel deeper), made inactive and
// started in one call, answering the script bytes the start allocated.
using System;
using KorvaEngine;

public static class PanelBenchLoops
{
    static GameObject root;
    static UIBasicPanel panel;
    static Func<long> allocated;

    static long Allocated()
    {
        if (allocated == null)
            allocated = (Func<long>)Delegate.CreateDelegate(typeof(Func<long>),
                                                            typeof(GC).GetMethod("GetAllocatedBytesForCurrentThread"));
        return allocated();
    }

    // packed: controls (bits 0-15), depth (16-19).
    public static long SetupPanel(int packed)
    {
        int count = packed & 0xffff, depth = Math.Max(1, packed >> 16);
        root = new GameObject("bench panel");
        root.active = false;
        panel = root.AddComponent<UIBasicPanel>();
        Transform parent = root.transform;
        for (int d = 1; d < depth; ++d)
        {
            GameObject level = new GameObject("bench sub-panel " + d);
            level.AddComponent<UIBasicPanel>();
            level.transform.parent = parent;
            parent = level.transform;
        }
        for (int i = 0; i < count; ++i)
        {
            GameObject control = new GameObject("bench panel control " + i);
            control.AddComponent<BenchControl>();
            control.transform.parent = parent;
        }
        return count;
    }

    public static long StartPanel(int unused)
    {
        long before = Allocated();
        panel.Start();
        return Allocated() - before;
    }

    public static long ClearPanel(int unused)
    {
        KorvaEngine.Object.Destroy(root);
        KorvaTestHost.EngineHost.StepFrames(1);
        return 0;
    }
}
