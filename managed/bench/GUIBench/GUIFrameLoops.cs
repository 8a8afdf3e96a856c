// One GUI frame of a script, as the dispatch brackets it, over `controls` controls (half labels,
// half buttons, with the built-in skin): its Layout pass and its Repaint pass. The reference makes
// the same internal calls directly (the clip stack's root, an id per button, the style's native
// draw in the repaint) without the controls' own logic. The last frame's managed allocation is kept for the report.
using System;
using KorvaEngine;

public static class GUIFrameLoops
{
    static readonly Rect s_Rect = new Rect(10, 10, 100, 20);
    static long s_Bytes = -1;
    // The runtime's per-thread allocation count (newer than the profile compiled against).
    static readonly Func<long> s_Allocated = MakeAllocatedCounter();

    static Func<long> MakeAllocatedCounter()
    {
        System.Reflection.MethodInfo method = typeof(GC).GetMethod("GetAllocatedBytesForCurrentThread");
        if (method == null)
            return () => -1;
        return (Func<long>)Delegate.CreateDelegate(typeof(Func<long>), method);
    }

    static IDList List()
    {
        return (IDList)GUIUtility.GetInGameWindowsIDList();
    }

    static void Pass(EventType type, int controls)
    {
        Event evt = new Event();
        evt.type = type;
        GUIUtility.SetBeginGUIArguments(evt, 0, 4242, false, List());
        GUIUtility.BeginGUI();
        for (int i = 0; i < controls; i += 2)
        {
            GUI.Label(s_Rect, "label");
            GUI.Button(s_Rect, "button");
        }
        GUIUtility.EndGUI(false, false, List());
    }

    public static int Frame(int controls)
    {
        long before = s_Allocated();
        Pass(EventType.Layout, controls);
        Pass(EventType.Repaint, controls);
        s_Bytes = s_Allocated() - before;
        return controls;
    }

    // Events made for the passes are the dispatch's, not the controls'; they count in both loops.
    public static int DirectCalls(int controls)
    {
        long before = s_Allocated();
        GUIStyle label = GUIUtility.BuiltInSkin(0).label, button = GUIUtility.BuiltInSkin(0).button;
        IDList list = List();
        for (int pass = 0; pass < 2; ++pass)
        {
            Event evt = new Event();
            evt.type = pass == 0 ? EventType.Layout : EventType.Repaint;
            Event.current = evt;
            GUIClip.Begin();
            list.ResetIdx();
            for (int i = 0; i < controls; i += 2)
            {
                list.CalculateNextFromHintList(1);
                if (pass == 1)
                {
                    label.Draw(s_Rect, "label", null, false, false, false, false);
                    button.Draw(s_Rect, "button", null, false, false, false, false);
                }
            }
            GUIClip.End();
            Event.current = null;
        }
        s_Bytes = s_Allocated() - before;
        return controls;
    }

    // The same labels and buttons placed by automatic layout (rows of ten), against Frame's
    // explicit rectangles.
    public static int LayoutFrame(int controls)
    {
        long before = s_Allocated();
        for (int pass = 0; pass < 2; ++pass)
        {
            Event evt = new Event();
            evt.type = pass == 0 ? EventType.Layout : EventType.Repaint;
            GUIUtility.SetBeginGUIArguments(evt, 0, 4243, true, List());
            GUIUtility.BeginGUI();
            for (int i = 0; i < controls; i += 10)
            {
                LayoutGUI.BeginHorizontal();
                for (int j = i; j < i + 10 && j < controls; j += 2)
                {
                    LayoutGUI.Label("label");
                    LayoutGUI.Button("button");
                }
                LayoutGUI.EndHorizontal();
            }
            GUIUtility.EndGUI(true, false, List());
        }
        s_Bytes = s_Allocated() - before;
        return controls;
    }

    static readonly GUI.WindowFunction s_WindowContents = id => GUI.Label(s_Rect, "label");

    // `windows` in-game windows of one label each (declared by the script, laid out and drawn by
    // the window pass), against as many groups with the same contents.
    public static int Windows(int windows)
    {
        long before = s_Allocated();
        for (int pass = 0; pass < 2; ++pass)
        {
            Event evt = new Event();
            evt.type = pass == 0 ? EventType.Layout : EventType.Repaint;
            GUIUtility.SetBeginGUIArguments(evt, 0, 4244, true, List());
            GUIUtility.BeginGUI();
            for (int i = 0; i < windows; ++i)
                GUI.Window(100 + i, new Rect(i * 4, i * 4, 120, 60), s_WindowContents, "window");
            GUIUtility.EndGUI(true, true, List());
        }
        s_Bytes = s_Allocated() - before;
        return windows;
    }

    public static int Groups(int groups)
    {
        long before = s_Allocated();
        for (int pass = 0; pass < 2; ++pass)
        {
            Event evt = new Event();
            evt.type = pass == 0 ? EventType.Layout : EventType.Repaint;
            GUIUtility.SetBeginGUIArguments(evt, 0, 4245, true, List());
            GUIUtility.BeginGUI();
            GUIStyle frame = GUI.skin.window;
            for (int i = 0; i < groups; ++i)
            {
                GUI.BeginGroup(new Rect(i * 4, i * 4, 120, 60), "window", frame);
                GUI.Label(s_Rect, "label");
                GUI.EndGroup();
            }
            GUIUtility.EndGUI(true, false, List());
        }
        s_Bytes = s_Allocated() - before;
        return groups;
    }

    public static int LastBytes(int unused)
    {
        return (int)s_Bytes;
    }
}
