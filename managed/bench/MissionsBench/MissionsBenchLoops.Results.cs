// Loops of the results screen: the squad's line-up (five soldiers with their badges and two
// specialists) built again on the loaded Results scene, against the same line-up in plain code
// and as many plain copies of a cube, once cold (its skins and insignia not loaded yet) and then
// warm; and frames of the reward count-up against frames after it finished, in allocated bytes,
// collections and the longest frame.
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

    // The line-up's work in plain code on the same screen's prefabs: per soldier his figure in
    // its slot with its skin, his badge with his start rank's insignia and his name, and the
    // promotion's wait started; then each owned specialist's figure. Its line-ups hold no
    // promotion, so no fanfare is due.
    static readonly int[] PlainSpecialistRecords = { 0, 1, 2, 4, 5 };

    static System.Collections.IEnumerator PlainPromotionWait(float delay)
    {
        yield return new WaitForSeconds(delay);
    }

    static GameObject PlainSpecialistFigure(int k)
    {
        switch (k)
        {
            case 0: return results.specialistFigureType1Prefab;
            case 1: return results.specialistFigureType4Prefab;
            case 2: return results.specialistFigureType3Prefab;
            case 3: return results.specialistFigureType20Prefab;
            default: return results.specialistFigureType2Prefab;
        }
    }

    static SoldierStorage.SoldierData[] plainRoster;
    static int[] plainOwned;

    static string Exact(Vector3 v)
    {
        return v.x.ToString("R") + " " + v.y.ToString("R") + " " + v.z.ToString("R");
    }

    public static long PlainLineUp(int n)
    {
        long before = Allocated();
        SoldierStorage.SoldierData[] roster = plainRoster;
        int[] owned = plainOwned;
        int count = roster.Length;
        for (int k = 0; k < owned.Length; k++)
            count += owned[k];
        float delay = 1.15f + results.iconDelayTotal;
        int slot = 0;
        for (int i = 0; i < roster.Length; i++)
        {
            float x = SquadLineUp.SlotX(slot, count);
            GameObject figure =
                SquadLineUp.PlaceFigure(results.soldierFigurePrefab, x, ResultsScreen.LineUpZ, 1.2f, null);
            SquadDeployer.ApplySkin(figure.transform, roster[i].look);
            slot++;
            int rank = (int)results.startRanks[i];
            GameObject badge = SquadLineUp.PlaceBadge(results.rankBadgePrefab, x, ResultsScreen.LineUpZ, rank);
            results.StartCoroutine(PlainPromotionWait(delay));
            SpriteText label = badge.GetComponentInChildren<SpriteText>();
            if (label != null) label.SetText(roster[i].name);
        }
        for (int k = 0; k < owned.Length; k++)
        {
            if (owned[k] <= 0) continue;
            if (!SoldierStorage.SpecialAvailable[PlainSpecialistRecords[k]])
                throw new InvalidOperationException("a specialist of the line-up is marked fallen");
            SquadLineUp.PlaceFigure(PlainSpecialistFigure(k), SquadLineUp.SlotX(slot, count), ResultsScreen.LineUpZ,
                                    1.2f, null);
            slot++;
        }
        return Allocated() - before;
    }

    // The placed copies: names, places, turns, sizes, clip speeds, skins, insignia and labels.
    static string LineUpState()
    {
        var text = new System.Text.StringBuilder();
        foreach (Object o in Object.FindObjectsOfType(typeof(GameObject)))
        {
            GameObject go = (GameObject)o;
            if (!go.name.EndsWith("(Clone)") || go.transform.parent != null) continue;
            Transform t = go.transform;
            Quaternion q = t.rotation;
            text.Append(go.name).Append(' ').Append(Exact(t.position)).Append(' ').Append(Exact(t.localScale));
            text.Append(' ').Append(q.x.ToString("R")).Append(' ').Append(q.y.ToString("R")).Append(' ');
            text.Append(q.z.ToString("R")).Append(' ').Append(q.w.ToString("R"));
            if (go.animation != null)
                foreach (AnimationState state in go.animation)
                    text.Append(' ').Append(state.speed.ToString("R"));
            Transform body = t.Find(GameLiterals.BodyChildPath);
            if (body != null && body.renderer != null)
                foreach (Material material in body.renderer.materials)
                    text.Append(' ').Append(material.mainTexture != null ? material.mainTexture.name : "-");
            if (go.renderer != null && go.renderer.material != null)
            {
                Texture insignia = go.renderer.material.GetTexture(GameLiterals.MainTextureProperty);
                text.Append(' ').Append(insignia != null ? insignia.name : "-");
            }
            SpriteText label = go.GetComponentInChildren<SpriteText>();
            if (label != null) text.Append(" '").Append(label.Text).Append('\'');
            text.Append('\n');
        }
        return text.ToString();
    }

    // Before the plain line-ups are timed: ours and the plain code each line up the squad from
    // the same random seed, and must leave the same copies (in the same order of making), with
    // the same places, turns, sizes, clip speeds, skins, insignia and labels (it raises
    // otherwise).
    public static long CheckPlainLineUp(int n)
    {
        SetUpResults(0);
        if (results.startRanks == null || results.startRanks.Length < SoldierStorage.Roster.Length)
            throw new InvalidOperationException("the line-up has no start rank for each soldier");
        BindingFlags hidden = BindingFlags.Instance | BindingFlags.NonPublic;
        plainRoster =
            (SoldierStorage.SoldierData[])typeof(ResultsScreen).GetField("squadRoster", hidden).GetValue(results);
        plainOwned =
            (int[])((int[])typeof(ResultsScreen).GetField("specialistCounts", hidden).GetValue(results)).Clone();
        if (plainRoster == null || plainRoster.Length == 0 || SceneNavigator.ReplayMode)
            throw new InvalidOperationException("the line-up has no squad, or shows no names");
        for (int i = 0; i < plainRoster.Length; i++)
            if (plainRoster[i].dead ||
                (int)results.startRanks[i] != SoldierStorage.RankFromExperience(plainRoster[i].experience))
                throw new InvalidOperationException("a soldier of the line-up is dead or promoted");
        LineUpCleanup(0);
        KorvaEngine.Random.seed = 777;
        LineUpOnce(1);
        string ours = LineUpState();
        LineUpCleanup(0);
        KorvaEngine.Random.seed = 777;
        PlainLineUp(1);
        string plain = LineUpState();
        LineUpCleanup(0);
        if (ours != plain || ours.Length == 0)
            throw new InvalidOperationException("the plain line-up differs from ours:\n" + plain + "against\n" + ours);
        return 0;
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
