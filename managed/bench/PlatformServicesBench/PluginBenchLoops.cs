// Loops the plug-in bridge benchmark times: decoding and encoding generated documents of about
// 1 KB, 100 KB and 1 MB with both codecs, Mono's System.Json reading the same texts, a
// StringBuilder appending the same characters, a plain walker writing the same text from the same
// documents, and answers delivered to a manager among 100 or
// 10,000 scene objects against GameObject.Find of its name and against its find and send written
// out.
using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Text;
using KorvaEngine;
using KorvaTestHost;
using PlatformServices;

public class BenchManager : PluginManager
{
    public static int answers;
    public static string lastText;

    public void OnAnswer(string text)
    {
        ++answers;
        lastText = text;
    }
}

public static class PluginBenchLoops
{
    static readonly int[] kSizes = { 1 << 10, 100 << 10, 1 << 20 };
    static string[] s_Texts;
    static object[] s_Decoded;
    static readonly List<GameObject> s_Objects = new List<GameObject>();
    static Func<long> s_Allocated;

    static long Allocated()
    {
        if (s_Allocated == null)
            s_Allocated = (Func<long>)Delegate.CreateDelegate(typeof(Func<long>),
                typeof(GC).GetMethod("GetAllocatedBytesForCurrentThread"));
        return s_Allocated();
    }

    // A status timeline: entries with a name, numbers, flags, a list and an escaped text.
    static string MakeDocument(int bytes, System.Random random)
    {
        ArrayList entries = new ArrayList();
        int length = 0;
        while (length < bytes)
        {
            Hashtable entry = new Hashtable();
            entry["alias"] = "Player " + random.Next(100000) + (random.Next(4) == 0 ? " \u00e9\u00e8" : "");
            entry["score"] = (double)random.Next(1000000);
            entry["rank"] = random.NextDouble() * 100;
            entry["isFriend"] = random.Next(2) == 0;
            entry["message"] = "Level " + random.Next(40) + " cleared\nwith \"style\"";
            entry["tags"] = new ArrayList { "a", "bb", (double)random.Next(10) };
            entries.Add(entry);
            length += 170;
        }
        Hashtable document = new Hashtable();
        document["timeline"] = entries;
        return JsonTextParser.Encode(document);
    }

    // Writes the three documents to folder (for the python reference) and keeps them; returns
    // the size of document index.
    public static long Setup(string folder)
    {
        System.Random random = new System.Random(5);
        s_Texts = new string[kSizes.Length];
        s_Decoded = new object[kSizes.Length];
        for (int i = 0; i < kSizes.Length; ++i)
        {
            s_Texts[i] = MakeDocument(kSizes[i], random);
            s_Decoded[i] = JsonTextParser.Decode(s_Texts[i]);
            File.WriteAllText(Path.Combine(folder, "document" + i + ".json"), s_Texts[i], new UTF8Encoding(false));
            // The walker is a reference only while it writes what ours writes.
            if (PlainWalker.Encode(s_Decoded[i]) != JsonTextParser.Encode(s_Decoded[i]))
                throw new Exception("the plain walker's text differs from ours for document " + i);
        }
        return s_Texts.Length;
    }

    public static long TextLength(int index) { return s_Texts[index].Length; }

    // Each returns the bytes it allocated.
    public static long DecodeOurs(int index)
    {
        long before = Allocated();
        if (JsonTextParser.Decode(s_Texts[index]) == null) throw new Exception("decode failed");
        return Allocated() - before;
    }

    public static long DecodeCodec(int index)
    {
        long before = Allocated();
        bool success;
        JsonValueCodec.Decode(s_Texts[index], out success);
        if (!success) throw new Exception("decode failed");
        return Allocated() - before;
    }

    public static long DecodeSystemJson(int index)
    {
        long before = Allocated();
        System.Json.JsonValue.Parse(s_Texts[index]);
        return Allocated() - before;
    }

    public static long EncodeOurs(int index)
    {
        long before = Allocated();
        if (JsonTextParser.Encode(s_Decoded[index]) == null) throw new Exception("encode failed");
        return Allocated() - before;
    }

