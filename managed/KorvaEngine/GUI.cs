// The immediate-mode GUI as OnGUI code calls it: the drawing state every control reads (skin,
// tint colours, enabled flag, matrix, depth), the tooltip slots and the changed flag, and the
// controls themselves. A control is one call: it takes its id, looks at the current event,
// reacts and returns its new value; what must last between events lives in statics keyed by
// control id.
using System;
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    public enum TextureFitMode
    {
        Stretch = 0,
        Crop = 1,
        Fit = 2
    }

    public partial class GUI
    {
        static GUISkin s_Skin;
        static Color s_Color = Color.white;
        static Color s_BackgroundColor = Color.white;
        static Color s_ContentColor = Color.white;
        static bool s_Enabled = true;
        static bool s_Changed;
        static string s_ExplicitTooltip = "";
        internal static string lastTooltip = "";
        static string s_HoverTooltip = "";
        static Rect s_TooltipRect;
        internal static float scrollStepSize = 10f;
        internal static int scrollControlID;
        internal static int hotTextField = -1;
        // Milliseconds on the engine's real-time clock: monotonic, so a change of the wall clock
        // (daylight saving, a clock step) neither stalls nor bursts the repeats.
        static double s_PageRepeatTime;
        static int s_PageRepeatSide;
        internal static System.Collections.Generic.Stack<ScrollViewState> scrollViewStates =
            new System.Collections.Generic.Stack<ScrollViewState>();

        static readonly int boxHint = "Box".GetHashCode();
        static readonly int buttonHint = "Button".GetHashCode();
        static readonly int repeatButtonHint = "repeatButton".GetHashCode();
        static readonly int toggleHint = "Toggle".GetHashCode();
        static readonly int buttonGridHint = "ButtonGrid".GetHashCode();
        internal static readonly int sliderHint = "Slider".GetHashCode();
        static readonly int beginGroupHint = "BeginGroup".GetHashCode();
        internal static readonly int scrollViewHint = "scrollView".GetHashCode();

        // --- Drawing state ----------------------------------------------------------------------

        // The skin of the current OnGUI call; setting none selects the built-in skin.
        public static GUISkin skin
        {
            get
            {
                GUIUtility.RequireInOnGUI();
                return s_Skin;
            }
            set
            {
                GUIUtility.RequireInOnGUI();
                // By reference: a skin made in managed code only has no engine object.
                if (ReferenceEquals(value, null))
                    value = GUIUtility.DefaultSkinFor();
                s_Skin = value;
                if (!ReferenceEquals(value, null))
                    value.Activate();
            }
        }

        public static Color color
        {
            get { return s_Color; }
            set { s_Color = value; PushColors(); }
        }

        public static Color backgroundColor
        {
            get { return s_BackgroundColor; }
            set { s_BackgroundColor = value; PushColors(); }
        }

        public static Color contentColor
        {
            get { return s_ContentColor; }
            set { s_ContentColor = value; PushColors(); }
        }

        static void PushColors()
        {
            Internal_UpdateColors(s_Color, s_BackgroundColor, s_ContentColor);
        }

        // When false, controls receive no input (Event.type filters it away) and draw in the
        // disabled look.
        public static bool enabled
        {
            get { return s_Enabled; }
            set
            {
                s_Enabled = value;
                Internal_SetEnabled(value);
            }
        }

        public static bool changed
        {
            get { return s_Changed; }
            set { s_Changed = value; }
        }

        public static string tooltip
        {
            get
            {
                if (s_HoverTooltip.Length != 0)
                    return s_HoverTooltip;
                if (s_ExplicitTooltip.Length != 0)
                    return s_ExplicitTooltip;
                return lastTooltip;
            }
            set { s_HoverTooltip = s_ExplicitTooltip = lastTooltip = value; }
        }

        internal static string hoverTooltip
        {
            get { return s_HoverTooltip; }
        }

        internal static Rect tooltipRect
        {
            get { return s_TooltipRect; }
            set { s_TooltipRect = value; }
        }

        public static Matrix4x4 matrix
        {
            get { return GUIClip.GetMatrix(); }
            set { GUIClip.SetMatrix(value); }
        }

        // The earliest moment of the next slider page step or scrollbar arrow step.
        internal static double pageRepeatTime
        {
            get { return s_PageRepeatTime; }
            set { s_PageRepeatTime = value; }
        }

        // The clock of the repeats, in milliseconds.
        internal static double RepeatClockNow()
        {
            return Time.realtimeSinceStartup * 1000.0;
        }

        internal static int pageRepeatSide
        {
            get { return s_PageRepeatSide; }
            set { s_PageRepeatSide = value; }
        }

        internal static ScrollViewState currentScrollView
        {
            get { return scrollViewStates.Count > 0 ? scrollViewStates.Peek() : null; }
        }

        internal static void ResetState()
        {
            s_Color = s_BackgroundColor = s_ContentColor = Color.white;
            enabled = true;
            s_ExplicitTooltip = "";
            s_HoverTooltip = "";
            PushColors();
        }

        public static void NameNextControl(string name)
        {
            GUIUtility.NameNextControl(name);
        }

        public static void FocusNamed(string name)
        {
            GUIUtility.FocusNamedControl(name);
        }

        public static string FocusedControlName()
        {
            return GUIUtility.FocusedControlName();
        }

        // --- Internal calls ---------------------------------------------------------------------

        public static extern int depth
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        internal static extern bool usePageScrollbars
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        internal static extern Material blitMaterial
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        internal static extern Material blendMaterial
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void InternalRepaintEditorWindow();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void InitializeGUIClipTexture(Material material);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_SetEnabled(bool enabled);

        internal static void Internal_UpdateColors(Color color, Color backgroundColor, Color contentColor)
        {
            INTERNAL_CALL_Internal_UpdateColors(ref color, ref backgroundColor, ref contentColor);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_Internal_UpdateColors(ref Color color, ref Color backgroundColor,
                                                                       ref Color contentColor);
    }
}
