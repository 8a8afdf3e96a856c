// Two columns of buttons that try the analytics binding out on a device with sample arguments:
// the session, plain, parameterised and timed events, the report switches, and the app
// recommendations with their offers.
using System.Collections;
using System.Collections.Generic;
using KorvaEngine;
using PlatformServices;

public class FlurryDemoScreen : MonoBehaviour
{
    public static readonly Vector2 SmallButton = new Vector2(160, 40);
    public static readonly Vector2 LargeButton = new Vector2(320, 80);
    public const string SampleHook = "korva-demo-hook";
    public const string SampleOrientation = "portrait";
    public const string SampleTimedEvent = "Timed Demo Event";

    List<KeyValuePair<string, System.Action>> m_Left, m_Right;

    public List<KeyValuePair<string, System.Action>> Buttons(bool right)
    {
        var buttons = new List<KeyValuePair<string, System.Action>>();
        if (!right)
        {
            buttons.Add(DemoButtonLayout.Button("Start Session", () =>
            {
                FlurryBinding.SetAge(12);
                FlurryBinding.SetGender("f");
                FlurryBinding.StartSession(DemoButtonLayout.Sample(ServiceCredentials.analyticsKey, "demo-analytics-"));
            }));
            buttons.Add(DemoButtonLayout.Button("Log Event", () => FlurryBinding.LogEvent("Demo Event", false)));
            buttons.Add(DemoButtonLayout.Button(
                "Log Event with Params",
                () => FlurryBinding.LogEventWithParameters("Demo Event With Parameters",
                                                           new Dictionary<string, string> { { "squad", "alpha" },
                                                                                            { "level", "7" },
                                                                                            { "difficulty", "hard" },
                                                                                            { "result", "won" } },
                                                           false)));
            buttons.Add(
                DemoButtonLayout.Button("Log Timed Event", () => FlurryBinding.LogEvent(SampleTimedEvent, true)));
            buttons.Add(
                DemoButtonLayout.Button("End Timed Event", () => FlurryBinding.EndTimedEvent(SampleTimedEvent)));
            buttons.Add(DemoButtonLayout.Button("No Reports On Close",
                                                () => FlurryBinding.SetSessionReportsOnCloseEnabled(false)));
            buttons.Add(DemoButtonLayout.Button("No Reports On Pause",
                                                () => FlurryBinding.SetSessionReportsOnPauseEnabled(false)));
            return buttons;
        }
        buttons.Add(DemoButtonLayout.Button("Enable App Circle", () => FlurryBinding.SetAppCircleEnabled(true)));
        buttons.Add(DemoButtonLayout.Button("Get Hook", () => FlurryBinding.GetHook(SampleHook, 0, 0)));
        buttons.Add(DemoButtonLayout.Button("Update Hook", FlurryBinding.UpdateHook));
        buttons.Add(DemoButtonLayout.Button("Remove Hook", FlurryBinding.RemoveHook));
        buttons.Add(DemoButtonLayout.Button("Open Catalog",
                                            () => FlurryBinding.OpenCatalog(SampleHook, SampleOrientation, true)));
        buttons.Add(
            DemoButtonLayout.Button("Open Takeover", () => FlurryBinding.OpenTakeover(SampleHook, SampleOrientation)));
        buttons.Add(DemoButtonLayout.Button("Get Offer", () =>
        {
            int count = FlurryBinding.GetOfferCount(SampleHook);
            Debug.Log("Offers: " + count);
            if (count < 1) return;
            Hashtable offer = FlurryBinding.GetOffer(SampleHook);
            Debug.Log("Offered application: " + (offer == null ? "none" : offer["appName"]));
        }));
        return buttons;
    }

    void OnGUI()
    {
        if (m_Left == null)
        {
            m_Left = Buttons(false);
            m_Right = Buttons(true);
        }
        DemoButtonLayout.Draw(m_Left, m_Right, SmallButton, LargeButton);
    }
}
