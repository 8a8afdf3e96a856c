// Script access to the engine's log. Drawing helpers and Break do nothing in the player.
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    public sealed class Debug
    {
        const string kNullMessage = "Null";

        public static void DrawLine(Vector3 start, Vector3 end, Color color, float duration, bool depthTest)
        {
            INTERNAL_CALL_DrawLine(ref start, ref end, ref color, duration, depthTest);
        }

        public static void DrawLine(Vector3 start, Vector3 end, Color color)
        {
            DrawLine(start, end, color, 0f, true);
        }

        public static void DrawLine(Vector3 start, Vector3 end)
        {
            DrawLine(start, end, Color.white, 0f, true);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_DrawLine(ref Vector3 start, ref Vector3 end, ref Color color,
                                                  float duration, bool depthTest);

        public static void DrawDirection(Vector3 start, Vector3 direction, Color color)
        {
            DrawDirection(start, direction, color, 0f, true);
        }

        public static void DrawDirection(Vector3 start, Vector3 direction, Color color, float duration,
                                         bool depthTest)
        {
            DrawLine(start, start + direction, color, duration, depthTest);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Break();

        // level: 0 log, 1 warning, anything else error.
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_Log(int level, string message, Object context);

        public static void Log(object message)
        {
            Internal_Log(0, message != null ? message.ToString() : kNullMessage, null);
        }

        public static void LogError(object message)
        {
            Internal_Log(2, message.ToString(), null);
        }

        public static void LogWarning(object message)
        {
            Internal_Log(1, message.ToString(), null);
        }
    }
}
