// The script facade of the player-services SDK. Requests become command lines in the preference
// store, one key per command; the native peer runs them in order and writes its results under
// fixed keys, which the manager polls once every 30 frames, each key on its own phase, decodes
// with JsonValueCodec, stores on the manager and announces as events of the instance. Entry
// lists are handed in directly by ReceiveEntries.
//
// Texts go out as JSON strings and numbers in the invariant culture, so no argument can hold a
// separator and a device's number format cannot change the wire text. A result that cannot be
// read is logged once, its key emptied and its event raised with false, instead of failing again
// on every cycle. Logs show the kinds and lengths of texts, never the texts.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.Text;
using KorvaEngine;

namespace PlatformServices
{
    public class LantrelManager : MonoBehaviour
    {
        public enum LantrelEnumA { None = 0, First = 1, Second = 2, Third = 3 }
        public enum LantrelEnumB { None = 0, First = 1, Second = 2, Third = 3 }

        public const int PollCycle = 30;

        static LantrelManager s_Instance;

        string m_TextNotice = "";
        string m_SecondTextNotice = "";
        LantrelPlayer m_Player;
        Dictionary<string, int> m_FirstCounts;
        Dictionary<string, int> m_SecondCounts;
        List<string> m_TextList;
        string m_EntriesTitle;
        List<LantrelEntry> m_FirstEntries, m_SecondEntries, m_ThirdEntries;
        readonly LantrelEntry m_SingleEntry = new LantrelEntry();
        bool m_FlagState;
        int m_EntriesNumber;
        int m_EntriesKind;

        Action m_TextNoticeReceived, m_SignalReceived, m_SecondTextNoticeReceived, m_FlagChanged;
        Action<bool, List<string>> m_TextListReceived;
        Action<bool, Dictionary<string, int>> m_FirstCountsReceived, m_SecondCountsReceived;
        Action<bool, LantrelPlayer> m_PlayerReceived;
        Action<bool, string> m_EntriesReceived;

        public event Action TextNoticeReceived
        {
            add
            {
                lock (this) m_TextNoticeReceived += value;
            }
            remove
            {
                lock (this) m_TextNoticeReceived -= value;
            }
        }
        public event Action SignalReceived
        {
            add
            {
                lock (this) m_SignalReceived += value;
            }
            remove
            {
                lock (this) m_SignalReceived -= value;
            }
        }
        public event Action<bool, List<string>> TextListReceived
        {
            add
            {
                lock (this) m_TextListReceived += value;
            }
            remove
            {
                lock (this) m_TextListReceived -= value;
            }
        }
        public event Action<bool, Dictionary<string, int>> FirstCountsReceived
        {
            add
            {
                lock (this) m_FirstCountsReceived += value;
            }
            remove
            {
                lock (this) m_FirstCountsReceived -= value;
            }
        }
        public event Action<bool, Dictionary<string, int>> SecondCountsReceived
        {
            add
            {
                lock (this) m_SecondCountsReceived += value;
            }
            remove
            {
                lock (this) m_SecondCountsReceived -= value;
            }
        }
        public event Action SecondTextNoticeReceived
        {
            add
            {
                lock (this) m_SecondTextNoticeReceived += value;
            }
            remove
            {
                lock (this) m_SecondTextNoticeReceived -= value;
            }
        }
        public event Action<bool, LantrelPlayer> PlayerReceived
        {
            add
            {
                lock (this) m_PlayerReceived += value;
            }
            remove
            {
                lock (this) m_PlayerReceived -= value;
            }
        }
        public event Action FlagChanged
        {
            add
            {
                lock (this) m_FlagChanged += value;
            }
            remove
            {
                lock (this) m_FlagChanged -= value;
            }
        }
        public event Action<bool, string> EntriesReceived
        {
            add
            {
                lock (this) m_EntriesReceived += value;
            }
            remove
            {
                lock (this) m_EntriesReceived -= value;
            }
        }

