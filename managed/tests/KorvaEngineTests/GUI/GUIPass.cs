// Runs test code inside a GUI pass of the whole engine: once in the next repaint (its failures
// rethrown to the test), with an event built by the test standing in as the current event (a
// press, drag or key at a chosen place), so a control's handling of one event is read directly.
using System;
using KorvaEngine;
using KorvaTestHost;

namespace GUITests
{
    internal sealed class GUIPass : IDisposable
    {
        readonly GameObject m_Holder;
        public readonly GUIProbe probe;

        public GUIPass(string name)
        {
            m_Holder = new GameObject(name);
            probe = m_Holder.AddComponent<GUIProbe>();
            probe.skin = new GUISkin();
            EngineHost.StepFrames(1);
        }

        public void Dispose()
        {
            probe.draw = null;
            KorvaEngine.Object.DestroyImmediate(m_Holder);
        }

        // The action runs once, in the next frame's repaint, with the mouse on the screen's top
        // left pixel (so that built events there pass the clip stack).
        public void InRepaint(Action action)
        {
            EngineHost.MoveMouse(new Vector2(1, KorvaEngine.Screen.height - 1));
            bool ran = false;
            Exception failed = null;
            probe.draw = () =>
            {
                if (ran || Event.current.type != EventType.Repaint)
                    return;
                ran = true;
                try
                {
                    action();
                }
                catch (Exception e)
                {
                    // Thrown out of OnGUI it would only be logged: the test rethrows it.
                    failed = e;
                }
            };
            EngineHost.StepFrames(1);
            probe.draw = null;
            if (failed != null)
                throw failed;
            if (!ran)
                throw new InvalidOperationException("no repaint ran");
        }

        // Inside a repaint, the event stands in as the current one while the action runs.
        public static void With(Event evt, Action action)
        {
            Event saved = Event.current;
            Event.current = evt;
            try
            {
                action();
            }
            finally
            {
                Event.current = saved;
            }
        }

        public static Event Mouse(EventType type, float x, float y)
        {
            Event evt = new Event();
            evt.type = type;
            evt.mousePosition = new Vector2(x, y);
            return evt;
        }
    }
}
