// Stand-in for the device-utilities binding, of which only the two-button alert is needed yet:
// it records the alerts asked for, in order, and the device's answer comes back as on the device,
// through EtceteraManager's alert-button event. A scripted answer comes back that way on the next
// frame. Its owner replaces this file with the binding of all its entry points.
using System.Collections;
using System.Collections.Generic;
using KorvaEngine;

namespace PlatformServices
{
    public static class EtceteraBinding
    {
        public struct Alert
        {
            public string title;
            public string message;
            public string firstButton;
            public string secondButton;
        }

        public static readonly List<Alert> Shown = new List<Alert>();

        // The button the next alerts are answered with; null leaves them unanswered.
        public static string scriptedAnswer;

        public static void ShowAlertWithTitleMessageAndButtons(string title, string message, string firstButton,
                                                               string secondButton)
        {
            Alert alert;
            alert.title = title;
            alert.message = message;
            alert.firstButton = firstButton;
            alert.secondButton = secondButton;
            Shown.Add(alert);
            if (scriptedAnswer == null) return;
            GameObject manager = GameObject.Find(typeof(EtceteraManager).Name);
            if (manager == null) manager = new GameObject(typeof(EtceteraManager).Name, typeof(EtceteraManager));
            EtceteraManager answering = manager.GetComponent<EtceteraManager>();
            answering.StartCoroutine(AnswerNextFrame(answering, scriptedAnswer));
        }

        static IEnumerator AnswerNextFrame(EtceteraManager manager, string button)
        {
            yield return null;
            manager.alertViewClickedButton(button);
        }
    }
}