    public static long EncodeCodec(int index)
    {
        long before = Allocated();
        if (JsonValueCodec.Encode(s_Decoded[index]) == null) throw new Exception("encode failed");
        return Allocated() - before;
    }

    // The same characters appended one by one to a builder of the same initial capacity.
    public static long EncodeStringBuilder(int index)
    {
        long before = Allocated();
        string text = s_Texts[index];
        StringBuilder builder = new StringBuilder(2000);
        for (int i = 0; i < text.Length; ++i) builder.Append(text[i]);
        builder.ToString();
        return Allocated() - before;
    }

    // The same documents written by a plain walker into the same text.
    public static long EncodePlainWalker(int index)
    {
        long before = Allocated();
        if (PlainWalker.Encode(s_Decoded[index]) == null) throw new Exception("encode failed");
        return Allocated() - before;
    }

    // A scene of count objects with the manager among them.
    public static long SetupScene(int count)
    {
        foreach (GameObject o in s_Objects) KorvaEngine.Object.DestroyImmediate(o);
        s_Objects.Clear();
        for (int i = 0; i < count; ++i) s_Objects.Add(new GameObject("Object " + i));
        GameObject host = new GameObject("Bench Host");
        host.AddComponent<BenchManager>();
        s_Objects.Add(host);
        EngineHost.StepFrames(1);
        return s_Objects.Count;
    }

    public static long StepFrame(int unused)
    {
        int before = BenchManager.answers;
        EngineHost.StepFrames(1);
        return BenchManager.answers - before;
    }

    public static long AnswersHeard(int unused)
    {
        return BenchManager.answers;
    }

    public static long FindLoop(int count)
    {
        long found = 0;
        for (int i = 0; i < count; ++i)
            if (GameObject.Find("BenchManager") != null) ++found;
        return found;
    }

    static readonly char[] s_Payload = "payload".ToCharArray();

    // The same work as a delivered answer written out from script: the manager found by its name
    // and the answer, a fresh string as the delivery makes one, sent to its scripts by name. Its
    // result is the answers heard.
    public static long FindAndSendLoop(int count)
    {
        int before = BenchManager.answers;
        for (int i = 0; i < count; ++i)
            GameObject.Find("BenchManager").SendMessage("OnAnswer", new string(s_Payload),
                                                         MessageReceiverOption.RequireReceiver);
        return BenchManager.answers - before;
    }

    // The last answer heard (then forgotten): 1 when it was the payload, 0 when none came.
    public static long TakeLastAnswer(int unused)
    {
        string text = BenchManager.lastText;
        BenchManager.lastText = null;
        if (text == null) return 0;
        return text == "payload" ? 1 : 2;
    }
}

// The entity root's costs: shuffle bag draws against Random.Range alone, materials and frame time
// of entities whose death effect has run out without the entity being destroyed.
public static class EntityBenchLoops
{
    static ShuffleBag s_Bag;
    static readonly List<GameObject> s_Entities = new List<GameObject>();
    static Func<long> s_Allocated;

    static long Allocated()
    {
        if (s_Allocated == null)
            s_Allocated = (Func<long>)Delegate.CreateDelegate(typeof(Func<long>),
                typeof(GC).GetMethod("GetAllocatedBytesForCurrentThread"));
        return s_Allocated();
    }

    // draws from a 60-entry bag; returns the bytes allocated by the draws.
    public static long ShuffleNext(int draws)
    {
        if (s_Bag == null)
        {
            s_Bag = new ShuffleBag();
            s_Bag.Add(1, 20);
            s_Bag.Add(2, 40);
        }
        long before = Allocated();
        int sum = 0;
        for (int i = 0; i < draws; ++i) sum += s_Bag.Next();
        return Allocated() - before + (sum == 0 ? 1 : 0);
    }

    public static long RandomRange(int draws)
    {
        long sum = 0;
        for (int i = 0; i < draws; ++i) sum += KorvaEngine.Random.Range(0, 60);
        return sum;
    }

