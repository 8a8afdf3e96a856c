// One in-game window: the callback a script declared with GUI.Window, the drawing state it was
// declared under, its rectangle and depth (smaller is nearer the front), and its own entry in
// the shared id list of the windows. WindowList holds the windows of one owner.
using System;
using System.Collections;

namespace KorvaEngine
{
    internal sealed class GUIWindow
    {
        public GUIStyle style;
        public GUIContentItem title = new GUIContentItem();
        public GUI.WindowFunction func;
        public GUISkin skin;
        public Rect rect;
        public int depth;
        public int id;
        public bool used;
        public bool moved;
        public bool forceRect;
        public Color color, backgroundColor, contentColor;
        public Matrix4x4 matrix;
        public int hint;
        public bool enabled;

        public static GUIWindow current;

        public GUIWindow(int id, int depth)
        {
            this.id = id;
            this.depth = depth;
            hint = ("GUIWindow" + id.ToString(System.Globalization.CultureInfo.InvariantCulture)).GetHashCode();
        }

        internal void ApplyWindowGUIValues()
        {
            GUI.color = color;
            GUI.backgroundColor = backgroundColor;
            GUI.contentColor = contentColor;
            GUI.matrix = matrix;
            GUI.skin = skin;
            GUI.enabled = enabled;
        }

        // Runs the window function inside the window's clip; only the focused window draws
        // keyboard focus. The focus mark, the clip and the current window are restored even when
        // the function throws.
        internal void Do()
        {
            GUIUtility.AllocateControlId(hint, FocusKind.Unfocusable);
            current = this;
            GUIClip.Push(rect);
            try
            {
                GUIStyle.markKeyboardFocus = GUI.focusedWindow == id;
                func(id);
            }
            finally
            {
                GUIStyle.markKeyboardFocus = true;
                GUIClip.Pop();
                current = null;
            }
        }
    }

    internal sealed class WindowList
    {
        public Hashtable windows = new Hashtable();

        public static WindowList current = new WindowList();
        public static Hashtable ownerLists;

        public GUIWindow Get(int id)
        {
            return windows[id] as GUIWindow;
        }

        // The windows front to back.
        public GUIWindow[] Sorted()
        {
            GUIWindow[] sorted = new GUIWindow[windows.Count];
            windows.Values.CopyTo(sorted, 0);
            Array.Sort(sorted, (a, b) => a.depth.CompareTo(b.depth));
            return sorted;
        }
    }

    internal sealed class DragWindowState
    {
        public Vector2 dragStartPosition;
        public Rect dragStartRect;
    }
}
