// The control ids of one script's GUI: ids found again by their hint in call order. The native
// list lives with the script's GUI state; a script destroyed meanwhile has none. The tables of
// state objects and named controls are shared by every list.
using System;
using System.Collections;
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    // Where a named control got its id: the window being drawn (-1 outside one), the id and the
    // script whose OnGUI ran.
    internal sealed class NamedControlRecord
    {
        public int windowID;
        public int controlID;
        public int instanceID;

        public NamedControlRecord(int windowID, int controlID, int instanceID)
        {
            this.windowID = windowID;
            this.controlID = controlID;
            this.instanceID = instanceID;
        }
    }

    internal sealed class IDList
    {
        internal IntPtr m_Ptr;

        // The keyboard-focusable controls in the order they took their ids in the last key-down.
        internal ArrayList focusList = new ArrayList();

        // Keyed by plain ints: a control asking for its state every event must not box its id.
        internal static System.Collections.Generic.Dictionary<int, object> stateObjects =
            new System.Collections.Generic.Dictionary<int, object>();
        internal static Hashtable namedControls = new Hashtable();
        internal static string pendingControlName;

        internal IDList()
        {
        }

        internal IDList(IntPtr list)
        {
            m_Ptr = list;
        }

        internal int GetNext(int hint, FocusKind focus)
        {
            return GetNext(hint, focus, GUIUtility.noRect);
        }

        internal int GetNext(int hint, FocusKind focus, Rect rect)
        {
            Event evt = Event.current;
            if (evt.rawType == EventType.Used)
                return -1;
            int id = CalculateNextFromHintList(m_Ptr, hint);
            if (pendingControlName != null)
            {
                GUIWindow window = GUIWindow.current;
                namedControls[pendingControlName] =
                    new NamedControlRecord(window != null ? window.id : -1, id, GUIUtility.currentInstanceID);
                pendingControlName = null;
            }
            if (evt.rawType != EventType.Layout && evt.rawType == EventType.KeyDown && GUI.enabled)
            {
                if (GUIUtility.TakesKeyboardFocus(focus))
                {
                    focusList.Add(id);
                    switch (GUIUtility.tabSearchState)
                    {
                        case TabSearchState.BeforeFocused:
                            if (GUIUtility.tabFirst == 0)
                                GUIUtility.tabFirst = id;
                            if (id == GUIUtility.keyboardControl)
                                GUIUtility.tabSearchState = TabSearchState.AtFocused;
                            else
                                GUIUtility.tabPrevious = id;
                            break;
                        case TabSearchState.AtFocused:
                            GUIUtility.tabNext = id;
                            GUIUtility.tabSearchState = TabSearchState.AfterFocused;
                            break;
                        case TabSearchState.AfterFocused:
                            GUIUtility.tabLast = id;
                            break;
                    }
                }
                if (rect != GUIUtility.noRect)
                {
                    if (id == GUIUtility.keyboardControl)
                        GUIUtility.focusedControlScrollView = GUI.currentScrollView;
                    GUIUtility.controlRects[id] = rect;
                }
            }
            return id;
        }

        internal void Rewind(bool clearFocusList)
        {
            if (focusList == null)
            {
                Debug.LogError("GUI control id list has no focus list");
                return;
            }
            ResetIdx(m_Ptr);
            if (clearFocusList)
                focusList.Clear();
        }

        // At the layout rewind of a GUI pass: ids no control asked for since the previous layout
        // are dropped (the others keep theirs), so changing controls do not grow the list.
        internal void BeginCycle()
        {
            Internal_BeginCycle(m_Ptr);
        }

        internal void ResetIdx()
        {
            ResetIdx(m_Ptr);
        }

        internal int CalculateNextFromHintList(int hint)
        {
            return CalculateNextFromHintList(m_Ptr, hint);
        }

        internal void SkipToControlID(int id)
        {
            Internal_SkipToControlID(m_Ptr, id);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void ResetIdx(IntPtr list);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int CalculateNextFromHintList(IntPtr list, int hint);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_SkipToControlID(IntPtr list, int id);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_BeginCycle(IntPtr list);
    }
}