    // count entities of four parts each; with dying set, each plays its death effect and the
    // frames run until every blink has ended, the entities left in the scene. Returns the
    // materials alive afterwards.
    public static long SetupEntities(int count, bool dying)
    {
        foreach (GameObject o in s_Entities) KorvaEngine.Object.DestroyImmediate(o);
        s_Entities.Clear();
        for (int i = 0; i < count; ++i)
        {
            GameObject body = GameObject.CreatePrimitive(PrimitiveShape.Cube);
            KorvaEngine.Object.DestroyImmediate(body.collider);
            for (int p = 0; p < 3; ++p)
            {
                GameObject part = GameObject.CreatePrimitive(PrimitiveShape.Cube);
                KorvaEngine.Object.DestroyImmediate(part.collider);
                part.transform.parent = body.transform;
            }
            body.AddComponent<HitFlashBehaviour>();
            s_Entities.Add(body);
        }
        EngineHost.StepFrames(1);
        if (dying)
        {
            foreach (GameObject o in s_Entities) o.GetComponent<HitFlashBehaviour>().PlayDeathEffect(0.2f, "", false);
            EngineHost.StepFrames(30 * 4);
        }
        return Resources.FindObjectsOfTypeAll(typeof(Material)).Length;
    }

    public static long SetupEntitiesDying(int count) { return SetupEntities(count, true); }
    public static long SetupEntitiesIdle(int count) { return SetupEntities(count, false); }

    public static long Frame(int unused)
    {
        EngineHost.StepFrames(1);
        return 0;
    }
}

// The Game Center answers and counters: a 100-score retrieveScoresDidLoad decoded and built into
// records inside the manager's callback against the JSON decode alone and System.Json with plain
// code building the same records, and CountEnemyKill below and past its limit against an empty
// static call.
public static class GameCenterBenchLoops
{
    static string s_Scores;
    static GameCenterManager s_Manager;
    static int s_Delivered;
    static Func<long> s_Allocated;

    static long Allocated()
    {
        if (s_Allocated == null)
            s_Allocated = (Func<long>)Delegate.CreateDelegate(typeof(Func<long>),
                typeof(GC).GetMethod("GetAllocatedBytesForCurrentThread"));
        return s_Allocated();
    }

    // count scores as the service writes them (with players loaded), saved for python3 as
    // folder/scores.json; returns the text's length.
    public static long SetupScores(string folder, int count)
    {
        StringBuilder text = new StringBuilder("[");
        for (int i = 0; i < count; ++i)
        {
            if (i > 0) text.Append(',');
            text.Append("{\"category\":\"korva.board.survival\",\"date\":1357000000.25,\"formattedValue\":\"")
                .Append((1000000 - i * 37).ToString("N0", System.Globalization.CultureInfo.InvariantCulture))
                .Append("\",\"playerId\":\"G:").Append(100000 + i).Append("\",\"rank\":").Append(i + 1)
                .Append(",\"value\":").Append(1000000 - i * 37).Append(",\"maxRange\":5000,\"alias\":\"Player ")
                .Append(i).Append("\",\"isFriend\":").Append(i % 3 == 0 ? "true" : "false").Append('}');
        }
        s_Scores = text.Append(']').ToString();
        File.WriteAllText(Path.Combine(folder, "scores.json"), s_Scores, new UTF8Encoding(false));
        CheckPlainScores();
        if (s_Manager == null)
        {
            GameObject host = new GameObject("Bench Service");
            s_Manager = host.AddComponent<GameCenterManager>();
            GameCenterManager.retrieveScoresDidLoadEvent += list => s_Delivered += list.Count;
        }
        return s_Scores.Length;
    }

    public static long DeliverScores(int unused)
    {
        long before = Allocated();
        s_Manager.retrieveScoresDidLoad(s_Scores);
        return Allocated() - before;
    }

    // The same answer read by Mono's System.Json and built by plain code into records of the same
    // members, handed to a listener: ours' work without the bindings' reader and member helpers.
    sealed class PlainScore
    {
        public string category, formattedValue, playerId, alias;
        public long value;
        public bool isFriend;
        public int rank, maxRange;
        public DateTime date;
    }

    static readonly DateTime s_Epoch = new DateTime(1970, 1, 1, 0, 0, 0, DateTimeKind.Utc);
    static Action<List<PlainScore>> s_PlainListener = list => s_Delivered += list.Count;

