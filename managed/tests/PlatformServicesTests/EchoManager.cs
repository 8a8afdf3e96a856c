// The echo service's manager, built as every service manager is: class-wide events whose add
// and remove share one lock, and one public method per native answer that raises one event.
using System;
using PlatformServices;

namespace PlatformServicesTests
{
    public class EchoManager : PluginManager
    {
        static readonly object s_EventLock = new object();
        static Action<string> s_EchoAnswered;
        static Action s_EchoClosed;

        public static event Action<string> echoAnsweredEvent
        {
            add { lock (s_EventLock) s_EchoAnswered += value; }
            remove { lock (s_EventLock) s_EchoAnswered -= value; }
        }

        public static event Action echoClosedEvent
        {
            add { lock (s_EventLock) s_EchoClosed += value; }
            remove { lock (s_EventLock) s_EchoClosed -= value; }
        }

        public static int callbackCount
        {
            get
            {
                Action<string> callbacks = s_EchoAnswered;
                return callbacks == null ? 0 : callbacks.GetInvocationList().Length;
            }
        }

        // Native answers.
        public void echoAnswered(string text)
        {
            PluginEvents.Raise("echoAnsweredEvent", s_EchoAnswered, text);
        }

        public void echoClosed(string empty)
        {
            PluginEvents.Raise("echoClosedEvent", s_EchoClosed);
        }

        // For tests that raise without native code.
        public static void RaiseAnswered(string text)
        {
            PluginEvents.Raise("echoAnsweredEvent", s_EchoAnswered, text);
        }
    }
}
