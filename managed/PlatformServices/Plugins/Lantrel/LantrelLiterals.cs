// The texts the player-services facade shares with its native peer through the preference store:
// keys, command words, separators, the truth text and the result members. They are a wire
// format: the peer (src/plugins/LantrelPeer.cpp) uses the same ones.
namespace PlatformServices
{
    public static class LantrelLiterals
    {
        // One key per command: the command line under CommandKeyPrefix followed by its sequence
        // number; the last number used under LastCommandKey, which only the script writes. The
        // peer runs the commands in order and deletes each key, so a command appended while the
        // peer works is neither lost nor run twice.
        public const string CommandKeyPrefix = "lantrel.command.";
        public const string LastCommandKey = "lantrel.command.last";
        // A control character: no argument can hold it, since every text goes as a JSON string
        // whose writer escapes each control character.
        public const string ArgumentSeparator = "\u001f";

        public const string TextNoticeKey = "lantrel.result.notice";
        public const string SignalKey = "lantrel.result.signal";
        public const string TextListKey = "lantrel.result.list";
        public const string FirstCountsKey = "lantrel.result.counts1";
        public const string SecondCountsKey = "lantrel.result.counts2";
        public const string SecondTextNoticeKey = "lantrel.result.notice2";
        public const string PlayerKey = "lantrel.result.player";
        public const string FlagKey = "lantrel.result.flag";
        public const string FlagRequestKey = "lantrel.flag.request";
        public const string FlagStateKey = "lantrel.flag.state";
        public const string FlagRequestText = "query";
        public const string TruthText = "yes";

        public const string SuccessMember = "success";
        public const string ListMember = "list";
        public const string FirstCountsMember = "counts1";
        public const string SecondCountsMember = "counts2";
        public const string PayloadMember = "payload";
        public const string DataMember = "data";
        // The player data object's members 1 to 11.
        public static readonly string[] PlayerMembers = { "m1", "m2", "m3", "m4",  "m5", "m6",
                                                          "m7", "m8", "m9", "m10", "m11" };
        public const string TitleMember = "title";
        public const string NumberMember = "number";
        public const string KindMember = "kind";
        public const string EntriesMember = "entries";
        public static readonly string[] EntryMembers = { "textA", "textB", "textC", "textD", "number" };

        // W01 to W26: three characters each, so the peer finds where the first argument starts.
        // Made once: every request starts with its word.
        public static string Word(int number)
        {
            return number >= 1 && number <= 26 ? s_Words[number] : MakeWord(number);
        }

        static string MakeWord(int number)
        {
            return "W" + number.ToString("00", System.Globalization.CultureInfo.InvariantCulture);
        }

        static readonly string[] s_Words = MakeWords();

        static string[] MakeWords()
        {
            string[] words = new string[27];
            for (int i = 1; i <= 26; i++) words[i] = MakeWord(i);
            return words;
        }

        // The four kind texts of the requests that take a kind (1 to 4).
        public static readonly string[] KindTexts = { "kind-one", "kind-two", "kind-three", "kind-four" };

        public const string ObjectName = "LantrelManager";
        public const string CreatedLine = "LantrelManager: created its own object";
        public const string RequestPrefix = "LantrelManager request: ";
        public const string SignalLine = "LantrelManager: signal received";
        public const string ResultPrefix = "LantrelManager: result ";
        public const string FlagPrefix = "LantrelManager: flag ";
        public const string FailedPrefix = "LantrelManager: a result could not be read: ";
    }
}
