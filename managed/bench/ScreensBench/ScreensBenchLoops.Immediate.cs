// Loops of the screens drawn with the engine's GUI on their generated scenes: the mission report
// with a squad of seven and the item shop, frame after frame (bytes and the longest frame with
// the collections run), each against the same number of controls with constant captions; and
// the roster list's fill against as many plain clones of its row.
using System;
using System.Diagnostics;
using KorvaEngine;
using KorvaTestHost;
using Object = KorvaEngine.Object;

// The reference of an immediate-mode screen: as many labels and buttons, every caption constant.
public class ConstantCaptionsScreen : MonoBehaviour
{
    public int labels;
    public int buttons;

    void OnGUI()
    {
        for (int i = 0; i < labels; i++)
            GUI.Label(new Rect(0.2f * Screen.width, 0.02f * i * Screen.height, Screen.width, Screen.height),
                      "Constant caption of a row");
        for (int i = 0; i < buttons; i++)
            GUI.Button(
                new Rect(0.025f * Screen.width, 0.05f * i * Screen.height, 0.3f * Screen.width, 0.1f * Screen.height),
                "Constant");
    }
}

public static partial class ScreensBenchLoops
{
    static RosterListScreen rosterList;

    static void SeedSquad(int size)
    {
        Seed();
        SoldierStorage.SoldierData[] roster = new SoldierStorage.SoldierData[size];
        SoldierRank[] start = new SoldierRank[size];
        for (int i = 0; i < size; i++)
        {
            roster[i].id = 10 + i;
            roster[i].name = "Soldier " + i;
            roster[i].experience = SoldierStorage.MinExperienceOfRank(1 + i % 4);
            roster[i].kills = i;
            roster[i].dead = i == size - 1;
            start[i] = (SoldierRank)(i % 3 == 0 ? 0 : 1 + i % 4);
        }
        SoldierStorage.Roster = roster;
        LevelStats.StartRanks = start;
        for (int kind = 0; kind < 21; kind++) LevelStats.Add(10, Vector3.zero, 0, kind);
    }

    static void Open(string scene)
    {
        EngineHost.LoadLevel(scene);
        EngineHost.StepFrames(2);
    }

    // The report of a squad of seven (two promoted, four unchanged, one fallen).
    public static long OpenReport(int n)
    {
        SeedSquad(7);
        Open(GameLiterals.MissionReportSceneName);
        return 0;
    }

    // The same number of labels and buttons with constant captions on a plain screen.
    static void OpenReference(int labels, int buttons)
    {
        Open(GameLiterals.MenuSceneName);
        ConstantCaptionsScreen reference = new GameObject("Reference").AddComponent<ConstantCaptionsScreen>();
        reference.labels = labels;
        reference.buttons = buttons;
        EngineHost.StepFrames(1);
    }

    // The report's 15 + 1 + 2 counter and money lines, the outcome, three headers and seven
    // soldiers' lines as labels; seven insignia and the continue button as buttons.
    public static long OpenReportReference(int n)
    {
        OpenReference(29, 8);
        return 0;
    }

    public static long OpenShop(int n)
    {
        Seed();
        PlayerMoney.Money = 123456;
        CampaignProgress.Points = 12;
        Open(GameLiterals.ItemShopSceneName);
        return 0;
    }

    // The shop's fourteen entries and its two scene buttons.
    public static long OpenShopReference(int n)
    {
        OpenReference(0, 16);
        return 0;
    }

    // Bytes allocated by n frames of the open screen.
    public static long ScreenFrames(int n)
    {
        long before = Allocated();
        EngineHost.StepFrames(n);
        return Allocated() - before;
    }

    static int framesCollections;

    // The longest of n frames in microseconds (a collection pause shows in it); the collections
    // they ran through FrameCollections.
    public static long LongestFrame(int n)
    {
        long longest = 0;
        int collections = GC.CollectionCount(0);
        Stopwatch watch = new Stopwatch();
        for (int i = 0; i < n; i++)
        {
            watch.Reset();
            watch.Start();
            EngineHost.StepFrames(1);
            watch.Stop();
            longest = Math.Max(longest, watch.ElapsedTicks * 1000000L / Stopwatch.Frequency);
        }
        framesCollections = GC.CollectionCount(0) - collections;
        return longest;
    }

    public static long FrameCollections(int n)
    {
        return framesCollections;
    }

    public static long OpenRosterList(int n)
    {
        Seed();
        SoldierStorage.Reserve.Clear();
        for (int i = 0; i < n; i++)
        {
            SoldierStorage.SoldierData soldier = new SoldierStorage.SoldierData();
            soldier.id = i;
            soldier.name = "Soldier " + i;
            soldier.kills = i % 50;
            soldier.dead = i % 7 == 0;
            SoldierStorage.Reserve.Add(soldier);
        }
        Open(GameLiterals.RosterAndShareSceneName);
        rosterList = Object.FindObjectOfType(typeof(RosterListScreen)) as RosterListScreen;
        rosterList.List.ClearList(true);
        return 0;
    }

    // One fill of the whole list from the roster in microseconds; the list is emptied again
    // after, outside the time.
    public static long RosterFill(int n)
    {
        Stopwatch watch = Stopwatch.StartNew();
        rosterList.Fill();
        watch.Stop();
        rosterList.List.ClearList(true);
        EngineHost.StepFrames(1);
        return watch.ElapsedTicks * 1000000L / Stopwatch.Frequency;
    }

    // As many plain clones of the row as the fill makes, in microseconds; destroyed again after.
    public static long PlainRowClones(int n)
    {
        int count = SoldierStorage.GetSortedRoster(RosterListScreen.MaxRecords).Length;
        GameObject[] rows = new GameObject[count];
        Stopwatch watch = Stopwatch.StartNew();
        for (int i = 0; i < count; i++) rows[i] = (GameObject)Object.Instantiate(rosterList.RowPrefab);
        watch.Stop();
        for (int i = 0; i < count; i++) Object.Destroy(rows[i]);
        EngineHost.StepFrames(1);
        return watch.ElapsedTicks * 1000000L / Stopwatch.Frequency;
    }
}
