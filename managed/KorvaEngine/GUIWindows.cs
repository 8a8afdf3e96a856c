// In-game windows: callbacks a script declares in OnGUI and the engine runs afterwards in a
// window pass of their own, each in its own clip with the drawing state of its declaration,
// ordered by depth, focusable by a press and draggable from inside.
using System.Collections;

namespace KorvaEngine
{
    public partial class GUI
    {
        public delegate void WindowFunction(int id);

        internal static int focusedWindow = -1;
        internal static bool layersChanged;
        static WindowList s_GameWindows;

        public static Rect Window(int id, Rect clientRect, WindowFunction func, string text)
        {
            return WindowCore(id, clientRect, func, GUIContentItem.Reuse(text), skin.window, true);
        }
        public static Rect Window(int id, Rect clientRect, WindowFunction func, Texture image)
        {
            return WindowCore(id, clientRect, func, GUIContentItem.Reuse(image), skin.window, true);
        }
        public static Rect Window(int id, Rect clientRect, WindowFunction func, GUIContentItem content)
        {
            return WindowCore(id, clientRect, func, content, skin.window, true);
        }
        public static Rect Window(int id, Rect clientRect, WindowFunction func, string text, GUIStyle style)
        {
            return WindowCore(id, clientRect, func, GUIContentItem.Reuse(text), style, true);
        }
        public static Rect Window(int id, Rect clientRect, WindowFunction func, Texture image, GUIStyle style)
        {
            return WindowCore(id, clientRect, func, GUIContentItem.Reuse(image), style, true);
        }
        public static Rect Window(int id, Rect clientRect, WindowFunction func, GUIContentItem title, GUIStyle style)
        {
            return WindowCore(id, clientRect, func, title, style, true);
        }

        internal static Rect WindowCore(int id, Rect clientRect, WindowFunction func, GUIContentItem title,
                                        GUIStyle style, bool forceRect)
        {
            GUIUtility.RequireInOnGUI();
            WindowList list = WindowList.current;
            GUIWindow window = list.Get(id);
            if (window == null)
            {
                window = new GUIWindow(id, list.windows.Count);
                list.windows[id] = window;
                layersChanged = true;
            }
            if (!window.moved)
                window.rect = clientRect;
            window.moved = false;
            window.style = style;
            window.func = func;
            window.title.text = title.text;
            window.title.image = title.image;
            window.title.tooltip = title.tooltip;
            window.used = true;
            window.enabled = enabled;
            window.color = s_Color;
            window.backgroundColor = s_BackgroundColor;
            window.contentColor = s_ContentColor;
            window.matrix = matrix;
            window.skin = s_Skin;
            window.forceRect = forceRect;
            return window.rect;
        }

        public static void WindowDragArea()
        {
            WindowDragArea(new Rect(0, 0, 10000, 10000));
        }

        // Dragging inside the rectangle (window coordinates) moves the window.
        public static void WindowDragArea(Rect position)
        {
            GUIUtility.RequireInOnGUI();
            GUIWindow window = GUIWindow.current;
            if (window == null)
            {
                Debug.LogError("WindowDragArea can only be called inside a window function");
                return;
            }
            int id = GUIUtility.AllocateControlId(FocusKind.Unfocusable);
            DragWindowState state = (DragWindowState)GUIUtility.StateForControl(typeof(DragWindowState), id + 100);
            Event evt = Event.current;
            switch (evt.TypeSeenByControl(id))
            {
                case EventType.MouseDown:
                    if (position.Contains(evt.mousePosition) && GUIUtility.capturedControl == 0)
                    {
                        GUIUtility.capturedControl = id;
                        evt.Use();
                        Vector3 corner = window.matrix.MultiplyPoint(new Vector3(window.rect.x, window.rect.y, 0));
                        state.dragStartPosition = GUIClip.GetAbsoluteMousePosition() - new Vector2(corner.x, corner.y);
                        state.dragStartRect = window.rect;
                    }
                    break;
                case EventType.MouseUp:
                    if (GUIUtility.capturedControl == id)
                    {
                        GUIUtility.capturedControl = 0;
                        evt.Use();
                    }
                    break;
                case EventType.MouseDrag:
                    if (GUIUtility.capturedControl == id)
                    {
                        Vector2 moved = GUIClip.GetAbsoluteMousePosition() - state.dragStartPosition;
                        Vector3 p = window.matrix.inverse.MultiplyPoint(new Vector3(moved.x, moved.y, 0));
                        window.rect = new Rect(p.x, p.y, state.dragStartRect.width, state.dragStartRect.height);
                        window.moved = true;
                        evt.Use();
                    }
                    break;
            }
        }

        public static void RaiseWindow(int id)
        {
            GUIUtility.RequireInOnGUI();
            GUIWindow window = WindowOrError(id);
            if (window == null)
                return;
            int m = 0;
            foreach (GUIWindow w in WindowList.current.windows.Values)
                m = System.Math.Min(m, w.depth);
            window.depth = m - 1;
            layersChanged = true;
        }

        public static void LowerWindow(int id)
        {
            GUIUtility.RequireInOnGUI();
            GUIWindow window = WindowOrError(id);
            if (window == null)
                return;
            int m = 0;
            foreach (GUIWindow w in WindowList.current.windows.Values)
                m = System.Math.Max(m, w.depth);
            window.depth = m + 1;
            layersChanged = true;
        }

        static GUIWindow WindowOrError(int id)
        {
            GUIWindow window = WindowList.current.Get(id);
            if (window == null)
                Debug.LogError("Window " + id + " not found.");
            return window;
        }

