// Stand-in for the device-utilities binding, of which only the two-button alert is needed yet:
// it records the alerts asked for, in order, and the device's answer comes back as on the device,
// through EtceteraManager's alert-button event. Its owner replaces this file with the binding of
// all its entry points.
using System.Collections.Generic;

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

        public static void ShowAlertWithTitleMessageAndButtons(string title, string message, string firstButton,
                                                               string secondButton)
        {
            Alert alert;
            alert.title = title;
            alert.message = message;
            alert.firstButton = firstButton;
            alert.secondButton = secondButton;
            Shown.Add(alert);
        }
    }
}
