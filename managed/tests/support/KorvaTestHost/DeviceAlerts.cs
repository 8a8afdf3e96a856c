// The two-button alerts of the device-utilities service as game tests see them: the alerts the
// plug-in stand-in journaled since the last Clear, and the button a person taps, given to the
// stand-in's responder so that the answer reaches EtceteraManager through the engine's
// send-message delivery on the next frame.
using System;
using System.Runtime.InteropServices;
using KorvaEngine;

namespace KorvaTestHost
{
    public static class DeviceAlerts
    {
        public const string EntryPoint = "_etceteraShowAlertWithTitleMessageAndButtons";

        [DllImport("__Internal")] static extern int _korvaPluginsJournalCount();
        [DllImport("__Internal")] static extern string _korvaPluginsJournalName(int index);
        [DllImport("__Internal")] static extern string _korvaPluginsJournalArgument(int index, int argument);
        [DllImport("__Internal")] static extern int _korvaPluginsLoadScript(string text);
        [DllImport("__Internal")] static extern int _korvaPluginsDropRules(string on);

        public struct Alert
        {
            public string title;
            public string message;
            public string firstButton;
            public string secondButton;
        }

        public sealed class AlertList
        {
            int m_Mark;

            public void Clear() { m_Mark = _korvaPluginsJournalCount(); }

            System.Collections.Generic.List<Alert> Read()
            {
                var alerts = new System.Collections.Generic.List<Alert>();
                int count = _korvaPluginsJournalCount();
                if (m_Mark > count) m_Mark = 0;  // the journal was emptied since
                for (int i = m_Mark; i < count; i++)
                {
                    if (_korvaPluginsJournalName(i) != EntryPoint) continue;
                    Alert alert;
                    alert.title = _korvaPluginsJournalArgument(i, 0);
                    alert.message = _korvaPluginsJournalArgument(i, 1);
                    alert.firstButton = _korvaPluginsJournalArgument(i, 2);
                    alert.secondButton = _korvaPluginsJournalArgument(i, 3);
                    alerts.Add(alert);
                }
                return alerts;
            }

            public int Count { get { return Read().Count; } }
            public Alert this[int index] { get { return Read()[index]; } }
        }

        public static readonly AlertList Shown = new AlertList();

        static string s_Answer;

        // The button every later alert is answered with; null leaves them unanswered.
        public static string scriptedAnswer
        {
            get { return s_Answer; }
            set
            {
                s_Answer = value;
                _korvaPluginsDropRules(EntryPoint);
                if (value == null) return;
                if (GameObject.Find("EtceteraManager") == null)
                    new GameObject("EtceteraManager")
                        .AddComponent(Type.GetType("PlatformServices.EtceteraManager, Assembly-CSharp", true));
                string text = value.Replace("\\", "\\\\").Replace("\"", "\\\"");
                if (_korvaPluginsLoadScript("{\"on\": \"" + EntryPoint +
                                            "\", \"times\": -1, \"answer\": {\"object\": \"EtceteraManager\", " +
                                            "\"method\": \"alertViewClickedButton\", \"text\": \"" + text + "\"}}") !=
                    1)
                    throw new InvalidOperationException("the responder refused the alert's answer " + value);
            }
        }
    }
}
