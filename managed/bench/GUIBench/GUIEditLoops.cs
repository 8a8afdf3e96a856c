// Loops the benchmarks of sliders, scroll views and text editing time, each over `count` calls
// unless it says otherwise, with their references: editing a 10,000-character text (a word move,
// select all, deleting a word, a paste) against the string operations alone; the key map against
// one dictionary look-up of the same key; a slider's handling of a press, a drag, a release and a
// repaint against the repaint's two style draws alone; nested scroll views in a Layout and a
// Repaint pass against groups over the same rectangles, and in the Repaint pass also against
// those groups with the draws of the scroll views' backgrounds and bars issued directly.
using System.Collections.Generic;
using System.Text;
using KorvaEngine;

public static class GUIEditLoops
{
    const int kMiddle = 5000;
    static string s_Text;
    static TextEditState s_State;
    static Event s_Key;
    static Dictionary<Event, int> s_Dictionary;
    static readonly GUIStyle s_Track = new GUIStyle();
    static readonly GUIStyle s_Thumb = new GUIStyle { fixedWidth = 10 };
    static readonly Rect s_Slider = new Rect(0, 0, 200, 20);
    static Event s_Down, s_Drag, s_Up;
    static Event s_Pass;

    // A text of `length` characters in five-letter words, and a field state over it.
    public static int Setup(int length)
    {
        StringBuilder text = new StringBuilder(length);
        while (text.Length < length)
            text.Append("word ");
        s_Text = text.ToString(0, length);
        s_State = new TextEditState();
        s_State.style = new GUIStyle();
        s_State.content.text = s_Text;
        GUIUtility.systemCopyBuffer = "paste";
        s_Key = Event.FromKeyDescription("left");
        s_Dictionary = new Dictionary<Event, int>();
        foreach (System.Collections.DictionaryEntry entry in TextEditState.KeyBindings())
            s_Dictionary[(Event)entry.Key] = (int)entry.Value;
        s_Down = Mouse(EventType.MouseDown, 150);
        s_Drag = Mouse(EventType.MouseDrag, 160);
        s_Up = Mouse(EventType.MouseUp, 160);
        return 0;
    }

    static Event Mouse(EventType type, float x)
    {
        Event evt = new Event();
        evt.type = type;
        evt.mousePosition = new Vector2(x, 10);
        return evt;
    }

    static void Reset(int cursor)
    {
        s_State.content.text = s_Text;
        s_State.cursorIndex = s_State.selectIndex = cursor;
    }

    public static int WordRight(int count)
    {
        int sum = 0;
        for (int i = 0; i < count; ++i)
        {
            s_State.cursorIndex = s_State.selectIndex = kMiddle + 1;
            s_State.RunEditAction(13);
            sum += s_State.cursorIndex;
        }
        return sum;
    }

    // The same scan over letters with no editing state around it.
    public static int WordRightReference(int count)
    {
        int sum = 0;
        string text = s_Text;
        for (int i = 0; i < count; ++i)
        {
            int p = kMiddle + 1;
            while (p < text.Length && !char.IsLetter(text[p]))
                ++p;
            while (p < text.Length && char.IsLetter(text[p]))
                ++p;
            sum += p;
        }
        return sum;
    }

    public static int SelectAll(int count)
    {
        int sum = 0;
        for (int i = 0; i < count; ++i)
        {
            s_State.cursorIndex = s_State.selectIndex = kMiddle;
            s_State.RunEditAction(43);
            sum += s_State.selectIndex;
        }
        return sum;
    }

    // Setting the two indexes by hand.
    public static int SelectAllReference(int count)
    {
        int sum = 0;
        for (int i = 0; i < count; ++i)
        {
            s_State.cursorIndex = s_State.selectIndex = kMiddle;
            s_State.cursorIndex = 0;
            s_State.selectIndex = s_Text.Length;
            sum += s_State.selectIndex;
        }
        return sum;
    }