    static List<PlainScore> PlainScores(string text)
    {
        System.Json.JsonArray array = (System.Json.JsonArray)System.Json.JsonValue.Parse(text);
        List<PlainScore> list = new List<PlainScore>(array.Count);
        foreach (System.Json.JsonValue element in array)
        {
            System.Json.JsonObject json = (System.Json.JsonObject)element;
            PlainScore score = new PlainScore();
            score.category = (string)json["category"];
            score.formattedValue = (string)json["formattedValue"];
            score.value = (long)json["value"];
            score.playerId = (string)json["playerId"];
            score.alias = json.ContainsKey("alias") ? (string)json["alias"] : GameCenterScore.UnknownAlias;
            score.isFriend = (bool)json["isFriend"];
            score.rank = (int)json["rank"];
            score.maxRange = (int)json["maxRange"];
            score.date = s_Epoch.AddTicks((long)Math.Round((double)json["date"] * TimeSpan.TicksPerSecond));
            list.Add(score);
        }
        return list;
    }

    // The plain records are a reference only while they are ours.
    static void CheckPlainScores()
    {
        List<GameCenterScore> ours = GameCenterScore.ListFromJson(s_Scores);
        List<PlainScore> plain = PlainScores(s_Scores);
        if (ours.Count != plain.Count)
            throw new Exception("the plain records are " + plain.Count + ", ours " + ours.Count);
        for (int i = 0; i < ours.Count; ++i)
        {
            GameCenterScore a = ours[i];
            PlainScore b = plain[i];
            if (a.category != b.category || a.formattedValue != b.formattedValue || a.value != b.value ||
                a.playerId != b.playerId || a.alias != b.alias || a.isFriend != b.isFriend || a.rank != b.rank ||
                a.maxRange != b.maxRange || a.date != b.date)
                throw new Exception("the plain record " + i + " differs from ours");
        }
    }

    public static long DeliverPlainScores(int unused)
    {
        long before = Allocated();
        s_PlainListener(PlainScores(s_Scores));
        return Allocated() - before;
    }

    public static long DecodeScores(int unused)
    {
        long before = Allocated();
        if (JsonTextParser.DecodeList(s_Scores) == null) throw new Exception("decode failed");
        return Allocated() - before;
    }

    // calls of CountEnemyKill with its counter kept below the limit; returns the bytes allocated.
    public static long CountBelowLimit(int calls)
    {
        GameCenterController.counters[5] = 0;
        GameCenterController.achievementStates[10] = GameCenterController.AchievementState.Locked;
        long before = Allocated();
        for (int i = 0; i < calls; ++i)
        {
            if (GameCenterController.counters[5] >= 99) GameCenterController.counters[5] = 0;
            GameCenterController.CountEnemyKill();
        }
        return Allocated() - before;
    }

    // Past the limit every call also asks whether the achievement is earned (it is).
    public static long CountPastLimit(int calls)
    {
        GameCenterController.GetAchievementId(0);  // the identifiers exist
        GameCenterController.counters[5] = 1000;
        GameCenterController.achievementStates[10] = GameCenterController.AchievementState.Confirmed;
        long before = Allocated();
        for (int i = 0; i < calls; ++i) GameCenterController.CountEnemyKill();
        return Allocated() - before;
    }

    [System.Runtime.CompilerServices.MethodImpl(System.Runtime.CompilerServices.MethodImplOptions.NoInlining)]
    static void Empty() { }

    public static long EmptyCalls(int calls)
    {
        for (int i = 0; i < calls; ++i) Empty();
        return 0;
    }
}

// The save files and the cloud key-value store: Save + SaveRoster (whole files written beside
// themselves, flushed to the disk and renamed over the old ones) against File.WriteAllBytes of
// the same bytes and one flush to the disk; Load + LoadRoster of a 100-soldier roster; and
// CloudKeyValueStore.GetInt on the local path against PlayerPrefs.GetInt.
public static class SaveBenchLoops
{
    static byte[] s_Progress, s_Roster;

