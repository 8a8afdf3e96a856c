// The script side of the analytics plug-in. Only the event log the game uses is here yet; its
// native side is the recording layer (AnalyticsRecorder), since no analytics service runs here.
using System.Collections.Generic;
using System.Text;

public static class FlurryBinding
{
    // Logs a named event with text parameters; the game always passes isTimed false.
    public static void LogEventWithParameters(string eventName, Dictionary<string, string> parameters, bool isTimed)
    {
        AnalyticsRecorder.Record(eventName, ParametersToString(parameters), isTimed);
    }

    // key||value entries in the dictionary's order, joined by |||; an absent value is empty.
    public static string ParametersToString(Dictionary<string, string> parameters)
    {
        StringBuilder text = new StringBuilder();
        foreach (KeyValuePair<string, string> pair in parameters)
        {
            if (text.Length > 0) text.Append("|||");
            text.Append(pair.Key).Append("||").Append(pair.Value ?? "");
        }
        return text.ToString();
    }
}
