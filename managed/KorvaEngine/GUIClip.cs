// The clip stack of the immediate-mode GUI: groups, scroll views and windows push rectangles;
// what is drawn or hit-tested until the matching pop is in the innermost rectangle's local
// coordinates. Pushes, pops and matrix changes rewrite the current event's mouse position.
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    internal sealed class GUIClip
    {
        internal static void Push(Rect screenRect)
        {
            Push(screenRect, Vector2.zero);
        }

        internal static void Push(Rect screenRect, Vector2 scrollOffset)
        {
            Vector2 renderOffset = Vector2.zero;
            INTERNAL_CALL_Push(Event.current, Event.CurrentType(), ref screenRect, ref scrollOffset, ref renderOffset,
                               false);
        }

        internal static void Pop()
        {
            Pop(Event.current, Event.CurrentType());
        }

        internal static void Begin()
        {
            Begin(Event.current, Event.CurrentType());
        }

        internal static void End()
        {
            End(Event.CurrentType());
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void EndThroughException();

        internal static extern bool enabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        internal static extern Rect visibleRect
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        internal static Vector2 Unclip(Vector2 pos)
        {
            INTERNAL_CALL_Unclip_Vector2_icall(ref pos);
            return pos;
        }

        internal static Rect Unclip(Rect rect)
        {
            INTERNAL_CALL_Unclip_Rect_icall(ref rect);
            return rect;
        }

        internal static Vector2 Clip(Vector2 absolutePos)
        {
            INTERNAL_CALL_Clip_Vector2_icall(ref absolutePos);
            return absolutePos;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern Matrix4x4 GetMatrix();

        internal static void SetMatrix(Matrix4x4 m)
        {
            INTERNAL_CALL_SetMatrix(Event.current, Event.CurrentType(), ref m);
        }

        internal static Vector2 GetAbsoluteMousePosition()
        {
            Vector2 position;
            INTERNAL_GetAbsoluteMousePosition(out position);
            return position;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Begin(Event evt, int type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void End(int type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Pop(Event evt, int type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Push(Event evt, int type, ref Rect screenRect, ref Vector2 scrollOffset,
                                              ref Vector2 renderOffset, bool resetOffset);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SetMatrix(Event evt, int type, ref Matrix4x4 m);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_GetAbsoluteMousePosition(out Vector2 output);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Clip_Vector2_icall(ref Vector2 pos);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Unclip_Vector2_icall(ref Vector2 pos);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_Unclip_Rect_icall(ref Rect rect);
    }
}
