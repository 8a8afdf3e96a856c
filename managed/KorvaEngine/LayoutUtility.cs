// Records, replays and lays out the automatic layout tree. In the Layout event every control
// reports the size it wants as an entry of the innermost open group; at the end of that event
// the tree is measured and placed; every later event of the frame replays the same entries in
// the same order and hands each control the rectangle the pass gave it. Each script and each
// in-game window has its own tree.
using System;
using System.Collections;
using System.Collections.Generic;

namespace KorvaEngine
{
    internal sealed class LayoutState
    {
        public LayoutGroup topGroup = new LayoutGroup();
        public Stack<LayoutGroup> groupStack = new Stack<LayoutGroup>();

        public LayoutState()
        {
            groupStack.Push(topGroup);
        }
    }

    internal static class LayoutUtility
    {
        internal static LayoutState current = new LayoutState();
        // Keyed by plain ints: a lookup per pass must not box its key.
        internal static Dictionary<int, LayoutState> scriptStates = new Dictionary<int, LayoutState>();
        internal static Dictionary<int, LayoutState> windowStates = new Dictionary<int, LayoutState>();
        internal static readonly Rect placeholderRect = new Rect(0, 0, 1, 1);
        static GUIStyle s_SpaceStyle;

        // The style that marks spaces; its width stretch is switched off again on every read.
        internal static GUIStyle spaceStyle
        {
            get
            {
                if (s_SpaceStyle == null)
                    s_SpaceStyle = new GUIStyle();
                s_SpaceStyle.stretchWidth = false;
                return s_SpaceStyle;
            }
        }

        // The same style without the reset, for the space test of entries (null until made).
        internal static GUIStyle spaceStyleNoReset
        {
            get { return s_SpaceStyle; }
        }

        // The state's references are copied into current, so that a window pass can put back the
        // script's own after running its windows.
        internal static LayoutState SelectLayoutState(int id, bool isWindow)
        {
            Dictionary<int, LayoutState> table = isWindow ? windowStates : scriptStates;
            LayoutState state;
            if (!table.TryGetValue(id, out state))
            {
                state = new LayoutState();
                table[id] = state;
            }
            current.topGroup = state.topGroup;
            current.groupStack = state.groupStack;
            return state;
        }

        internal static void BeginLayout(int instanceID)
        {
            LayoutState state = SelectLayoutState(instanceID, false);
            if (Event.current.rawType == EventType.Layout)
            {
                state.topGroup = new LayoutGroup();
                current.topGroup = state.topGroup;
                current.groupStack.Clear();
                current.groupStack.Push(state.topGroup);
            }
        }

        internal static void BeginWindowLayout(int windowID, GUIStyle style, LayoutOption[] options)
        {
            LayoutState state = SelectLayoutState(windowID, true);
            if (Event.current.rawType == EventType.Layout)
            {
                LayoutGroup root = new LayoutGroup();
                root.style = style;
                root.windowId = windowID;
                if (options != null)
                    root.ApplyLayoutOptions(options);
                state.topGroup = root;
                current.topGroup = root;
                current.groupStack.Clear();
                current.groupStack.Push(root);
            }
        }

        internal static void EndLayout()
        {
            if (Event.current.rawType == EventType.Layout)
                RunLayout();
        }

        // Every width is measured and placed before any height is measured, so word-wrapped
        // entries measure their height at their final width.
        internal static void RunLayout()
        {
            LayoutGroup root = current.topGroup;
            if (root.windowId == -1)
            {
                root.MeasureWidth();
                root.PlaceHorizontally(0, Mathf.Min(Screen.width, root.maxWidth));
                root.MeasureHeight();
                root.PlaceVertically(0, Mathf.Min(Screen.height, root.maxHeight));
            }
            else
            {
                float minWidth = root.minWidth, maxWidth = root.maxWidth;
                root.MeasureWidth();
                root.PlaceHorizontally(root.rect.x, Mathf.Clamp(root.maxWidth, minWidth, maxWidth));
                float minHeight = root.minHeight, maxHeight = root.maxHeight;
                root.MeasureHeight();
                root.PlaceVertically(root.rect.y, Mathf.Clamp(root.maxHeight, minHeight, maxHeight));
            }
        }

        internal static LayoutGroup BeginGroup(GUIStyle style, LayoutOption[] options, Type groupClass)
        {
            LayoutGroup group;
            EventType type = Event.current.rawType;
            if (type == EventType.Layout || type == EventType.Used)
            {
                group = CreateGroup(groupClass);
                group.style = style;
                if (options != null)
                    group.ApplyLayoutOptions(options);
                current.topGroup.Add(group);
            }
            else
            {
                group = current.topGroup.GetNext() as LayoutGroup;
                if (group == null)
                    throw new ArgumentException("GUILayout: Mismatched LayoutGroup." + Event.current.rawType);
                group.Rewind();
            }
            current.groupStack.Push(group);
            current.topGroup = group;
            return group;
        }

        internal static void EndGroup()
        {
            current.groupStack.Pop();
            current.topGroup = current.groupStack.Peek();
        }

        internal static LayoutGroup CreateGroup(Type groupClass)
        {
            if (!typeof(LayoutGroup).IsAssignableFrom(groupClass))
                throw new ArgumentException("CreateGroup must be called with a LayoutGroup class, not " + groupClass);
            return (LayoutGroup)Activator.CreateInstance(groupClass);
        }

        internal static Rect GetRect(GUIContentItem content, GUIStyle style, LayoutOption[] options)
        {
            GUIUtility.RequireInOnGUI();
            switch (Event.current.rawType)
            {
                case EventType.Layout:
                    if (style.wrapsToWidth)
                    {
                        current.topGroup.Add(new WordWrapSizer(style, content, options));
                    }
                    else
                    {
                        Vector2 size = style.CalcSize(content);
                        current.topGroup.Add(new LayoutEntry(size.x, size.x, size.y, size.y, style, options));
                    }
                    return placeholderRect;
                case EventType.Used:
                    return placeholderRect;
                default:
                    return current.topGroup.GetNext().rect;
            }
        }

        internal static Rect GetRect(float width, float height, GUIStyle style, LayoutOption[] options)
        {
            return ReserveRect(width, width, height, height, style, options);
        }

        internal static Rect ReserveRect(float minWidth, float maxWidth, float minHeight, float maxHeight,
                                         GUIStyle style, LayoutOption[] options)
        {
            switch (Event.current.rawType)
            {
                case EventType.Layout:
                    current.topGroup.Add(new LayoutEntry(minWidth, maxWidth, minHeight, maxHeight, style, options));
                    return placeholderRect;
                case EventType.Used:
                    return placeholderRect;
                default:
                    return current.topGroup.GetNext().rect;
            }
        }
    }
}
