// The game data the save files hold, described for python3's encoder, set away from every
// default, and compared field by field.
using System.Collections;
using System.Collections.Generic;
using System.Linq;
using KorvaEngine;
using NUnit.Framework;
using PlatformServices;

namespace SaveFileTests
{
    public static class SaveState
    {
        // The encoder of the file tables, written from the format alone with python3's struct.
        public const string Encoder = @"
import json, struct, sys
s = json.loads(sys.stdin.read())
out = bytearray()
def i32(v): out.extend(struct.pack('<i', int(v)))
def i64(v): out.extend(struct.pack('<q', int(v)))
def f32(v): out.extend(struct.pack('<f', v))
def flag(v): out.append(1 if v else 0)
def text(t):
    b = t.encode('utf-8'); n = len(b)
    while True:
        c = n & 0x7f; n >>= 7
        if n: out.append(c | 0x80)
        else:
            out.append(c); break
    out.extend(b)
def ilist(l):
    i32(len(l))
    for v in l: i32(v)
def flist(l):
    i32(len(l))
    for v in l: flag(v)
def soldiers(l):
    for column, kind in enumerate(['i', 'b', 't', 'f', 'i', 'f', 'f', 'i', 'i']):
        i32(len(l))
        for soldier in l:
            v = soldier[column]
            {'i': i32, 'b': flag, 't': text, 'f': f32}[kind](v)
i32(41)
if s['kind'] == 'progress':
    i32(s['money']); i64(s['lifetime']); i32(s['kept'])
    i32(s['current']); i32(s['highest']); i32(s['step']); flag(s['link'])
    flist(s['setA'])
    flag(s['registered']); flag(s['own']); flag(s['friend']); text(s['code']); flag(s['pending'])
    for v in s['notices']: flag(v)
    i32(s['attempts']); ilist(s['best'])
    ilist(s['types']); ilist(s['counts'])
    i32(s['points']); i32(s['keptPoints'])
    i32(len(s['slots'])); i32(len(s['slots'][0]))
    for row in s['slots']:
        for v in row: flag(v)
    flist(s['setC']); flist(s['setE']); flist(s['setD'])
    ilist(s['gc']); flag(s['tutorial']); flist(s['story'])
else:
    soldiers(s['living']); soldiers(s['fallen']); i32(s['next'])
print(out.hex())
";

        static ArrayList List<T>(IEnumerable<T> values)
        {
            ArrayList list = new ArrayList();
            foreach (T value in values) list.Add(value is int ? (object)(double)(int)(object)value : value);
            return list;
        }

        // The current state as the encoder's input.
        public static string ProgressDescription()
        {
            PlayerPurchasedStuff.Init();
            Hashtable s = new Hashtable();
            s["kind"] = "progress";
            s["money"] = (double)PlayerMoney.Money;
            s["lifetime"] = (double)PlayerMoney.LifetimeMoney;
            s["kept"] = (double)PlayerMoney.KeptMoney;
            s["current"] = (double)SceneNavigator.CurrentLevel;
            s["highest"] = (double)SceneNavigator.HighestLevel;
            s["step"] = (double)SceneNavigator.CampaignStep;
            s["link"] = SceneNavigator.ExternalLinkOpened;
            s["setA"] = List(CollectedSetA.GetFlags());
            s["registered"] = SessionOptions.RewardRegistered;
            s["own"] = SessionOptions.OwnCodeBonusReceived;
            s["friend"] = SessionOptions.FriendCodeRedeemed;
            s["code"] = SessionOptions.RewardCode;
            s["pending"] = SessionOptions.PendingRewardBonus;
            s["notices"] = List(new[] { NoticeFlags.IntroShown, NoticeFlags.Type20Shown, NoticeFlags.Type1Shown,
                                        NoticeFlags.Type2Shown, NoticeFlags.Type3Shown, NoticeFlags.Type4Shown });
            s["attempts"] = (double)SceneNavigator.AttemptCount;
            s["best"] = List(SceneNavigator.BestMission);
            s["types"] = List(PlayerPurchasedStuff.RegisteredTypes.Select(t => (int)t));
            s["counts"] = List(PlayerPurchasedStuff.RegisteredTypes.Select(t => PlayerPurchasedStuff.Counts[t]));
            s["points"] = (double)CampaignProgress.Points;
            s["keptPoints"] = (double)CampaignProgress.KeptPoints;
            ArrayList slots = new ArrayList();
            for (int r = 0; r < CampaignProgress.Collected.GetLength(0); r++)
                slots.Add(List(Enumerable.Range(0, CampaignProgress.Collected.GetLength(1))
                                   .Select(c => CampaignProgress.Collected[r, c])));
            s["slots"] = slots;
            s["setC"] = List(CollectedSetC.GetFlags());
            s["setE"] = List(CollectedSetE.GetFlags());
            s["setD"] = List(CollectedSetD.GetFlags());
            s["gc"] = List(GameCenterController.GetCounters());
            s["tutorial"] = SceneNavigator.TutorialCompleted;
            s["story"] = List(SceneNavigator.StorySeen);
            return JsonTextParser.Encode(s);
        }