        public static LantrelManager Instance
        {
            get
            {
                if (s_Instance == null)
                {
                    Debug.Log(LantrelLiterals.CreatedLine);
                    GameObject host = new GameObject();
                    s_Instance = host.AddComponent<LantrelManager>();
                    host.name = LantrelLiterals.ObjectName;
                }
                return s_Instance;
            }
        }

        public static bool IsOnDevice
        {
            get { return Application.platform == RuntimePlatform.IPhonePlayer && !Application.isEditor; }
        }

        void Start()
        {
            DontDestroyOnLoad(gameObject);
        }

        // ---- queries

        public bool HasTextNotice { get { return !string.IsNullOrEmpty(m_TextNotice); } }
        public bool HasSecondTextNotice { get { return !string.IsNullOrEmpty(m_SecondTextNotice); } }
        public string TextNotice { get { return m_TextNotice; } }
        public string SecondTextNotice { get { return m_SecondTextNotice; } }
        public LantrelPlayer Player { get { return m_Player; } }
        public Dictionary<string, int> FirstCounts { get { return m_FirstCounts; } }
        public Dictionary<string, int> SecondCounts { get { return m_SecondCounts; } }
        public List<string> TextList { get { return m_TextList; } }
        public string EntriesTitle { get { return m_EntriesTitle; } }
        public int EntriesNumber { get { return m_EntriesNumber; } }
        public int EntriesKind { get { return m_EntriesKind; } }
        public List<LantrelEntry> FirstEntries { get { return m_FirstEntries; } }
        public List<LantrelEntry> SecondEntries { get { return m_SecondEntries; } }
        public List<LantrelEntry> ThirdEntries { get { return m_ThirdEntries; } }
        public LantrelEntry SingleEntry { get { return m_SingleEntry; } }
        public bool FlagState { get { return m_FlagState; } }

        public bool QueryFlag()
        {
            if (!IsOnDevice) return false;
            PlayerPrefs.SetString(LantrelLiterals.FlagRequestKey, LantrelLiterals.FlagRequestText);
            return PlayerPrefs.GetString(LantrelLiterals.FlagStateKey, "") == LantrelLiterals.TruthText;
        }

        // ---- argument texts

        static string Text(string text) { return text == null ? "" : JsonValueCodec.Encode(text); }
        static string Flag(bool flag) { return flag ? "True" : "False"; }
        static string Int(int value) { return value.ToString(CultureInfo.InvariantCulture); }
        static string Number(double value) { return value.ToString(CultureInfo.InvariantCulture); }

        static string List(List<string> list)
        {
            return list == null ? "" : JsonValueCodec.Encode(new ArrayList(list.ToArray()));
        }

        static string Table(Dictionary<string, int> table)
        {
            Hashtable copy = new Hashtable();
            foreach (KeyValuePair<string, int> entry in table) copy[entry.Key] = (double)entry.Value;
            return JsonValueCodec.Encode(copy);
        }

        static string Kind(int kind)
        {
            return kind >= 1 && kind <= 4 ? LantrelLiterals.KindTexts[kind - 1] : null;
        }

        // How a log line shows an argument: a text or list by its length only.
        static string Shown(object argument)
        {
            if (argument == null) return "none";
            string text = argument as string;
            if (text != null) return "text of " + text.Length + " characters";
            ICollection collection = argument as ICollection;
            if (collection != null) return "list of " + collection.Count;
            if (argument is bool) return (bool)argument ? "True" : "False";
            return Convert.ToString(argument, CultureInfo.InvariantCulture);
        }

        static void LogRequest(string request, params object[] arguments)
        {
            string[] shown = new string[arguments.Length];
            for (int i = 0; i < arguments.Length; i++) shown[i] = Shown(arguments[i]);
            Debug.Log(LantrelLiterals.RequestPrefix + request + "(" + string.Join(", ", shown) + ")");
        }

        // The command word followed at once by its first argument, then the others after the
        // argument separator.
        static string Line(int word, params string[] arguments)
        {
            return LantrelLiterals.Word(word) + string.Join(LantrelLiterals.ArgumentSeparator, arguments);
        }

