// Loops of the small per-event paths of a level and its shop screens: a reward report with and
// without a popup target, a charge use that moves the selection and rebuilds its label, and a
// price look-up hit and miss; each against the plain work it stands on (a counter, the money
// alone, a dictionary probe of the same key). Each loop runs n times and returns the bytes it
// allocated.
using System;
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;

public static partial class MissionsBenchLoops
{
    static Func<long> allocated;
    static GameObject hud;
    static readonly Dictionary<string, int> probe = new Dictionary<string, int>();
    static int counter;
    static int sink;

    static long Allocated()
    {
        if (allocated == null)
            allocated = (Func<long>)Delegate.CreateDelegate(typeof(Func<long>),
                                                            typeof(GC).GetMethod("GetAllocatedBytesForCurrentThread"));
        return allocated();
    }

    public static int Setup(int n)
    {
        SetUpController(n);
        PlayerPurchasedStuff.Init();
        ItemPriceList.Build();
        foreach (string name in ItemPriceList.Names())
            probe[name] = ItemPriceList.GetPrice(name);
        return n;
    }

    // The controller the reward reports and charge uses go through, in the loaded scene: made
    // again after the cold line-up's level load destroyed the first one.
    public static long SetUpController(int n)
    {
        hud = new GameObject("Controller");
        hud.AddComponent<HintPopup>();
        hud.AddComponent<EarningsPopupRelay>().controllerObject = hud;
        SquadController squad = hud.AddComponent<SquadController>();
        squad.chargeLabelPrefixes = new[] { "Thrown", "Launched", "Barrage" };
        squad.noChargeLabel = "No charges";
        EngineHost.StepFrames(1);
        LevelStats.Squad = squad;
        return 0;
    }

    public static long AddWithPopup(int n)
    {
        LevelStats.RewardPopup = hud.GetComponent<EarningsPopupRelay>();
        long before = Allocated();
        for (int i = 0; i < n; i++)
            LevelStats.Add(10, Vector3.zero, 0f, 5);
        return Allocated() - before;
    }

    public static long AddWithoutPopup(int n)
    {
        LevelStats.RewardPopup = null;
        long before = Allocated();
        for (int i = 0; i < n; i++)
            LevelStats.Add(10, Vector3.zero, 0f, 5);
        return Allocated() - before;
    }

    public static long MoneyAlone(int n)
    {
        long before = Allocated();
        for (int i = 0; i < n; i++)
            PlayerMoney.Add(10);
        return Allocated() - before;
    }

    public static long CounterAlone(int n)
    {
        long before = Allocated();
        for (int i = 0; i < n; i++)
            counter++;
        return Allocated() - before;
    }

    // Each use empties type 0 and moves the selection to type 2 with a new label.
    public static long UseChargeMovingSelection(int n)
    {
        long before = Allocated();
        for (int i = 0; i < n; i++)
        {
            LevelStats.ChargeCounts[0] = 1;
            LevelStats.ChargeCounts[2] = 3;
            LevelStats.UseCharge(0);
        }
        return Allocated() - before;
    }

    public static long PriceHit(int n)
    {
        string name = GameLiterals.Support3Item;
        long before = Allocated();
        for (int i = 0; i < n; i++)
            sink += ItemPriceList.GetPrice(name);
        return Allocated() - before;
    }

    public static long PriceMiss(int n)
    {
        string name = GameLiterals.RewardDoublerItem;
        long before = Allocated();
        for (int i = 0; i < n; i++)
            sink += ItemPriceList.GetPrice(name);
        return Allocated() - before;
    }

    public static long ProbeHit(int n)
    {
        string name = GameLiterals.Support3Item;
        long before = Allocated();
        for (int i = 0; i < n; i++)
        {
            int price;
            sink += probe.TryGetValue(name, out price) ? price : -1;
        }
        return Allocated() - before;
    }

    public static long ProbeMiss(int n)
    {
        string name = GameLiterals.RewardDoublerItem;
        long before = Allocated();
        for (int i = 0; i < n; i++)
        {
            int price;
            sink += probe.TryGetValue(name, out price) ? price : -1;
        }
        return Allocated() - before;
    }

    public static long AffordHit(int n)
    {
        string name = GameLiterals.Support3Item;
        long before = Allocated();
        for (int i = 0; i < n; i++)
            sink += ItemPriceList.CanAfford(name) ? 1 : 0;
        return Allocated() - before;
    }

    // The mission-start hand-over, from a menu scene to the mission's first frame.
    public static long BackToTheMenu(int n)
    {
        EngineHost.LoadLevel(GameLiterals.OptionsSceneName);
        EngineHost.StepFrames(1);
        return 0;
    }

    const int MissionIndex = GameLiterals.FirstMissionSceneIndex;

    public static long HandOver(int n)
    {
        PendingLevel.Request(MissionIndex);
        return StepToTheMissionsFirstFrame();
    }

    // The same load without the loading scene, and then as many frames as the loading scene's
    // wait takes on the host's clock: what is left between the two is the loading scene's cost.
    public static long DirectLoad(int n)
    {
        Application.LoadLevelAsync(MissionIndex);
        long frames = StepToTheMissionsFirstFrame();
        int wait = (int)System.Math.Round(LevelLoadingScreen.LoadDelay / (1f / 30f));
        EngineHost.StepFrames(wait);
        return frames + wait;
    }

    // The frames stepped.
    static long StepToTheMissionsFirstFrame()
    {
        int frame = 0;
        for (; frame < 600 && Application.loadedLevel != MissionIndex; frame++)
            EngineHost.StepFrames(1);
        if (Application.loadedLevel != MissionIndex) throw new Exception("the mission did not load");
        EngineHost.StepFrames(1);
        return frame + 1;
    }
}
