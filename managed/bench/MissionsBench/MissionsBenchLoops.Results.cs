// Loops of the results screen: the squad's line-up (five soldiers with their badges and two
// specialists) built again on the loaded Results scene, against as many plain copies of a cube,
// once cold (its skins and insignia not loaded yet) and then warm; and frames of the reward
// count-up against frames after it finished, in allocated bytes, collections and the longest
// frame.
using System;
using System.Diagnostics;
using System.Reflection;
using KorvaEngine;
using KorvaTestHost;
using ItemType = PlayerPurchasedStuff.ItemType;
using Object = KorvaEngine.Object;

public static partial class MissionsBenchLoops
{
    static ResultsScreen results;
    static Action showSquad;

    static SoldierStorage.SoldierData[] ResultsRoster(int firstLook, float experienceStep)
    {
        SoldierStorage.SoldierData[] roster = new SoldierStorage.SoldierData[5];
        for (int i = 0; i < roster.Length; i++)
        {
            roster[i].id = i + 1;
            roster[i].name = "Soldier " + (i + 1);
            roster[i].experience = experienceStep * i;
            roster[i].look = firstLook + i;
            SoldierStorage.ApplyRankValues(ref roster[i]);
        }
        return roster;
    }

    // The first line-up of the process, in microseconds: the scene starts without a squad, then
    // a squad whose skins and insignia nothing has loaded yet lines up.
    public static long ColdLineUp(int n)
    {
        SetUpResults(-1);
        SoldierStorage.Roster = ResultsRoster(25, 6000);
        LevelStats.RecordStartRanks();
        // The screen lines up the squad it copied at its start.
        typeof(ResultsScreen)
            .GetField("squadRoster", BindingFlags.Instance | BindingFlags.NonPublic)
            .SetValue(results, SoldierStorage.Roster);
        results.startRanks = LevelStats.StartRanks;
        long figures = results.figuresPlaced;
        Stopwatch watch = Stopwatch.StartNew();
        results.squadDelay = 1.15f;
        showSquad();
        long micros = watch.ElapsedTicks * 1000000L / Stopwatch.Frequency;
        if (results.figuresPlaced - figures < 5)
            throw new InvalidOperationException("the cold line-up placed no squad");
        LineUpCleanup(0);
        return micros;
    }

    // The Results scene after a won first mission 3 of level 5, with five soldiers and two
    // specialists of one type back (none with n = -1).
    public static long SetUpResults(int n)
    {
        if (results != null && results) return 0;
        PlayerPurchasedStuff.Init();
        PlayerPurchasedStuff.ClearMissionItems();
        PlayerPurchasedStuff.Counts[ItemType.SpecialUnitA] = 2;
        SceneNavigator.CurrentLevel = 5;
        SceneNavigator.ClearBestMissions();
        LevelStats.Reset();
        LevelStats.BonusAwarded = true;
        LevelStats.SelectedMission = 3;
        SoldierStorage.Roster = n < 0 ? null : ResultsRoster(1, 2500);
        LevelStats.RecordStartRanks();
        EngineHost.LoadLevel(GameLiterals.ResultsSceneName);
        EngineHost.StepFrames(1);
        if (n < 0) SoldierStorage.Roster = ResultsRoster(1, 2500);
        results = GameObject.Find("Results Screen").GetComponent<ResultsScreen>();
        MethodInfo method =
            typeof(ResultsScreen).GetMethod("ShowSquad", BindingFlags.Instance | BindingFlags.NonPublic);
        showSquad = (Action)Delegate.CreateDelegate(typeof(Action), results, method);
        if (cubeTemplate == null)
        {
            cubeTemplate = new GameObject("Cube Template");
            cubeTemplate.AddComponent<MeshFilter>();
            cubeTemplate.AddComponent<MeshRenderer>();
        }
        return 0;
    }

    public static long LineUpOnce(int n)
    {
        long before = Allocated();
        results.squadDelay = 1.15f;
        showSquad();
        return Allocated() - before;
    }

    // Twelve copies: the seven figures' and the five badges' worth.
    public static long PlainLineUpCopies(int n)
    {
        long before = Allocated();
        for (int i = 0; i < 12; i++)
        {
            GameObject copy =
                (GameObject)Object.Instantiate(cubeTemplate, new Vector3(30 * i, -76, -160), Quaternion.identity);
            copy.name = "Bench Copy";
        }
        return Allocated() - before;
    }

    public static long LineUpCleanup(int n)
    {
        results.StopAllCoroutines();
        foreach (Object o in Object.FindObjectsOfType(typeof(GameObject)))
        {
            GameObject go = (GameObject)o;
            if (go.name.EndsWith("(Clone)") || go.name == "Bench Copy") Object.Destroy(go);
        }
        EngineHost.StepFrames(1);
        return 0;
    }

    // n frames while the reward counts (the count restarted before each frame), in bytes.
    public static long CountingFrames(int n)
    {
        long before = Allocated();
        for (int i = 0; i < n; i++)
        {
            results.countingIcon[0] = true;
            results.countTarget = results.iconRewardTotal;
            results.countedAmount = 0;
            results.countTimer = 0;
            EngineHost.StepFrames(1);
        }
        return Allocated() - before;
    }

    // The longest of n counting frames in microseconds (a collection pause shows in it), with the
    // collections they ran through CountingCollections.
    static int collectionsCounted;

    public static long LongestCountingFrame(int n)
    {
        long longest = 0;
        int collections = GC.CollectionCount(0);
        Stopwatch watch = new Stopwatch();
        for (int i = 0; i < n; i++)
        {
            results.countingIcon[0] = true;
            results.countTarget = results.iconRewardTotal;
            results.countedAmount = 0;
            results.countTimer = 0;
            watch.Reset();
            watch.Start();
            EngineHost.StepFrames(1);
            watch.Stop();
            longest = Math.Max(longest, watch.ElapsedTicks * 1000000L / Stopwatch.Frequency);
        }
        collectionsCounted = GC.CollectionCount(0) - collections;
        return longest;
    }

    public static long CountingCollections(int n)
    {
        return collectionsCounted;
    }

    // n frames with the count finished.
    public static long CountedFrames(int n)
    {
        long before = Allocated();
        for (int i = 0; i < n; i++)
        {
            results.countedAmount = results.countTarget;
            EngineHost.StepFrames(1);
        }
        return Allocated() - before;
    }
}