        // One key per command, numbered in order after the last number the script used.
        public static void SendCommand(string line)
        {
            int number = PlayerPrefs.GetInt(LantrelLiterals.LastCommandKey, 0) + 1;
            PlayerPrefs.SetString(LantrelLiterals.CommandKeyPrefix + number.ToString(CultureInfo.InvariantCulture),
                                  line);
            PlayerPrefs.SetInt(LantrelLiterals.LastCommandKey, number);
        }

        // Off the device the first nine requests log and the others stay silent.
        static void Request(bool logsOffDevice, string name, object[] shown, string line)
        {
            if (!IsOnDevice)
            {
                if (logsOffDevice) LogRequest(name, shown);
                return;
            }
            SendCommand(line);
        }

        // ---- requests

        public void Command01()
        {
            Debug.Log(LantrelLiterals.RequestPrefix + "Command01 with the default code");
            Command01(LantrelEnumA.None);
        }

        public void Command01(LantrelEnumA code)
        {
            if (IsOnDevice) LogRequest("Command01", code);
            Request(true, "Command01", new object[] { code }, Line(1, Int((int)code)));
        }

        public void Command02(string text) { Request(true, "Command02", new object[] { text }, Line(2, Text(text))); }

        public void Command03() { Request(true, "Command03", new object[0], Line(3)); }

        public void Command04(LantrelEnumB code, string text) { Command04(code, text, true); }

        public void Command04(LantrelEnumB code, string text, bool flag)
        {
            object[] shown = { code, text, flag };
            if (IsOnDevice) LogRequest("Command04", shown);
            Request(true, "Command04", shown, Line(4, Int((int)code), Text(text), Flag(flag)));
        }

        public void Command05(string a, string b) { Command05(a, b, true); }

        public void Command05(string a, string b, bool flag)
        {
            object[] shown = { a, b, flag };
            if (IsOnDevice) LogRequest("Command05", shown);
            Request(true, "Command05", shown, Line(5, Text(a), Text(b), Flag(flag)));
        }

        public void Command06(List<string> list, string c) { Command06(list, null, c, true); }

        public void Command06(List<string> list, string b, string c, bool flag)
        {
            Request(true, "Command06", new object[] { list, b, c, flag },
                    Line(6, List(list), Text(b), Text(c), Flag(flag)));
        }

        public void Command07() { Request(true, "Command07", new object[0], Line(7)); }

        public void Command08() { Request(true, "Command08", new object[0], Line(8)); }

        public void Command09(double number, bool flag)
        {
            Request(true, "Command09", new object[] { number, flag }, Line(9, Number(number), Flag(flag)));
        }

        public void Command10(string a, bool f1, string b, bool f2) { Command10(a, f1, b, f2, a); }

        public void Command10(string a, bool f1, string b, bool f2, string c)
        {
            Request(false, "Command10", null, Line(10, Text(a), Flag(f1), Text(b), Flag(f2), Text(c)));
        }

        public void Command11(string a, float x, bool f1, bool f2) { Command11(a, x, f1, a, f2); }

        public void Command11(string a, float x, bool f1, string b, bool f2)
        {
            Request(false, "Command11", null, Line(11, Text(a), Number(x), Flag(f1), Text(b), Flag(f2)));
        }

        public void Command12(string a, string b, double number, string c)
        {
            Request(false, "Command12", null, Line(12, Text(a), Text(b), Number(number), Text(c)));
        }

        public void Command13(int kind)
        {
            string text = Kind(kind);
            if (text != null) Request(false, "Command13", null, Line(13, text));
        }

        public void Command14(int n, string text)
        {
            if (text != null) Request(false, "Command14", null, Line(14, Int(n), Text(text)));
        }

        public void Command15() { Request(false, "Command15", null, Line(15)); }

        public void Command16() { Request(false, "Command16", null, Line(16)); }

        public void Command17(int kind, double number)
        {
            string text = Kind(kind);
            if (text != null) Request(false, "Command17", null, Line(17, text, Number(number)));
        }

        public void Command18(int kind)
        {
            string text = Kind(kind);
            if (text != null) Request(false, "Command18", null, Line(18, text));
        }

