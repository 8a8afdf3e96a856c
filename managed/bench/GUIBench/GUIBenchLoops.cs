// Loops the GUI benchmarks time, each over `count` calls: a clip push and pop with the current
// event of a Layout or a Repaint pass, the filtered event type and the type one control sees,
// the clip stack's point round trip, and their managed references (a field read, a static
// call that does nothing).
using KorvaEngine;

public static class GUIBenchLoops
{
    static Event s_Event;
    static int s_Field = 2;

    // The current event of the pass (7 Repaint, 8 Layout) with the clip stack begun on it.
    public static int Begin(int type)
    {
        s_Event = new Event();
        s_Event.type = (EventType)type;
        s_Event.mousePosition = new Vector2(30, 40);
        Event.current = s_Event;
        GUIClip.Begin();
        return 0;
    }

    public static int End(int unused)
    {
        GUIClip.End();
        Event.current = null;
        return 0;
    }

    public static int PushPop(int count)
    {
        Rect rect = new Rect(10, 20, 100, 50);
        for (int i = 0; i < count; ++i)
        {
            GUIClip.Push(rect);
            GUIClip.Pop();
        }
        return count;
    }

    public static int EventType(int count)
    {
        int sum = 0;
        Event e = s_Event;
        for (int i = 0; i < count; ++i)
            sum += (int)e.type;
        return sum;
    }

    public static int TypeSeenByControl(int count)
    {
        int sum = 0;
        Event e = s_Event;
        GUIUtility.capturedControl = 5;
        for (int i = 0; i < count; ++i)
            sum += (int)e.TypeSeenByControl(6);
        GUIUtility.capturedControl = 0;
        return sum;
    }

    public static int FieldRead(int count)
    {
        int sum = 0;
        for (int i = 0; i < count; ++i)
            sum += s_Field;
        return sum;
    }

    public static int ClipRoundTrip(int count)
    {
        Vector2 p = new Vector2(12, 25);
        float sum = 0;
        for (int i = 0; i < count; ++i)
            sum += GUIClip.Clip(p).x;
        return (int)sum;
    }

    [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.NoInlining)]
    static void NoOp(ref Vector2 p) { }

    public static int StaticNoOp(int count)
    {
        Vector2 p = new Vector2(12, 25);
        float sum = 0;
        for (int i = 0; i < count; ++i)
        {
            NoOp(ref p);
            sum += p.x;
        }
        return (int)sum;
    }
}
