// The script side of the analytics plug-in: the session, events (timed or not, with text
// parameters), the user's age and gender, the session report switches, and the service's app
// recommendations (banner hooks, catalog, takeover, offers). The service never answers scripts;
// only the two offer queries return, at once. Off the device every operation calls nothing and
// answers its default.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Runtime.InteropServices;
using System.Text;
using KorvaEngine;
using PlatformServices;

public static class FlurryBinding
{
    [DllImport("__Internal")] static extern void _flurryStartSession(string apiKey);
    [DllImport("__Internal")] static extern void _flurryLogEvent(string eventName, bool isTimed);
    [DllImport("__Internal")]
    static extern void _flurryLogEventWithParameters(string eventName, string parameters, bool isTimed);
    [DllImport("__Internal")] static extern void _flurryEndTimedEvent(string eventName, string parameters);
    [DllImport("__Internal")] static extern void _flurrySetAge(int age);
    [DllImport("__Internal")] static extern void _flurrySetGender(string gender);
    [DllImport("__Internal")] static extern void _flurrySetSessionReportsOnCloseEnabled(bool enabled);
    [DllImport("__Internal")] static extern void _flurrySetSessionReportsOnPauseEnabled(bool enabled);
    [DllImport("__Internal")] static extern void _flurrySetAppCircleEnabled(bool enabled);
    [DllImport("__Internal")] static extern void _flurryGetHook(string hookName, int x, int y);
    [DllImport("__Internal")] static extern void _flurryUpdateHook();
    [DllImport("__Internal")] static extern void _flurryRemoveHook();
    [DllImport("__Internal")] static extern void _flurryOpenCatalog(string hookName, string orientation, bool animated);
    [DllImport("__Internal")] static extern void _flurryOpenTakeover(string hookName, string orientation);
    [DllImport("__Internal")] static extern string _flurryGetOffer(string hookName);
    [DllImport("__Internal")] static extern int _flurryGetOfferCount(string hookName);

    public const string EntrySeparator = "|||";
    public const string PairSeparator = "||";

    static bool onDevice
    {
        get { return PluginPlatform.servicesAvailable; }
    }

    public static void StartSession(string apiKey)
    {
        if (onDevice) _flurryStartSession(apiKey);
    }

    public static void LogEvent(string eventName, bool isTimed)
    {
        if (onDevice) _flurryLogEvent(eventName, isTimed);
    }

    public static void LogEventWithParameters(string eventName, Dictionary<string, string> parameters, bool isTimed)
    {
        if (onDevice) _flurryLogEventWithParameters(eventName, ParametersToString(parameters), isTimed);
    }

    public static void EndTimedEvent(string eventName)
    {
        EndTimedEvent(eventName, null);
    }

    // No dictionary sends the empty text: the service then attaches no parameters.
    public static void EndTimedEvent(string eventName, Dictionary<string, string> parameters)
    {
        if (onDevice) _flurryEndTimedEvent(eventName, parameters == null ? "" : ParametersToString(parameters));
    }

    public static void SetAge(int age)
    {
        if (onDevice) _flurrySetAge(age);
    }

    public static void SetGender(string gender)
    {
        if (onDevice) _flurrySetGender(gender);
    }

    public static void SetSessionReportsOnCloseEnabled(bool enabled)
    {
        if (onDevice) _flurrySetSessionReportsOnCloseEnabled(enabled);
    }

    public static void SetSessionReportsOnPauseEnabled(bool enabled)
    {
        if (onDevice) _flurrySetSessionReportsOnPauseEnabled(enabled);
    }

    public static void SetAppCircleEnabled(bool enabled)
    {
        if (onDevice) _flurrySetAppCircleEnabled(enabled);
    }

    public static void GetHook(string hookName, int x, int y)
    {
        if (onDevice) _flurryGetHook(hookName, x, y);
    }

    public static void UpdateHook()
    {
        if (onDevice) _flurryUpdateHook();
    }

    public static void RemoveHook()
    {
        if (onDevice) _flurryRemoveHook();
    }

    public static void OpenCatalog(string hookName, string orientation, bool animated)
    {
        if (onDevice) _flurryOpenCatalog(hookName, orientation, animated);
    }

    public static void OpenTakeover(string hookName, string orientation)
    {
        if (onDevice) _flurryOpenTakeover(hookName, orientation);
    }

    // The hook's offer (appName, appIcon, appPrice, appDescription, referralUrl); null when
    // there is none or the answer is no JSON object.
    public static Hashtable GetOffer(string hookName)
    {
        if (!onDevice) return null;
        return JsonTextParser.Decode(_flurryGetOffer(hookName)) as Hashtable;
    }

    public static int GetOfferCount(string hookName) { return onDevice ? _flurryGetOfferCount(hookName) : 0; }

    // key||value entries in the dictionary's order, joined by |||; an absent value is empty.
    // The service splits the text at every ||| and every ||, so a pair holding || would be
    // lost there or split into a forged entry: it is left out here, with a warning.
    public static string ParametersToString(Dictionary<string, string> parameters)
    {
        StringBuilder text = new StringBuilder();
        foreach (KeyValuePair<string, string> pair in parameters)
        {
            string value = pair.Value ?? "";
            if (TouchesSeparator(pair.Key) || TouchesSeparator(value))
            {
                Debug.LogWarning(string.Format(GameLiterals.AnalyticsPairLeftOut, pair.Key));
                continue;
            }
            if (text.Length > 0) text.Append(EntrySeparator);
            text.Append(pair.Key).Append(PairSeparator).Append(value);
        }
        return text.ToString();
    }

    // Holds "||", or starts or ends with "|" (which would join a separator into "|||"). The bars
    // are looked for character by character: the runtime's ordinal search costs more than the
    // whole walk of a short key or value.
    static bool TouchesSeparator(string text)
    {
        int last = text.Length - 1;
        if (last < 0)
            return false;
        if (text[0] == '|' || text[last] == '|')
            return true;
        for (int i = 1; i < last - 1; i++)
            if (text[i] == '|' && text[i + 1] == '|')
                return true;
        return false;
    }
}
