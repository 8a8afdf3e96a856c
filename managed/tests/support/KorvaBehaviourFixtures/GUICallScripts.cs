// Scripts that reach the immediate-mode GUI's internal calls the way the engine's own GUI
// classes do (their members are internal: reached here through reflection).
using System;
using System.Reflection;
using KorvaEngine;

namespace KorvaBehaviourFixtures
{
    public static class GUICalls
    {
        const BindingFlags kAll =
            BindingFlags.Static | BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic;

        static object Call(Type type, object target, string name, params object[] arguments)
        {
            try
            {
                // Instance wrappers share their names with the static calls they make.
                BindingFlags kind = target != null ? BindingFlags.Instance : BindingFlags.Static;
                BindingFlags flags = kind | BindingFlags.Public | BindingFlags.NonPublic;
                return type.GetMethod(name, flags).Invoke(target, arguments);
            }
            catch (TargetInvocationException e)
            {
                throw e.InnerException;
            }
        }

        static object Get(Type type, string name)
        {
            return type.GetProperty(name, kAll).GetValue(null, null);
        }

        static void Set(Type type, string name, object value)
        {
            type.GetProperty(name, kAll).SetValue(null, value, null);
        }

        // Ids of hints a, a (after a reset), b; the counter step between them.
        public static string Ids(IntPtr list)
        {
            Type type = typeof(GUI).Assembly.GetType("KorvaEngine.IDList");
            object ids = Activator.CreateInstance(type, kAll, null, new object[] { list }, null);
            int a = (int)Call(type, ids, "CalculateNextFromHintList", 7);
            Call(type, ids, "ResetIdx");
            int again = (int)Call(type, ids, "CalculateNextFromHintList", 7);
            int b = (int)Call(type, ids, "CalculateNextFromHintList", 8);
            Call(type, ids, "ResetIdx");
            Call(type, ids, "SkipToControlID", b);
            int b2 = (int)Call(type, ids, "CalculateNextFromHintList", 8);
            return (a == again) + " " + (b - a) + " " + (b2 == b);
        }

        public static string NullList()
        {
            Type type = typeof(GUI).Assembly.GetType("KorvaEngine.IDList");
            object ids = Activator.CreateInstance(type, kAll, null, new object[] { IntPtr.Zero }, null);
            return Api.Try(() => Call(type, ids, "CalculateNextFromHintList", 1).ToString()) + "|" +
                   Api.Try(() => { Call(type, ids, "ResetIdx"); return ""; }) + "|" +
                   Api.Try(() => { Call(type, ids, "SkipToControlID", 1); return ""; });
        }

        public static string Constants()
        {
            return new GUISettings().cursorFlashSpeed.ToString("F1") + " " + Get(typeof(GUI), "usePageScrollbars") +
                   " " + (Call(typeof(GUIUtility), null, "Internal_LoadSkin", 1) == null);
        }

        public static string State()
        {
            GUI.depth = 5;
            Call(typeof(GUIUtility), null, "SetMouseUsed", true);
            bool used = (bool)Call(typeof(GUIUtility), null, "GetMouseUsed");
            Call(typeof(GUIUtility), null, "SetKeyboardDirection", -1);
            GUIUtility.systemCopyBuffer = "copied ä";
            Call(typeof(GUI), null, "Internal_UpdateColors", new Color(1, 0, 0, 1), new Color(0, 1, 0, 1),
                 new Color(0, 0, 1, 1));
            return GUI.depth + " " + used + " " + Call(typeof(GUIUtility), null, "GetKeyboardDirection") + " " +
                   GUIUtility.systemCopyBuffer;
        }

        public static string Materials()
        {
            Material blit = (Material)Get(typeof(GUI), "blitMaterial");
            Material again = (Material)Get(typeof(GUI), "blitMaterial");
            Material blend = (Material)Get(typeof(GUI), "blendMaterial");
            return (blit == again) + " " + (blit == blend) + " " + (blend != null);
        }
    }
}
