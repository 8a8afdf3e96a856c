// What the analytics service received from the game, read from the plug-in stand-in: each logged
// event with its parameters as the device's plug-in decodes the parameter text (in the text's
// order, a later key replacing an earlier one), and whether it was timed. Clear forgets what was
// received so far.
using System.Collections;
using System.Collections.Generic;
using System.Runtime.InteropServices;

namespace KorvaTestHost
{
    public static class AnalyticsRecorder
    {
        [DllImport("__Internal")] static extern int _korvaAnalyticsReceivedCount();
        [DllImport("__Internal")] static extern string _korvaAnalyticsReceived(int index);
        [DllImport("__Internal")] static extern void _korvaAnalyticsReset();

        public struct RecordedEvent
        {
            public string kind;  // "event", "end", "session" or "error"
            public string name;
            public List<KeyValuePair<string, string>> parameters;
            public bool timed;
        }

        // The logged events (not the session, ends of timed events or errors), oldest first.
        public static List<RecordedEvent> events
        {
            get
            {
                List<RecordedEvent> logged = new List<RecordedEvent>();
                foreach (RecordedEvent received in Received())
                    if (received.kind == "event") logged.Add(received);
                return logged;
            }
        }

        public static List<RecordedEvent> Received()
        {
            List<RecordedEvent> all = new List<RecordedEvent>();
            int count = _korvaAnalyticsReceivedCount();
            for (int i = 0; i < count; i++) all.Add(Parse(ReceivedText(i)));
            return all;
        }

        // The i-th received entry as the stand-in reports it (a JSON object).
        public static string ReceivedText(int index)
        {
            return _korvaAnalyticsReceived(index);
        }

        public static void Clear()
        {
            _korvaAnalyticsReset();
        }

        static RecordedEvent Parse(string text)
        {
            JsonReader reader = new JsonReader(text);
            Hashtable entry = (Hashtable)reader.Value();
            RecordedEvent recorded = new RecordedEvent();
            recorded.kind = (string)entry["kind"];
            recorded.name = (string)entry["name"];
            recorded.timed = (bool)entry["timed"];
            recorded.parameters = new List<KeyValuePair<string, string>>();
            foreach (ArrayList pair in (ArrayList)entry["parameters"])
                recorded.parameters.Add(new KeyValuePair<string, string>((string)pair[0], (string)pair[1]));
            return recorded;
        }

        // Enough JSON for the stand-in's own texts: objects, arrays, texts (with escapes) and
        // true/false.
        sealed class JsonReader
        {
            readonly string m_Text;
            int m_At;

            public JsonReader(string text)
            {
                m_Text = text;
            }

            public object Value()
            {
                Skip();
                char c = m_Text[m_At];
                if (c == '{')
                {
                    Hashtable table = new Hashtable();
                    m_At++;
                    for (Skip(); m_Text[m_At] != '}'; Skip())
                    {
                        string key = (string)Value();
                        Skip();
                        m_At++;  // ':'
                        table[key] = Value();
                        Skip();
                        if (m_Text[m_At] == ',') m_At++;
                    }
                    m_At++;
                    return table;
                }
                if (c == '[')
                {
                    ArrayList list = new ArrayList();
                    m_At++;
                    for (Skip(); m_Text[m_At] != ']'; Skip())
                    {
                        list.Add(Value());
                        Skip();
                        if (m_Text[m_At] == ',') m_At++;
                    }
                    m_At++;
                    return list;
                }
                if (c == '"') return Text();
                if (m_Text.Substring(m_At).StartsWith("true"))
                {
                    m_At += 4;
                    return true;
                }
                m_At += 5;
                return false;
            }

            string Text()
            {
                System.Text.StringBuilder text = new System.Text.StringBuilder();
                for (m_At++; m_Text[m_At] != '"'; m_At++)
                {
                    char c = m_Text[m_At];
                    if (c != '\\')
                    {
                        text.Append(c);
                        continue;
                    }
                    char escaped = m_Text[++m_At];
                    switch (escaped)
                    {
                        case 'n': text.Append('\n'); break;
                        case 't': text.Append('\t'); break;
                        case 'r': text.Append('\r'); break;
                        case 'b': text.Append('\b'); break;
                        case 'f': text.Append('\f'); break;
                        case 'u':
                            text.Append((char)System.Convert.ToInt32(m_Text.Substring(m_At + 1, 4), 16));
                            m_At += 4;
                            break;
                        default: text.Append(escaped); break;
                    }
                }
                m_At++;
                return text.ToString();
            }

            void Skip()
            {
                while (m_At < m_Text.Length && char.IsWhiteSpace(m_Text[m_At])) m_At++;
            }
        }
    }
}
