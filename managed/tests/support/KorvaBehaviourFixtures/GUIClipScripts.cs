// Scripts that drive the GUI clip stack the way the engine's GUI does, with Event.current set
// (its members are internal: reached through reflection).
using System;
using System.Reflection;
using KorvaEngine;

namespace KorvaBehaviourFixtures
{
    public static class GUIClipCalls
    {
        const BindingFlags kStatic = BindingFlags.Static | BindingFlags.Public | BindingFlags.NonPublic;
        static readonly Type kClip = typeof(GUI).Assembly.GetType("KorvaEngine.GUIClip");

        static object Call(string name, params object[] arguments)
        {
            Type[] types = new Type[arguments.Length];
            for (int i = 0; i < arguments.Length; ++i)
                types[i] = arguments[i].GetType();
            return kClip.GetMethod(name, kStatic, null, types, null).Invoke(null, arguments);
        }

        static object Get(string name)
        {
            return kClip.GetProperty(name, kStatic).GetValue(null, null);
        }

        static string Text(Vector2 v)
        {
            return v.x + "," + v.y;
        }

        static string Text(Rect r)
        {
            return r.x + "," + r.y + "," + r.width + "," + r.height;
        }

        // A moving mouse through two nested groups: the event rewritten into each, then restored.
        public static string Nested()
        {
            Event e = new Event();
            e.type = EventType.MouseMove;
            e.mousePosition = new Vector2(12, 25);
            e.delta = new Vector2(2, 5);
            Event.current = e;
            Call("Begin");
            string result = Text(e.mousePosition) + " " + Text((Rect)Get("visibleRect"));
            Call("Push", new Rect(10, 20, 100, 50));
            Call("Push", new Rect(-5, 0, 30, 30), Vector2.zero);
            result += " | " + Text(e.mousePosition) + " " + Text(e.delta) + " " + Get("enabled") + " " +
                      Text((Rect)Get("visibleRect")) + " " + Text((Vector2)Call("Clip", new Vector2(12, 25))) + " " +
                      Text((Vector2)Call("Unclip", new Vector2(7, 5))) + " " +
                      Text((Rect)Call("Unclip", new Rect(7, 5, 3, 4))) + " " +
                      Text((Vector2)Call("GetAbsoluteMousePosition"));
            Call("Pop");
            Call("Pop");
            Call("Pop");
            result += " | " + Text(e.mousePosition) + " " + e.type;
            Call("End");
            Event.current = null;
            return result;
        }

        // A zero scale is refused; a scale by 2 rewrites the mouse and comes back from GetMatrix.
        public static string Matrix()
        {
            Event e = new Event();
            e.type = EventType.MouseDown;
            e.mousePosition = new Vector2(40, 60);
            Event.current = e;
            Call("Begin");
            Matrix4x4 zero = Matrix4x4.identity;
            zero.m22 = 0;
            Call("SetMatrix", zero);
            Matrix4x4 scale = Matrix4x4.identity;
            scale.m00 = 2;
            scale.m11 = 2;
            Call("SetMatrix", scale);
            Matrix4x4 back = (Matrix4x4)Call("GetMatrix");
            string result = Text(e.mousePosition) + " " + back.m00 + " " + back.m22;
            Call("SetMatrix", zero);
            back = (Matrix4x4)Call("GetMatrix");
            result += " " + back.m00 + " " + back.m22;
            Call("Push", new Rect(0, 0, 10, 10));
            Call("End");
            Call("EndThroughException");
            Event.current = null;
            return result;
        }
    }
}