    public static long SetupSaves(int soldiers)
    {
        SoldierStorage.Reserve.Clear();
        for (int i = 0; i < soldiers; i++)
        {
            SoldierStorage.SoldierData soldier = new SoldierStorage.SoldierData();
            soldier.id = i;
            soldier.name = "Soldier " + i;
            soldier.experience = i;
            SoldierStorage.Reserve.Add(soldier);
        }
        CloudSaveManager.Save();
        CloudSaveManager.SaveRoster();
        s_Progress = CloudSaveManager.EncodeProgress();
        s_Roster = CloudSaveManager.EncodeRoster();
        PlayerPrefs.SetInt("bench.int", 5);
        return s_Progress.Length + s_Roster.Length;
    }

    public static long SaveBoth(int unused)
    {
        CloudSaveManager.Save();
        CloudSaveManager.SaveRoster();
        return 0;
    }

    public static long WriteAllBytesBoth(int unused)
    {
        string folder = Application.persistentDataPath;
        foreach (byte[] bytes in new[] { s_Progress, s_Roster })
        {
            string path = Path.Combine(folder, bytes == s_Progress ? "bench.progress" : "bench.roster");
            File.WriteAllBytes(path, bytes);
            using (FileStream stream = new FileStream(path, FileMode.Open, FileAccess.ReadWrite)) stream.Flush(true);
        }
        return 0;
    }

    public static long LoadBoth(int unused)
    {
        if (!CloudSaveManager.Load() || !CloudSaveManager.LoadRoster()) throw new Exception("the saves did not load");
        return 0;
    }

    public static long GetIntStore(int reads)
    {
        long sum = 0;
        for (int i = 0; i < reads; i++) sum += CloudKeyValueStore.GetInt("bench.int");
        return sum;
    }

    public static long GetIntPrefs(int reads)
    {
        long sum = 0;
        for (int i = 0; i < reads; i++) sum += PlayerPrefs.GetInt("bench.int");
        return sum;
    }
}

// The social manager's answers (a 200-status timeline delivered to one subscriber; a 1 MB answer
// nobody listens to, against an empty method call), analytics events of four pairs through the
// binding and the stand-in's journal against joining the same entries, and frames with 50
// pending posts against 50 behaviours with an empty Update.
public class EmptyUpdate : MonoBehaviour
{
    void Update()
    {
    }
}

public static class SocialBenchLoops
{
    static SocialNetworkingManager s_Manager;
    static BenchManager s_Empty;
    static string s_Timeline, s_Megabyte;
    static int s_Statuses;
    static readonly Dictionary<string, string> s_Pairs = new Dictionary<string, string> {
        { "level", "Level07" }, { "result", "won" }, { "squad", "5" }, { "time", "312" } };
    static readonly List<GameObject> s_Objects = new List<GameObject>();

    public static long SetupSocial(int statuses)
    {
        GameObject host = new GameObject("Social Bench");
        s_Manager = host.AddComponent<SocialNetworkingManager>();
        s_Empty = host.AddComponent<BenchManager>();
        ArrayList timeline = new ArrayList();
        System.Random random = new System.Random(7);
        for (int i = 0; i < statuses; i++)
        {
            Hashtable status = new Hashtable();
            status["id"] = (double)(1000000000 + i);
            status["text"] = "Squad report " + i + ": " + new string('x', 100 + random.Next(40));
            status["created_at"] = "Wed Dec 16 10:00:" + (i % 60).ToString("00") + " +0000 2026";
            Hashtable user = new Hashtable();
            user["screen_name"] = "player_" + random.Next(100000);
            user["followers_count"] = (double)random.Next(5000);
            user["description"] = "Commander of squad " + random.Next(100) + " \u00e9";
            status["user"] = user;
            status["retweeted"] = random.Next(2) == 0;
            status["entities"] = new ArrayList { "tag" + i, (double)i };
            timeline.Add(status);
        }
        s_Timeline = JsonTextParser.Encode(timeline);
        StringBuilder big = new StringBuilder("{\"data\": [");
        while (big.Length < (1 << 20)) big.Append("{\"name\": \"friend\", \"id\": \"12345\"},");
        s_Megabyte = big.Append("{}]}").ToString();
        SocialNetworkingManager.twitterHomeTimelineDidFinishEvent += list => s_Statuses = list.Count;
        return s_Timeline.Length;
    }

