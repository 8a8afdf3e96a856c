// Raising a manager's events. The callbacks run in the order they were added; one that throws
// ends that raise (the callbacks after it miss this answer, as with any multicast event), and
// its failure is logged with the event's name so that it is never silent. The manager's own
// call returns normally, so the answers queued after it are still delivered.
//
// Managers keep each event in a private delegate whose add and remove run under one lock of
// the manager class; a raise reads the delegate once and takes no lock.
using System;
using KorvaEngine;

namespace PlatformServices
{
    public static class PluginEvents
    {
        public static void Raise(string eventName, Action callbacks)
        {
            if (callbacks == null) return;
            try
            {
                callbacks();
            }
            catch (Exception e)
            {
                Report(eventName, e);
            }
        }

        public static void Raise<T>(string eventName, Action<T> callbacks, T argument)
        {
            if (callbacks == null) return;
            try
            {
                callbacks(argument);
            }
            catch (Exception e)
            {
                Report(eventName, e);
            }
        }

        public static void Raise<T1, T2>(string eventName, Action<T1, T2> callbacks, T1 first, T2 second)
        {
            if (callbacks == null) return;
            try
            {
                callbacks(first, second);
            }
            catch (Exception e)
            {
                Report(eventName, e);
            }
        }

        static void Report(string eventName, Exception e)
        {
            Debug.LogError("A callback of " + eventName + " failed: " + e);
        }
    }
}