        public void Command19(string text) { Request(false, "Command19", null, Line(19, Text(text))); }

        public void Command19(string text, int n) { Command19(text, n, false); }

        public void Command19(string text, int n, bool flag)
        {
            Request(false, "Command19", null, Line(19, Text(text), Int(n), Flag(flag)));
        }

        public void Command20(Dictionary<string, int> table)
        {
            if (table != null && table.Count > 0) Request(false, "Command20", null, Line(20, Table(table)));
        }

        public void Command21(List<string> list)
        {
            Request(false, "Command21", null, Line(21, list != null && list.Count > 0 ? List(list) : ""));
        }

        public void Command22(Dictionary<string, int> table)
        {
            if (table != null && table.Count > 0) Request(false, "Command22", null, Line(22, Table(table)));
        }

        public void Command23() { Request(false, "Command23", null, Line(23)); }
        public void Command24() { Request(false, "Command24", null, Line(24)); }
        public void Command25() { Request(false, "Command25", null, Line(25)); }
        public void Command26() { Request(false, "Command26", null, Line(26)); }

        // ---- the poll cycle

        void Update()
        {
            Poll(Time.frameCount % PollCycle);
        }

        public void Poll(int phase)
        {
            switch (phase)
            {
                case 0:
                {
                    string notice = PlayerPrefs.GetString(LantrelLiterals.TextNoticeKey, "");
                    if (notice.Length > 0)
                    {
                        m_TextNotice = notice;
                        PlayerPrefs.DeleteKey(LantrelLiterals.TextNoticeKey);
                        Raise(m_TextNoticeReceived);
                    }
                    if (PlayerPrefs.GetString(LantrelLiterals.SignalKey, "").Length > 0)
                    {
                        Debug.Log(LantrelLiterals.SignalLine);
                        PlayerPrefs.DeleteKey(LantrelLiterals.SignalKey);
                        Raise(m_SignalReceived);
                    }
                    string list = PlayerPrefs.GetString(LantrelLiterals.TextListKey, "");
                    if (list.Length > 0)
                    {
                        bool ok = Read(LantrelLiterals.TextListKey, list, ParseTextList);
                        Action<bool, List<string>> raise = m_TextListReceived;
                        if (raise != null) raise(ok, m_TextList);
                    }
                    break;
                }
                case 5:
                {
                    string first = PlayerPrefs.GetString(LantrelLiterals.FirstCountsKey, "");
                    string second = PlayerPrefs.GetString(LantrelLiterals.SecondCountsKey, "");
                    if (first.Length > 0)
                    {
                        bool ok = Read(LantrelLiterals.FirstCountsKey, first,
                                       o => ParseCounts(o, LantrelLiterals.FirstCountsMember, ref m_FirstCounts));
                        Action<bool, Dictionary<string, int>> raise = m_FirstCountsReceived;
                        if (raise != null) raise(ok, m_FirstCounts);
                    }
                    if (second.Length > 0)
                    {
                        bool ok = Read(LantrelLiterals.SecondCountsKey, second,
                                       o => ParseCounts(o, LantrelLiterals.SecondCountsMember, ref m_SecondCounts));
                        Action<bool, Dictionary<string, int>> raise = m_SecondCountsReceived;
                        if (raise != null) raise(ok, m_SecondCounts);
                    }
                    break;
                }
                case 10:
                {
                    m_SecondTextNotice = PlayerPrefs.GetString(LantrelLiterals.SecondTextNoticeKey, "");
                    if (m_SecondTextNotice.Length > 0)
                    {
                        PlayerPrefs.DeleteKey(LantrelLiterals.SecondTextNoticeKey);
                        Raise(m_SecondTextNoticeReceived);
                    }
                    break;
                }
                case 15:
                {
                    string player = PlayerPrefs.GetString(LantrelLiterals.PlayerKey, "");
                    if (player.Length > 0)
                    {
                        bool ok = Read(LantrelLiterals.PlayerKey, player, ParsePlayer);
                        Action<bool, LantrelPlayer> raise = m_PlayerReceived;
                        if (raise != null) raise(ok, m_Player);
                    }
                    break;
                }
                case 20:
                {
                    bool state = PlayerPrefs.GetString(LantrelLiterals.FlagKey, "") == LantrelLiterals.TruthText;
                    if (state != m_FlagState)
                    {
                        Debug.Log(LantrelLiterals.FlagPrefix + (state ? "True" : "False"));
                        m_FlagState = state;
                        Raise(m_FlagChanged);
                    }
                    break;
                }
            }
        }