    public static long DeliverTimeline(int unused)
    {
        s_Statuses = 0;
        s_Manager.twitterHomeTimelineDidFinish(s_Timeline);
        if (s_Statuses == 0) throw new Exception("the timeline did not arrive");
        return s_Statuses;
    }

    public static long DecodeTimelineSystemJson(int unused)
    {
        return System.Json.JsonValue.Parse(s_Timeline).Count;
    }

    public static long UnheardAnswers(int calls)
    {
        for (int i = 0; i < calls; i++) s_Manager.facebookDidReceiveFriends(s_Megabyte);
        return calls;
    }

    public static long EmptyCalls(int calls)
    {
        for (int i = 0; i < calls; i++) s_Empty.OnAnswer(s_Megabyte);
        return calls;
    }

    public static long LogEvents(int calls)
    {
        for (int i = 0; i < calls; i++) FlurryBinding.LogEventWithParameters("Level End", s_Pairs, false);
        return calls;
    }

    [System.Runtime.InteropServices.DllImport("__Internal")]
    static extern void _benchPlainLogEvent(string eventName, string parameters, bool isTimed);

    // The same four pairs made into the same text by plain code (the same pairs left out) and
    // handed over the same way to the benchmark's plain keeper of events.
    public static long PlainLogEvents(int calls)
    {
        for (int i = 0; i < calls; i++) _benchPlainLogEvent("Level End", PlainParameters(s_Pairs), false);
        return calls;
    }

    static string PlainParameters(Dictionary<string, string> pairs)
    {
        List<string> entries = new List<string>(pairs.Count);
        foreach (KeyValuePair<string, string> pair in pairs)
        {
            string value = pair.Value ?? "";
            if (NearSeparator(pair.Key) || NearSeparator(value))
                continue;
            entries.Add(pair.Key + "||" + value);
        }
        return string.Join("|||", entries);
    }

    static bool NearSeparator(string text)
    {
        return text.Length > 0 && (text[0] == '|' || text[text.Length - 1] == '|' || text.Contains("||"));
    }

    public static long JoinEntries(int calls)
    {
        long length = 0;
        string[] entries = new string[4];
        for (int i = 0; i < calls; i++)
        {
            int n = 0;
            foreach (KeyValuePair<string, string> pair in s_Pairs) entries[n++] = pair.Key + "||" + pair.Value;
            length += string.Join("|||", entries).Length;
        }
        return length;
    }

    public static long SetupPending(int count)
    {
        ClearPending(0);
        for (int i = 0; i < count; i++)
        {
            GameObject pending = new GameObject("Pending " + i);
            pending.AddComponent<PendingTwitterPost>().SetText("waiting " + i);
            s_Objects.Add(pending);
        }
        // Started, then waiting far beyond the run: every frame is the common, checking-free one.
        EngineHost.StepFrames(1);
        foreach (GameObject pending in s_Objects)
            pending.GetComponent<PendingTwitterPost>().nextCheckTime = float.MaxValue;
        return count;
    }

    public static long SetupEmptyUpdates(int count)
    {
        ClearPending(0);
        for (int i = 0; i < count; i++)
        {
            GameObject plain = new GameObject("Plain " + i);
            plain.AddComponent<EmptyUpdate>();
            s_Objects.Add(plain);
        }
        return count;
    }

    public static long ClearPending(int unused)
    {
        foreach (GameObject o in s_Objects) UnityObjectDestroy(o);
        s_Objects.Clear();
        return 0;
    }

    static void UnityObjectDestroy(GameObject o)
    {
        KorvaEngine.Object.DestroyImmediate(o);
    }

    public static long Frame(int unused)
    {
        EngineHost.StepFrames(1);
        return 0;
    }
}

// The player-services facade: a request queued (three texts escaped as JSON, a number, its
// numbered key and the counter; one that writes no log line) against one PlayerPrefs.SetString, and the poll's reads of
// an absent and a 10 KB key against a Dictionary look-up.
public static class LantrelBenchLoops
{
    static LantrelManager s_Manager;
    static readonly Dictionary<string, string> s_Table = new Dictionary<string, string>();

