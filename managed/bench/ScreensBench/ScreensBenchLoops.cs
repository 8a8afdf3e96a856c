// Loops of the barracks on its generated scene: a line-up rebuild after a purchase (a squad of
// three with three badges) against as many plain Instantiate and Destroy calls of a cube, a power
// panel refresh against its calculator's four calls alone, and the frames and bytes until the
// briefing's two texts are seen. Each loop runs n times and returns the bytes it allocated.
using System;
using Object = KorvaEngine.Object;
using KorvaEngine;
using KorvaTestHost;

public static partial class ScreensBenchLoops
{
    static Func<long> allocated;
    static BarracksScreen screen;
    static SoldierPowerPanel panel;
    static GameObject cube;
    static float sink;

    static long Allocated()
    {
        if (allocated == null)
            allocated = (Func<long>)Delegate.CreateDelegate(typeof(Func<long>),
                                                            typeof(GC).GetMethod("GetAllocatedBytesForCurrentThread"));
        return allocated();
    }

    static void Seed()
    {
        PlayerPurchasedStuff.Init();
        ItemPriceList.Build();
        PointCostList.Build();
        LevelTable.Fill();
        NoticeFlags.IntroShown = true;
        SoldierStorage.Reserve.Clear();
        for (int i = 1; i <= 3; i++)
        {
            SoldierStorage.SoldierData soldier = new SoldierStorage.SoldierData();
            soldier.id = i;
            soldier.name = "Soldier " + i;
            soldier.experience = 1000 * i;
            soldier.look = i;
            SoldierStorage.ApplyRankValues(ref soldier);
            SoldierStorage.Reserve.Add(soldier);
        }
        SceneNavigator.CampaignStep = 3;
        SceneNavigator.HighestLevel = 3;
    }

    // Opens the barracks and returns the frames until both texts were seen.
    public static long OpenBarracks(int n)
    {
        Seed();
        EngineHost.LoadLevel(GameLiterals.BarracksSceneName);
        screen = null;
        long frames = 0;
        while (frames < 10)
        {
            EngineHost.StepFrames(1);
            frames++;
            if (screen == null) screen = Object.FindObjectOfType(typeof(BarracksScreen)) as BarracksScreen;
            if (screen != null && screen.TitleApplied && screen.DescriptionApplied) break;
        }
        panel = Object.FindObjectOfType(typeof(SoldierPowerPanel)) as SoldierPowerPanel;
        cube = GameObject.CreatePrimitive(PrimitiveShape.Cube);
        cube.SetActiveRecursively(false);
        return frames;
    }

    // Bytes allocated by n frames of the barracks once its texts are seen.
    public static long SteadyFrames(int n)
    {
        long before = Allocated();
        EngineHost.StepFrames(n);
        return Allocated() - before;
    }

    // The first rebuild of faces and insignia nothing has loaded yet, in microseconds: the squad
    // goes back to the reserve and comes back with new looks and higher ranks.
    public static long ColdRebuild(int n)
    {
        SoldierStorage.ProcessMissionOutcome();
        for (int i = 0; i < SoldierStorage.Reserve.Count; i++)
        {
            SoldierStorage.SoldierData soldier = SoldierStorage.Reserve[i];
            soldier.look = 20 + i;
            soldier.experience = 40000 + 10000 * i;
            SoldierStorage.ApplyRankValues(ref soldier);
            SoldierStorage.Reserve[i] = soldier;
        }
        screen.SnapshotRanks();
        System.Diagnostics.Stopwatch watch = System.Diagnostics.Stopwatch.StartNew();
        screen.RebuildRoster(false);
        long micros = watch.ElapsedTicks * 1000000L / System.Diagnostics.Stopwatch.Frequency;
        EngineHost.StepFrames(1);
        return micros;
    }

    public static long Rebuild(int n)
    {
        long before = Allocated();
        for (int i = 0; i < n; i++)
        {
            SoldierStorage.ProcessMissionOutcome();
            screen.SnapshotRanks();
            screen.RebuildRoster(false);
        }
        EngineHost.StepFrames(1);  // the destroyed line-ups go
        return Allocated() - before;
    }

    // The same number of models and badges, instantiated and destroyed.
    public static long PlainInstantiate(int n)
    {
        long before = Allocated();
        GameObject[] made = new GameObject[6];
        for (int i = 0; i < n; i++)
        {
            for (int k = 0; k < made.Length; k++)
                made[k] = (GameObject)Object.Instantiate(cube);
            for (int k = 0; k < made.Length; k++)
                Object.Destroy(made[k]);
        }
        EngineHost.StepFrames(1);
        return Allocated() - before;
    }

    public static long PanelRefresh(int n)
    {
        long before = Allocated();
        for (int i = 0; i < n; i++)
            panel.Refresh();
        return Allocated() - before;
    }

    public static long CalculatorAlone(int n)
    {
        CalcMaxProperties calculator = panel.Calculator;
        long before = Allocated();
        for (int i = 0; i < n; i++)
            sink += calculator.GetSquadHealth() +
                    calculator.PreviewSquadHealth(PlayerPurchasedStuff.ItemType.BaseItem) + calculator.GetSquadPower() +
                    calculator.PreviewSquadPower(PlayerPurchasedStuff.ItemType.BaseItem);
        return Allocated() - before;
    }
}