    public static int DeleteWord(int count)
    {
        int sum = 0;
        for (int i = 0; i < count; ++i)
        {
            Reset(kMiddle + 4);
            s_State.RunEditAction(38);
            sum += s_State.content.text.Length;
        }
        return sum;
    }

    public static int DeleteWordReference(int count)
    {
        int sum = 0;
        for (int i = 0; i < count; ++i)
            sum += s_Text.Remove(kMiddle, 4).Length;
        return sum;
    }

    public static int Paste(int count)
    {
        int sum = 0;
        for (int i = 0; i < count; ++i)
        {
            Reset(kMiddle);
            s_State.RunEditAction(42);
            sum += s_State.content.text.Length;
        }
        return sum;
    }

    public static int PasteReference(int count)
    {
        int sum = 0;
        for (int i = 0; i < count; ++i)
            sum += s_Text.Insert(kMiddle, "paste").Length;
        return sum;
    }

    public static int HandleEditKey(int count)
    {
        int sum = 0;
        for (int i = 0; i < count; ++i)
        {
            s_State.cursorIndex = s_State.selectIndex = kMiddle;
            if (s_State.HandleEditKey(s_Key))
                ++sum;
        }
        return sum;
    }

    public static int DictionaryLookup(int count)
    {
        int sum = 0;
        for (int i = 0; i < count; ++i)
        {
            int operation;
            if (s_Dictionary.TryGetValue(s_Key, out operation))
                sum += operation + 1;
        }
        return sum;
    }

    // --- Inside a GUI pass ----------------------------------------------------------------------

    // Opens a script's GUI pass of the type (7 Repaint, 8 Layout) for the loops below.
    public static int BeginPass(int type)
    {
        s_Pass = new Event();
        s_Pass.type = (EventType)type;
        s_Pass.mousePosition = new Vector2(150, 10);
        GUIUtility.SetBeginGUIArguments(s_Pass, 0, 4250, false, (IDList)GUIUtility.GetInGameWindowsIDList());
        GUIUtility.BeginGUI();
        return 0;
    }

    public static int EndPass(int unused)
    {
        Event.current = s_Pass;
        GUIUtility.EndGUI(false, false, (IDList)GUIUtility.GetInGameWindowsIDList());
        return 0;
    }

    // A press, a drag and a release on the track (0 .. 100), then a repaint: four events a call.
    public static int SliderEvents(int count)
    {
        float sum = 0;
        for (int i = 0; i < count; ++i)
        {
            Event.current = s_Down;
            s_Down.type = EventType.MouseDown;
            sum += GUI.Slider(s_Slider, 20, 0, 0, 100, s_Track, s_Thumb, true, 99);
            Event.current = s_Drag;
            s_Drag.type = EventType.MouseDrag;
            sum += GUI.Slider(s_Slider, 20, 0, 0, 100, s_Track, s_Thumb, true, 99);
            Event.current = s_Up;
            s_Up.type = EventType.MouseUp;
            sum += GUI.Slider(s_Slider, 20, 0, 0, 100, s_Track, s_Thumb, true, 99);
            Event.current = s_Pass;
            sum += GUI.Slider(s_Slider, 20, 0, 0, 100, s_Track, s_Thumb, true, 99);
        }
        return (int)sum;
    }

    // The repaint's two style draws issued alone, once per call.
    public static int SliderDraws(int count)
    {
        Rect thumb = new Rect(37, 0, 10, 20);
        for (int i = 0; i < count; ++i)
        {
            s_Track.Draw(s_Slider, GUIContentItem.empty, 99);
            s_Thumb.Draw(thumb, GUIContentItem.empty, 99);
        }
        return count;
    }

    static readonly Rect s_View = new Rect(10, 10, 300, 200);
    static readonly Rect s_Content = new Rect(0, 0, 600, 800);

