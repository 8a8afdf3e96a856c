// The state the immediate-mode GUI keeps between one control call and the next and between one
// OnGUI pass and the next: control ids, who owns the mouse and the keyboard, the Tab search,
// named controls and per-control state objects. It also brackets every OnGUI call: the engine
// finds SetBeginGUIArguments, BeginGUI, EndGUI and EndGUIFromException by name, so their names
// and parameters are fixed.
using System;
using System.Collections;
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    // How a control takes part in keyboard focus.
    public enum FocusKind
    {
        Interactive = 0,
        Keyboard = 1,
        Unfocusable = 2
    }

    internal enum TabSearchState
    {
        Idle = 0,
        BeforeFocused = 1,
        AtFocused = 2,
        AfterFocused = 3
    }

    // Raised to end the current GUI pass quietly.
    public sealed class GUIExitSignal : Exception
    {
    }

    // A state object that wants to hear when its control gains or loses keyboard focus.
    public interface IKeyboardFocusListener
    {
        void OnKeyboardFocusGained();
        void OnKeyboardFocusLost();
    }

    public class GUIUtility
    {
        internal static readonly Rect noRect = new Rect(0, 0, 1, 1);
        internal static ScrollViewState focusedControlScrollView;
        internal static Hashtable controlRects = new Hashtable();
        internal static TabSearchState tabSearchState;
        internal static int tabFirst, tabPrevious, tabNext, tabLast;
        internal static IDList currentIDList;
        internal static int skinMode;
        static int s_CurrentInstanceID;
        internal static IDList beginIDList;
        internal static bool useGUILayout;
        internal static bool inOnGUI;
        internal static Vector2 screenPointOffset = Vector2.zero;

        static int s_CapturedControl;
        static int s_KeyboardControl;

        // --- The engine's bracket of every OnGUI call -------------------------------------------

        internal static void SetBeginGUIArguments(Event evt, int skin, int instanceID, bool layout, IDList idList)
        {
            skinMode = skin;
            s_CurrentInstanceID = instanceID;
            Event.current = evt;
            beginIDList = idList;
            useGUILayout = layout;
        }

        internal static void BeginGUI()
        {
            inOnGUI = true;
            GUI.skin = null;
            GUI.lastTooltip = "";
            GUI.ResetState();
            GUIClip.Begin();
            bool layout = Event.current.rawType == EventType.Layout;
            if (layout && beginIDList != null)
                beginIDList.BeginCycle();
            UseIDList(beginIDList, s_CurrentInstanceID, false, layout, true);
            if (useGUILayout)
                LayoutUtility.BeginLayout(s_CurrentInstanceID);
            GUI.changed = false;
        }

        internal static void EndGUI(bool doLayout, bool doWindows, IDList idList)
        {
            currentIDList = idList;
            try
            {
                if (doLayout && Event.current.rawType == EventType.Layout)
                    LayoutUtility.EndLayout();
                if (doWindows)
                    GUI.EndWindows(GetInGameWindowsIDList() as IDList);
                UseIDList(idList, s_CurrentInstanceID, false, false, true);
                GUIClip.End();
            }
            finally
            {
                Event.current = null;
                Internal_ExitGUI();
                inOnGUI = false;
                currentIDList = null;
            }
        }

        // True when the exception (or the one it wraps) is the exit signal. Whatever it was, the
        // pass is over: the clip stack is emptied and the GUI leaves OnGUI, so calls made later
        // from Update fail as outside OnGUI instead of reaching the failed script's ids.
        internal static bool EndGUIFromException(Exception exception)
        {
            if (exception == null)
                return false;
            bool exit = exception is GUIExitSignal || exception.InnerException is GUIExitSignal;
            GUIClip.EndThroughException();
            Internal_ExitGUI();
            inOnGUI = false;
            currentIDList = null;
            return exit;
        }

        internal static void BeginTabControlSearch()
        {
            tabSearchState = TabSearchState.BeforeFocused;
            tabFirst = tabPrevious = tabNext = tabLast = 0;
        }

        internal static void EndTabControlSearch(int direction)
        {
            if (tabSearchState == TabSearchState.Idle)
            {
                Debug.LogError("EndTabControlSearch(" + direction + ") without BeginTabControlSearch");
                return;
            }
            if (direction == 1)
            {
                switch (tabSearchState)
                {
                    case TabSearchState.BeforeFocused:
                    case TabSearchState.AtFocused:
                        s_KeyboardControl = tabFirst;
                        break;
                    case TabSearchState.AfterFocused:
                        s_KeyboardControl = tabNext;
                        break;
                    default:
                        Debug.Log("Unknown tab search state " + (int)tabSearchState);
                        break;
                }
            }
            else if (direction == -1)
            {
                switch (tabSearchState)
                {
                    case TabSearchState.BeforeFocused:
                        s_KeyboardControl = tabLast;
                        break;
                    case TabSearchState.AtFocused:
                    case TabSearchState.AfterFocused:
                        s_KeyboardControl = tabPrevious != 0 ? tabPrevious : tabLast;
                        break;
                    default:
                        Debug.Log("Unknown tab search state " + (int)tabSearchState);
                        break;
                }
            }
        }

        internal static int Internal_GetKeyboardControl()
        {
            return s_KeyboardControl;
        }

        internal static void Internal_SetKeyboardControl(int id)
        {
            s_KeyboardControl = id;
        }

        // --- Control ids and state objects ------------------------------------------------------

        public static int AllocateControlId(FocusKind focus)
        {
            return AllocateControlId(0, focus, noRect);
        }

        public static int AllocateControlId(int hint, FocusKind focus)
        {
            return AllocateControlId(hint, focus, noRect);
        }

        public static int AllocateControlId(GUIContentItem content, FocusKind focus)
        {
            return AllocateControlId(content.GetHashCode(), focus, noRect);
        }

        public static int AllocateControlId(FocusKind focus, Rect position)
        {
            return AllocateControlId(0, focus, position);
        }

        public static int AllocateControlId(GUIContentItem content, FocusKind focus, Rect position)
        {
            return AllocateControlId(content.GetHashCode(), focus, position);
        }

        public static int AllocateControlId(int hint, FocusKind focus, Rect position)
        {
            return currentIDList.GetNext(hint, focus, position);
        }

        internal static void SkipToControlID(int id)
        {
            currentIDList.SkipToControlID(id);
        }

        // The state object of a control: replaced by a new one unless it is exactly of that class.
        public static object StateForControl(Type type, int controlID)
        {
            object state;
            IDList.stateObjects.TryGetValue(controlID, out state);
            if (state == null || state.GetType() != type)
            {
                state = Activator.CreateInstance(type);
                IDList.stateObjects[controlID] = state;
            }
            return state;
        }

        public static object FindStateForControl(Type type, int controlID)
        {
            object state;
            IDList.stateObjects.TryGetValue(controlID, out state);
            return state != null && type.IsInstanceOfType(state) ? state : null;
        }

        internal static void UseIDList(IDList idList, int instanceID, bool isWindow, bool clearFocusList, bool rewind)
        {
            currentIDList = idList;
            LayoutUtility.SelectLayoutState(instanceID, isWindow);
            if (rewind && idList != null)
                idList.Rewind(clearFocusList);
        }

        // --- Mouse and keyboard ownership -------------------------------------------------------

        // The id of the control that owns the mouse; 0 for none.
        public static int capturedControl
        {
            get { return s_CapturedControl; }
            set { s_CapturedControl = value; }
        }

        public static bool hasHotControl
        {
            get { return s_CapturedControl != 0; }
        }

        // The id of the control with keyboard focus; 0 for none. Setting it tells the old
        // control's listener it lost focus (even when the value does not change), then the new one.
        public static int keyboardControl
        {
            get { return s_KeyboardControl; }
            set
            {
                IKeyboardFocusListener old =
                    FindStateForControl(typeof(IKeyboardFocusListener), s_KeyboardControl) as IKeyboardFocusListener;
                if (old != null)
                    old.OnKeyboardFocusLost();
                s_KeyboardControl = value;
                SetKeyboardScriptInstanceID(s_CurrentInstanceID);
                IKeyboardFocusListener gained =
                    FindStateForControl(typeof(IKeyboardFocusListener), value) as IKeyboardFocusListener;
                if (gained != null)
                    gained.OnKeyboardFocusGained();
            }
        }

        internal static void MoveFocusFrom(int fromID, bool forward, bool handOn)
        {
            ArrayList list = currentIDList.focusList;
            int i = fromID == -1 ? -1 : list.IndexOf(fromID);
            if (i == -1)
                i = forward ? -1 : list.Count;
            i += forward ? 1 : -1;
            if (i >= 0 && i < list.Count)
            {
                keyboardControl = (int)list[i];
            }
            else if (i >= list.Count)
            {
                if (handOn)
                    SetKeyboardDirection(1);
                else if (list.Count > 0)
                    keyboardControl = (int)list[0];
            }
            else
            {
                if (handOn)
                    SetKeyboardDirection(-1);
                else if (list.Count > 0)
                    keyboardControl = (int)list[list.Count - 1];
            }
        }

        internal static void MoveKeyboardFocus(bool forward)
        {
            int before = s_KeyboardControl;
            MoveFocusFrom(s_KeyboardControl, forward, true);
            if (s_KeyboardControl != before && focusedControlScrollView != null)
            {
                object rect = controlRects[s_KeyboardControl];
                if (rect != null)
                    focusedControlScrollView.ScrollTo((Rect)rect);
            }
        }

        internal static void HandleTabKey()
        {
            Event evt = Event.current;
            if (evt.type == EventType.KeyDown && (int)evt.keyCode == 9 &&
                currentIDList.focusList.Contains(s_KeyboardControl))
                MoveFocusFrom(s_KeyboardControl, (evt.modifiers & ModifierKeys.Shift) == 0, false);
        }

        internal static bool TakesKeyboardFocus(FocusKind focus)
        {
            return focus != FocusKind.Interactive && focus != FocusKind.Unfocusable;
        }

        // --- Named controls ---------------------------------------------------------------------

        internal static void NameNextControl(string name)
        {
            IDList.pendingControlName = name;
        }

        internal static void FocusNamedControl(string name)
        {
            NamedControlRecord record = IDList.namedControls[name] as NamedControlRecord;
            if (record == null || record.controlID == s_KeyboardControl)
                return;
            keyboardControl = record.controlID;
            GUI.FocusInGameWindow(record.windowID);
            SetKeyboardScriptInstanceID(record.instanceID);
        }

        internal static string FocusedControlName()
        {
            if (s_KeyboardControl < 0)
                return "";
            foreach (DictionaryEntry entry in IDList.namedControls)
                if (((NamedControlRecord)entry.Value).controlID == s_KeyboardControl)
                    return (string)entry.Key;
            return "";
        }

        // --- Other members ----------------------------------------------------------------------

        public static void ExitGUI()
        {
            throw new GUIExitSignal();
        }

        internal static void RequireInOnGUI()
        {
            if (!inOnGUI)
                throw new ArgumentException("You can only call GUI functions from inside OnGUI.");
        }

        internal static GUISkin DefaultSkinFor()
        {
            return BuiltInSkin(skinMode);
        }

        internal static GUISkin BuiltInSkin(int index)
        {
            return Internal_LoadSkin(index) as GUISkin;
        }

        public static int currentInstanceID
        {
            get { return s_CurrentInstanceID; }
        }

        public static Vector2 LocalToScreenPoint(Vector2 point)
        {
            return GUIClip.Unclip(point) + screenPointOffset;
        }

        public static Vector2 ScreenToLocalPoint(Vector2 point)
        {
            return GUIClip.Clip(point) - screenPointOffset;
        }

        public static void RotateGUIAbout(float angle, Vector2 pivot)
        {
            Matrix4x4 old = GUI.matrix;
            GUI.matrix = Matrix4x4.identity;
            Vector2 p = GUIClip.Unclip(pivot);
            Matrix4x4 rotation =
                Matrix4x4.TRS(new Vector3(p.x, p.y, 0), Quaternion.AngleAxis(angle, new Vector3(0, 0, 1)),
                              new Vector3(1, 1, 1)) *
                Matrix4x4.TRS(new Vector3(-p.x, -p.y, 0), Quaternion.identity, new Vector3(1, 1, 1));
            GUI.matrix = rotation * old;
        }

        public static void ScaleGUIAbout(Vector2 scale, Vector2 pivot)
        {
            Matrix4x4 old = GUI.matrix;
            Vector2 p = GUIClip.Unclip(pivot);
            Matrix4x4 scaling =
                Matrix4x4.TRS(new Vector3(p.x, p.y, 0), Quaternion.identity, new Vector3(scale.x, scale.y, 1)) *
                Matrix4x4.TRS(new Vector3(-p.x, -p.y, 0), Quaternion.identity, new Vector3(1, 1, 1));
            GUI.matrix = scaling * old;
        }

        public static bool mouseUsed
        {
            get { return GetMouseUsed(); }
            set { SetMouseUsed(value); }
        }

        internal static void ClearControlRects()
        {
            controlRects.Clear();
            focusedControlScrollView = null;
        }

        public static extern string systemCopyBuffer
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        internal static extern bool textFieldInput
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void UpdateUndoName();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_ExitGUI();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void SetKeyboardScriptInstanceID(int id);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern bool CurrentScriptHasKeyboardFocus();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void SetMouseUsed(bool used);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern bool GetMouseUsed();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern int GetKeyboardDirection();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void SetKeyboardDirection(int direction);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void SetHasKeyboardControl(bool value, int id);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void SetDidGUIWindowsEatLastEvent(bool value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern object GetInGameWindowsIDList();

        // The built-in skin for index 0; no other index has one.
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern object Internal_LoadSkin(int skin);
    }
}