        static void Raise(Action handlers)
        {
            if (handlers != null) handlers();
        }

        // Logs the result by its key and length, parses it, and empties the key whatever the
        // outcome: a result that cannot be read is reported once, with false.
        static bool Read(string key, string value, Func<Hashtable, bool> parse)
        {
            Debug.Log(LantrelLiterals.ResultPrefix + key + " (" + value.Length + " characters)");
            bool ok;
            try
            {
                ok = ParseEnvelope(value, parse);
            }
            catch (Exception e)
            {
                Debug.LogWarning(LantrelLiterals.FailedPrefix + key + ": " + e.GetType().Name);
                ok = false;
            }
            PlayerPrefs.DeleteKey(key);
            return ok;
        }

        // The common envelope: not JSON gives false; a success member that is false gives false
        // before anything changes; without a success member the rest is read and false reported.
        static bool ParseEnvelope(string value, Func<Hashtable, bool> parse)
        {
            object decoded = JsonValueCodec.Decode(value);
            if (decoded == null) return false;
            Hashtable envelope = decoded as Hashtable;
            if (envelope == null) throw new InvalidCastException("the result is not an object");
            bool ok = false;
            if (envelope.ContainsKey(LantrelLiterals.SuccessMember))
            {
                ok = (bool)envelope[LantrelLiterals.SuccessMember];
                if (!ok) return false;
            }
            parse(envelope);
            return ok;
        }

        bool ParseTextList(Hashtable result)
        {
            if (!result.ContainsKey(LantrelLiterals.ListMember)) return true;
            ArrayList items = (ArrayList)result[LantrelLiterals.ListMember];
            if (m_TextList == null) m_TextList = new List<string>();
            m_TextList.Clear();
            foreach (object item in items) m_TextList.Add(Convert.ToString(item, CultureInfo.InvariantCulture));
            return true;
        }

        static bool ParseCounts(Hashtable result, string member, ref Dictionary<string, int> target)
        {
            if (!result.ContainsKey(member)) return true;
            Hashtable counts = (Hashtable)result[member];
            if (target == null) target = new Dictionary<string, int>();
            target.Clear();
            foreach (DictionaryEntry entry in counts) target[(string)entry.Key] = ToInt(entry.Value);
            return true;
        }

        // The nearest integer, ties to the even one, an error outside the 32-bit range; a text
        // as a decimal integer; a boolean as 1 or 0.
        static int ToInt(object value)
        {
            if (value is string) return int.Parse((string)value, NumberStyles.Integer, CultureInfo.InvariantCulture);
            return Convert.ToInt32(value, CultureInfo.InvariantCulture);
        }

        static string NumberText(object value)
        {
            return ((double)value).ToString(CultureInfo.InvariantCulture);
        }