    // One script's pass of the type over `depth` scroll views one inside the other (or groups
    // over the same rectangles, with barDraws the draws a scroll view's repaint makes too),
    // opened and closed.
    static void NestedPass(EventType type, int depth, bool scrollViews, bool barDraws)
    {
        Event evt = new Event();
        evt.type = type;
        IDList list = (IDList)GUIUtility.GetInGameWindowsIDList();
        GUIUtility.SetBeginGUIArguments(evt, 0, 4251, false, list);
        GUIUtility.BeginGUI();
        for (int d = 0; d < depth; ++d)
        {
            if (scrollViews)
            {
                GUI.BeginScrollView(s_View, Vector2.zero, s_Content);
                continue;
            }
            if (barDraws)
                DrawBars();
            GUI.BeginGroup(s_View);
        }
        for (int d = 0; d < depth; ++d)
        {
            if (scrollViews)
                GUI.EndScrollView();
            else
                GUI.EndGroup();
        }
        GUIUtility.EndGUI(false, false, list);
    }

    // What the repaint of a scroll view over s_Content draws, issued directly: its background,
    // and per bar the track, the thumb at the start (its length the visible share) and the two
    // arrow buttons, at the rectangles the scroll view gives them.
    static void DrawBars()
    {
        GUISkin skin = GUI.skin;
        GUIStyle h = skin.horizontalScrollbar, v = skin.verticalScrollbar;
        float width = s_View.width - v.fixedWidth - v.margin.left;
        float height = s_View.height - h.fixedHeight - h.margin.top;
        skin.scrollView.Draw(s_View, false, false, true, false);
        DrawBar(new Rect(s_View.x, s_View.yMax - h.fixedHeight, width, h.fixedHeight), width / s_Content.width, h,
                skin.horizontalScrollbarThumb, skin.horizontalScrollbarLeftButton, skin.horizontalScrollbarRightButton,
                true);
        DrawBar(new Rect(s_View.x + width + v.margin.left, s_View.y, v.fixedWidth, height), height / s_Content.height,
                v, skin.verticalScrollbarThumb, skin.verticalScrollbarUpButton, skin.verticalScrollbarDownButton,
                false);
    }

    static void DrawBar(Rect bar, float share, GUIStyle track, GUIStyle thumb, GUIStyle decrease, GUIStyle increase,
                        bool horizontal)
    {
        Rect down, up, rail;
        if (horizontal)
        {
            down = new Rect(bar.x, bar.y, decrease.fixedWidth, bar.height);
            up = new Rect(bar.xMax - increase.fixedWidth, bar.y, increase.fixedWidth, bar.height);
            rail = new Rect(down.xMax, bar.y, up.x - down.xMax, bar.height);
        }
        else
        {
            down = new Rect(bar.x, bar.y, bar.width, decrease.fixedHeight);
            up = new Rect(bar.x, bar.yMax - increase.fixedHeight, bar.width, increase.fixedHeight);
            rail = new Rect(bar.x, down.yMax, bar.width, up.y - down.yMax);
        }
        Rect knob = horizontal ? new Rect(rail.x, rail.y, rail.width * share, rail.height)
                               : new Rect(rail.x, rail.y, rail.width, rail.height * share);
        track.Draw(rail, GUIContentItem.empty, 0);
        thumb.Draw(knob, GUIContentItem.empty, 0);
        decrease.Draw(down, GUIContentItem.empty, 0);
        increase.Draw(up, GUIContentItem.empty, 0);
    }

    public static int ScrollViewsLayout(int depth) { NestedPass(EventType.Layout, depth, true, false); return depth; }
    public static int ScrollViewsRepaint(int depth) { NestedPass(EventType.Repaint, depth, true, false); return depth; }
    public static int GroupsLayout(int depth) { NestedPass(EventType.Layout, depth, false, false); return depth; }
    public static int GroupsRepaint(int depth) { NestedPass(EventType.Repaint, depth, false, false); return depth; }
    public static int GroupsAndBarDraws(int depth) { NestedPass(EventType.Repaint, depth, false, true); return depth; }
}
