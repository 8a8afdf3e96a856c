// The analytics layer of this player: it keeps every logged event in memory, decoded as the
// plug-in's native side decodes the parameter text, and appends each as one JSON line to a file
// when one is set.
using System.Collections.Generic;
using System.IO;
using System.Text;

public static class AnalyticsRecorder
{
    public struct RecordedEvent
    {
        public string name;
        public List<KeyValuePair<string, string>> parameters;  // in the text's order
        public bool timed;
    }

    public static readonly List<RecordedEvent> events = new List<RecordedEvent>();

    // Where the JSON lines go; none while null.
    public static string filePath;

    static readonly string[] EntrySeparator = { "|||" };
    static readonly string[] PairSeparator = { "||" };

    public static void Record(string eventName, string parameterText, bool timed)
    {
        RecordedEvent recorded = new RecordedEvent();
        recorded.name = eventName;
        recorded.parameters = Decode(parameterText);
        recorded.timed = timed;
        events.Add(recorded);
        if (filePath != null) File.AppendAllText(filePath, ToJsonLine(recorded), new UTF8Encoding(false));
    }

    public static void Clear()
    {
        events.Clear();
    }

    // Entries split at |||, each at ||; only entries of exactly a key and a value are kept, and a
    // later key replaces an earlier one in its place.
    static List<KeyValuePair<string, string>> Decode(string text)
    {
        List<KeyValuePair<string, string>> pairs = new List<KeyValuePair<string, string>>();
        if (string.IsNullOrEmpty(text)) return pairs;
        foreach (string entry in text.Split(EntrySeparator, System.StringSplitOptions.None))
        {
            string[] parts = entry.Split(PairSeparator, System.StringSplitOptions.None);
            if (parts.Length != 2) continue;
            int existing = pairs.FindIndex(p => p.Key == parts[0]);
            KeyValuePair<string, string> pair = new KeyValuePair<string, string>(parts[0], parts[1]);
            if (existing >= 0) pairs[existing] = pair;
            else pairs.Add(pair);
        }
        return pairs;
    }

    static string ToJsonLine(RecordedEvent recorded)
    {
        StringBuilder line = new StringBuilder("{\"event\":");
        AppendJsonText(line, recorded.name);
        line.Append(",\"parameters\":{");
        for (int i = 0; i < recorded.parameters.Count; i++)
        {
            if (i > 0) line.Append(',');
            AppendJsonText(line, recorded.parameters[i].Key);
            line.Append(':');
            AppendJsonText(line, recorded.parameters[i].Value);
        }
        line.Append("},\"timed\":").Append(recorded.timed ? "true" : "false").Append("}\n");
        return line.ToString();
    }

    static void AppendJsonText(StringBuilder line, string text)
    {
        line.Append('"');
        foreach (char c in text)
        {
            if (c == '"' || c == '\\') line.Append('\\').Append(c);
            else if (c < ' ') line.Append("\\u").Append(((int)c).ToString("x4"));
            else line.Append(c);
        }
        line.Append('"');
    }
}