    public static long SetupLantrel(int unused)
    {
        EngineHost.SetReportedPlatform(RuntimePlatform.IPhonePlayer);
        s_Manager = LantrelManager.Instance;
        PlayerPrefs.SetString("bench.lantrel.large", new string('x', 10 << 10));
        PlayerPrefs.DeleteKey("bench.lantrel.absent");
        s_Table["bench.lantrel.large"] = new string('x', 10 << 10);
        return 0;
    }

    public static long QueueRequests(int count)
    {
        for (int i = 0; i < count; i++) s_Manager.Command12("player-name", "a text with \"quotes\"", 2.5, "c");
        return PlayerPrefs.GetInt(LantrelLiterals.LastCommandKey, 0);
    }

    public static long SetStringOnly(int count)
    {
        for (int i = 0; i < count; i++) PlayerPrefs.SetString("bench.lantrel.plain", "W05\"player-name\"");
        return count;
    }

    public static long GetAbsent(int count)
    {
        long length = 0;
        for (int i = 0; i < count; i++) length += PlayerPrefs.GetString("bench.lantrel.absent", "").Length;
        return length;
    }

    public static long GetLarge(int count)
    {
        long length = 0;
        for (int i = 0; i < count; i++) length += PlayerPrefs.GetString("bench.lantrel.large", "").Length;
        return length;
    }

    public static long DictionaryLookup(int count)
    {
        long length = 0;
        string value;
        for (int i = 0; i < count; i++)
            if (s_Table.TryGetValue("bench.lantrel.large", out value)) length += value.Length;
        return length;
    }
}

// A straightforward recursive writer for the values the benchmark's documents hold (tables, lists,
// strings, doubles, flags, null), in the bindings' text: ", " between members, ':' after a key,
// the same escapes and the 15-digit number text that reads back (else 17 digits).
static class PlainWalker
{
    public static string Encode(object value)
    {
        StringBuilder builder = new StringBuilder(2000);
        Write(value, builder);
        return builder.ToString();
    }

    static void Write(object value, StringBuilder builder)
    {
        if (value == null)
        {
            builder.Append("null");
            return;
        }
        string text = value as string;
        if (text != null)
        {
            WriteString(text, builder);
            return;
        }
        Hashtable table = value as Hashtable;
        if (table != null)
        {
            builder.Append('{');
            bool first = true;
            foreach (DictionaryEntry entry in table)
            {
                if (!first) builder.Append(", ");
                first = false;
                WriteString((string)entry.Key, builder);
                builder.Append(':');
                Write(entry.Value, builder);
            }
            builder.Append('}');
            return;
        }
        ArrayList list = value as ArrayList;
        if (list != null)
        {
            builder.Append('[');
            for (int i = 0; i < list.Count; ++i)
            {
                if (i > 0) builder.Append(", ");
                Write(list[i], builder);
            }
            builder.Append(']');
            return;
        }
        if (value is double)
        {
            double number = (double)value;
            string digits = number.ToString("G15", CultureInfo.InvariantCulture);
            double back;
            if (!double.TryParse(digits, NumberStyles.Float, CultureInfo.InvariantCulture, out back) || back != number)
                digits = number.ToString("G17", CultureInfo.InvariantCulture);
            builder.Append(digits);
            return;
        }
        if (value is bool)
        {
            builder.Append((bool)value ? "true" : "false");
            return;
        }
        throw new Exception("the plain walker cannot write a " + value.GetType());
    }

    static void WriteString(string text, StringBuilder builder)
    {
        builder.Append('"');
        for (int i = 0; i < text.Length; ++i)
        {
            char c = text[i];
            switch (c)
            {
                case '"': builder.Append("\\\""); break;
                case '\\': builder.Append("\\\\"); break;
                case '\b': builder.Append("\\b"); break;
                case '\f': builder.Append("\\f"); break;
                case '\n': builder.Append("\\n"); break;
                case '\r': builder.Append("\\r"); break;
                case '\t': builder.Append("\\t"); break;
                default:
                    if (c >= ' ' && c <= '~')
                        builder.Append(c);
                    else
                        builder.Append("\\u").Append(((int)c).ToString("x4"));
                    break;
            }
        }
        builder.Append('"');
    }
}