        static ArrayList Soldiers(List<SoldierStorage.SoldierData> soldiers)
        {
            ArrayList list = new ArrayList();
            foreach (SoldierStorage.SoldierData d in soldiers)
                list.Add(new ArrayList { (double)d.id, d.dead, d.name, (double)d.experience, (double)d.burstSize,
                                         (double)d.shotInterval, (double)d.health, (double)d.kills, (double)d.look });
            return list;
        }

        public static string RosterDescription()
        {
            Hashtable s = new Hashtable();
            s["kind"] = "roster";
            s["living"] = Soldiers(SoldierStorage.Reserve);
            s["fallen"] = Soldiers(SoldierStorage.Fallen);
            s["next"] = (double)GameSettings.NextLook;
            return JsonTextParser.Encode(s);
        }

        public static string Hex(byte[] bytes)
        {
            return string.Concat(bytes.Select(b => b.ToString("x2")).ToArray());
        }

        public static SoldierStorage.SoldierData Soldier(int id, string name, bool dead)
        {
            SoldierStorage.SoldierData soldier = new SoldierStorage.SoldierData();
            soldier.id = id;
            soldier.name = name;
            soldier.dead = dead;
            soldier.experience = 12.5f + id;
            soldier.burstSize = 3 + id;
            soldier.shotInterval = 0.25f;
            soldier.health = 100.5f;
            soldier.kills = 7 * id;
            soldier.look = 2;
            return soldier;
        }

        // Every saved field away from its new-game value.
        public static void SetAwayFromDefaults()
        {
            PlayerPurchasedStuff.Init();
            PlayerMoney.Money = 123456;
            PlayerMoney.LifetimeMoney = 9876543210L;
            PlayerMoney.KeptMoney = 777;
            SceneNavigator.CurrentLevel = 12;
            SceneNavigator.HighestLevel = 14;
            SceneNavigator.CampaignStep = 13;
            SceneNavigator.ExternalLinkOpened = true;
            CollectedSetA.Mark(0);
            CollectedSetA.Mark(51);
            SessionOptions.RewardRegistered = true;
            SessionOptions.OwnCodeBonusReceived = true;
            SessionOptions.FriendCodeRedeemed = true;
            SessionOptions.RewardCode = "k\u00f6rva-" + new string('x', 200);
            SessionOptions.PendingRewardBonus = true;
            NoticeFlags.IntroShown = NoticeFlags.Type20Shown = NoticeFlags.Type1Shown = true;
            NoticeFlags.Type2Shown = NoticeFlags.Type3Shown = NoticeFlags.Type4Shown = true;
            SceneNavigator.AttemptCount = 5;
            for (int i = 0; i < SceneNavigator.BestMission.Length; i++) SceneNavigator.BestMission[i] = i % 4;
            PlayerPurchasedStuff.Counts[PlayerPurchasedStuff.ItemType.BaseItem] = 4;
            PlayerPurchasedStuff.Counts[PlayerPurchasedStuff.ItemType.RewardDoubler] = 1;
            CampaignProgress.Points = 4321;
            CampaignProgress.KeptPoints = 99;
            CampaignProgress.Collected[2, 1] = true;
            CampaignProgress.Collected[29, 2] = true;
            CollectedSetC.Mark(511);
            CollectedSetE.Mark(7);
            CollectedSetD.Mark(300);
            int[] counters = new int[51];
            for (int i = 0; i < 11; i++) counters[i] = 3 + i;
            counters[11] = 2;
            counters[30] = 1;
            GameCenterController.SetCounters(counters);
            SceneNavigator.TutorialCompleted = true;
            SceneNavigator.StorySeen[1] = true;
            SoldierStorage.Reserve.Clear();
            SoldierStorage.Fallen.Clear();
            SoldierStorage.Reserve.Add(Soldier(1, "Ann", false));
            SoldierStorage.Reserve.Add(Soldier(2, "Bj\u00f6rn", false));
            SoldierStorage.Fallen.Add(Soldier(3, "Cy", true));
            GameSettings.NextLook = 17;
        }

        // The encoder's input is a full description of the saved state: equal descriptions are
        // equal states, field by field.
        public static void AssertSameState(string expected, string actual)
        {
            Hashtable want = JsonTextParser.DecodeDictionary(expected), got = JsonTextParser.DecodeDictionary(actual);
            Assert.AreEqual(want.Count, got.Count);
            foreach (DictionaryEntry field in want)
                Assert.AreEqual(JsonTextParser.Encode(field.Value), JsonTextParser.Encode(got[field.Key]),
                                "field " + field.Key);
        }
    }
}