        bool ParsePlayer(Hashtable result)
        {
            if (!result.ContainsKey(LantrelLiterals.PayloadMember)) return true;
            string payload = (string)result[LantrelLiterals.PayloadMember];
            Hashtable inner = (Hashtable)JsonValueCodec.Decode(payload);
            if (inner == null) throw new InvalidCastException("the payload is not an object");
            if (!inner.ContainsKey(LantrelLiterals.DataMember)) return true;
            if (m_Player == null) m_Player = new LantrelPlayer();
            Hashtable data = (Hashtable)inner[LantrelLiterals.DataMember];
            string[] m = LantrelLiterals.PlayerMembers;
            LantrelPlayer p = m_Player;
            if (data.ContainsKey(m[0])) p.flagB = (bool)data[m[0]];
            if (data.ContainsKey(m[1])) p.flagC = (bool)data[m[1]];
            if (data.ContainsKey(m[2])) p.valueA = ToInt(data[m[2]]);
            if (data.ContainsKey(m[3])) p.valueB = ToInt(data[m[3]]);
            if (p.numberList == null) p.numberList = new List<string>();
            p.numberList.Clear();
            if (data.ContainsKey(m[4]))
                foreach (object number in (ArrayList)data[m[4]]) p.numberList.Add(NumberText(number));
            if (p.countTable == null) p.countTable = new Dictionary<string, int>();
            p.countTable.Clear();
            if (data.ContainsKey(m[5]))
                foreach (DictionaryEntry entry in (Hashtable)data[m[5]])
                    p.countTable[(string)entry.Key] = ToInt(entry.Value);
            if (data.ContainsKey(m[6])) p.text = (string)data[m[6]];
            if (data.ContainsKey(m[7])) p.flagA = !(bool)data[m[7]];
            if (data.ContainsKey(m[8])) p.valueC = ToInt(data[m[8]]);
            if (p.textList == null) p.textList = new List<string>();
            p.textList.Clear();
            if (data.ContainsKey(m[9]))
                foreach (object text in (ArrayList)data[m[9]]) p.textList.Add((string)text);
            if (data.ContainsKey(m[10])) p.numberText = NumberText(data[m[10]]);
            return true;
        }

        // ---- entry lists

        public void ReceiveEntries(string text)
        {
            bool ok;
            try
            {
                ok = ParseEnvelope(text, ParseEntries);
            }
            catch (Exception e)
            {
                Debug.LogWarning(LantrelLiterals.FailedPrefix + "entries: " + e.GetType().Name);
                ok = false;
            }
            Action<bool, string> raise = m_EntriesReceived;
            if (raise != null) raise(ok, m_EntriesTitle);
        }

        bool ParseEntries(Hashtable result)
        {
            if (result.ContainsKey(LantrelLiterals.TitleMember))
                m_EntriesTitle = (string)result[LantrelLiterals.TitleMember];
            if (result.ContainsKey(LantrelLiterals.NumberMember))
                m_EntriesNumber = (int)Math.Truncate((double)result[LantrelLiterals.NumberMember]);
            if (!result.ContainsKey(LantrelLiterals.KindMember)) return true;
            m_EntriesKind = (int)Math.Truncate((double)result[LantrelLiterals.KindMember]);
            if (!result.ContainsKey(LantrelLiterals.EntriesMember)) return true;
            List<LantrelEntry> entries = new List<LantrelEntry>();
            string[] m = LantrelLiterals.EntryMembers;
            foreach (object element in (ArrayList)result[LantrelLiterals.EntriesMember])
            {
                Hashtable source = (Hashtable)element;
                LantrelEntry entry = new LantrelEntry();
                if (source.ContainsKey(m[0])) entry.textA = (string)source[m[0]];
                if (source.ContainsKey(m[1])) entry.textB = (string)source[m[1]];
                if (source.ContainsKey(m[2])) entry.textC = (string)source[m[2]];
                if (source.ContainsKey(m[3])) entry.textD = (string)source[m[3]];
                if (source.ContainsKey(m[4])) entry.number = (double)source[m[4]];
                entries.Add(entry);
            }
            switch (m_EntriesKind)
            {
                case 1: Refill(ref m_FirstEntries, entries); break;
                case 2: Refill(ref m_SecondEntries, entries); break;
                case 4: Refill(ref m_ThirdEntries, entries); break;
                case 8:
                    if (entries.Count == 0)
                        throw new InvalidOperationException("an entry of kind 8 needs a first entry");
                    m_SingleEntry.CopyFrom(entries[0]);
                    break;
            }
            return true;
        }

        static void Refill(ref List<LantrelEntry> target, List<LantrelEntry> entries)
        {
            if (target == null) target = new List<LantrelEntry>();
            target.Clear();
            target.AddRange(entries);
        }
    }
}