        public static void FocusInGameWindow(int id)
        {
            GUIUtility.RequireInOnGUI();
            focusedWindow = id;
        }

        public static void ClearWindowFocus()
        {
            GUIUtility.RequireInOnGUI();
            focusedWindow = -1;
        }

        static GUIWindow WindowUnderMouse(GUIWindow[] sorted)
        {
            Vector2 mouse = Event.current.mousePosition;
            foreach (GUIWindow window in sorted)
            {
                matrix = window.matrix;
                if (window.rect.Contains(Event.current.mousePosition))
                    return window;
            }
            return null;
        }

        // The engine's window pass for one event: the target window (by the event's type) runs
        // with its own drawing state and its own place in the shared id list.
        internal static void BeginWindows(int skinMode, IDList idList, int owner)
        {
            LayoutGroup topGroup = LayoutUtility.current.topGroup;
            System.Collections.Generic.Stack<LayoutGroup> groupStack = LayoutUtility.current.groupStack;
            Matrix4x4 oldMatrix = matrix;
            if (owner == 0)
            {
                if (s_GameWindows == null)
                    s_GameWindows = new WindowList();
                WindowList.current = s_GameWindows;
            }
            else
            {
                if (WindowList.ownerLists == null)
                    WindowList.ownerLists = new Hashtable();
                WindowList list = WindowList.ownerLists[owner] as WindowList;
                if (list == null)
                {
                    list = new WindowList();
                    WindowList.ownerLists[owner] = list;
                }
                WindowList.current = list;
            }

            GUIWindow target = null;
            EventType type = Event.current.type;
            switch (type)
            {
                case EventType.Layout:
                    foreach (GUIWindow window in WindowList.current.windows.Values)
                        window.used = false;
                    break;
                case EventType.MouseDown:
                {
                    focusedWindow = -1;
                    GUIWindow[] sorted = WindowList.current.Sorted();
                    target = WindowUnderMouse(sorted);
                    if (target != null)
                    {
                        focusedWindow = target.id;
                        target.depth = -1;
                    }
                    if (target != null || layersChanged)
                    {
                        GUIWindow[] renumbered = WindowList.current.Sorted();
                        for (int i = 0; i < renumbered.Length; ++i)
                            renumbered[i].depth = i;
                        layersChanged = false;
                    }
                    break;
                }
                case EventType.MouseUp:
                case EventType.MouseDrag:
                    target = GUIUtility.capturedControl == 0 ? WindowUnderMouse(WindowList.current.Sorted())
                                                             : WindowList.current.Get(focusedWindow);
                    break;
                case EventType.DragUpdated:
                case EventType.DragPerform:
                case (EventType)15:
                    target = WindowUnderMouse(WindowList.current.Sorted());
                    break;
                case EventType.Repaint:
                    return;
                default:
                    target = WindowList.current.Get(focusedWindow);
                    break;
            }
            if (target != null)
            {
                target.ApplyWindowGUIValues();
                IDList remembered = GUIUtility.currentIDList;
                GUIUtility.UseIDList(idList, target.id, true, type == EventType.Layout, true);
                target.Do();
                GUIUtility.UseIDList(remembered, 0, false, type == EventType.Layout, false);
                GUIUtility.SetDidGUIWindowsEatLastEvent(true);
            }
            matrix = oldMatrix;
            LayoutUtility.current.topGroup = topGroup;
            LayoutUtility.current.groupStack = groupStack;
        }

        // Lays out or draws every declared window (frames back to front, each before its
        // contents); a layout drops the windows not declared since the previous one.
        internal static void EndWindows(IDList idList)
        {
            LayoutGroup topGroup = LayoutUtility.current.topGroup;
            System.Collections.Generic.Stack<LayoutGroup> groupStack = LayoutUtility.current.groupStack;
            ResetState();
            EventType type = Event.current.type;
            if (type == EventType.Layout)
            {
                Hashtable kept = new Hashtable();
                IDList remembered = GUIUtility.currentIDList;
                foreach (GUIWindow window in WindowList.current.windows.Values)
                {
                    if (!window.used)
                        continue;
                    LayoutOption[] options = window.forceRect
                                                 ? new LayoutOption[] { LayoutGUI.Width(window.rect.width),
                                                                        LayoutGUI.Height(window.rect.height) }
                                                 : null;
                    LayoutUtility.BeginWindowLayout(window.id, window.style, options);
                    window.ApplyWindowGUIValues();
                    GUIUtility.UseIDList(idList, window.id, true, true, true);
                    window.Do();
                    LayoutUtility.RunLayout();
                    kept[window.id] = window;
                }
                GUIUtility.UseIDList(remembered, 0, false, true, false);
                WindowList.current.windows = kept;
            }
            else if (type == EventType.Repaint)
            {
                IDList remembered = GUIUtility.currentIDList;
                GUIWindow[] sorted = WindowList.current.Sorted();
                for (int i = sorted.Length - 1; i >= 0; --i)
                {
                    GUIWindow window = sorted[i];
                    window.ApplyWindowGUIValues();
                    bool inside = window.rect.Contains(Event.current.mousePosition);
                    if (!ReferenceEquals(window.style, GUIStyle.plain))
                        window.style.Draw(window.rect, window.title, inside, false, focusedWindow == window.id, false);
                    if (inside)
                        GUIUtility.mouseUsed = true;
                    GUIUtility.UseIDList(idList, window.id, true, false, true);
                    window.Do();
                }
                GUIUtility.UseIDList(remembered, 0, false, false, false);
            }
            LayoutUtility.current.topGroup = topGroup;
            LayoutUtility.current.groupStack = groupStack;
        }
    }
}
