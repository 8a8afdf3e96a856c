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
        // The relay's start looked for the level's tagged controller, which this scene lacks, and
        // left no popup target: the reports with a popup stopped at the relay.
        hud.GetComponent<EarningsPopupRelay>().controllerObject = hud;
        LevelStats.Squad = squad;
        return 0;
    }

    // The money every reward loop starts from. Carried over, the money passed the achievement
    // threshold after a few rounds and every later report also went through the achievement's
    // unlock: the rounds did not time the same work.
    const int ReportAmount = 10;
    const int ReportKind = 5;
    static int reportStartMoney = -1;

    static void StartReports(int n)
    {
        if (reportStartMoney < 0) reportStartMoney = PlayerMoney.Money;
        if (reportStartMoney + (long)ReportAmount * n > PlayerMoney.AchievementThreshold)
            throw new Exception("the reports would pass the achievement threshold");
        PlayerMoney.Money = reportStartMoney;
    }

    public static long AddWithPopup(int n)
    {
        LevelStats.RewardPopup = hud.GetComponent<EarningsPopupRelay>();
        StartReports(n);
        long before = Allocated();
        for (int i = 0; i < n; i++)
            LevelStats.Add(ReportAmount, Vector3.zero, 0f, ReportKind);
        return Allocated() - before;
    }

    public static long AddWithoutPopup(int n)
    {
        LevelStats.RewardPopup = null;
        StartReports(n);
        long before = Allocated();
        for (int i = 0; i < n; i++)
            LevelStats.Add(ReportAmount, Vector3.zero, 0f, ReportKind);
        return Allocated() - before;
    }

    public static long MoneyAlone(int n)
    {
        StartReports(n);
        long before = Allocated();
        for (int i = 0; i < n; i++)
            PlayerMoney.Add(ReportAmount);
        return Allocated() - before;
    }

    // The report's work in plain code: the kind's counter, the level's earnings and score, the
    // player's money and lifetime total with the achievement's threshold, and the placed message
    // the popup keeps (its kind, time, point, value kind and amount, and the count). The popup's
    // item prefab is not set here, as in ours.
    sealed class PlainPopup
    {
        public HintPopup.PlacedMessage lastPlaced;
        public int placedCount;
    }

    static readonly int[] PlainKindGroups = {
        4, 4, 4, 4, 4, 1, 1, 2, 2, 3, 3, 3, 3, 5, -1, 0, 5, -1, 5, 3,
        1, 0, 1, 1, -1, 1, 1, -1, -1, -1, 5,
    };
    static readonly bool[] PlainKindPopups = {
        true, true, true, true, true, true, true, true, true, true,
        true, true, true, true, false, true, true, false, true, true,
        true, true, true, true, true, true, true, false, false, false,
        true,
    };
    static readonly int[] plainKindCounts = new int[LevelStats.KindCount];
    static int plainEarned, plainScore, plainMoney, plainSeparateMoney, plainSteps;
    static long plainLifetime;
    static bool plainSeparateLevel, plainRich;
    static PlainPopup plainPopup;

    static void PlainAdd(int amount, Vector3 position, int kind)
    {
        bool shows = false;
        if ((uint)kind < LevelStats.KindCount)
        {
            if (PlainKindGroups[kind] >= 0) plainKindCounts[kind]++;
            shows = PlainKindPopups[kind];
            if (kind == LevelStats.AchievementStepKind) plainSteps++;
        }
        plainEarned += amount;
        plainScore += amount;
        if (plainSeparateLevel)
        {
            plainSeparateMoney += amount;
        }
        else
        {
            plainLifetime += amount;
            plainMoney += amount;
        }
        if (plainMoney > PlayerMoney.AchievementThreshold) plainRich = true;
        if (shows && plainPopup != null)
        {
            HintPopup.PlacedMessage message = new HintPopup.PlacedMessage();
            message.kind = EarningsPopupRelay.EarningMessageKind;
            message.duration = GameSettings.EarningDisplayTime;
            message.position = position;
            message.valueKind = kind;
            message.amount = amount;
            plainPopup.lastPlaced = message;
            plainPopup.placedCount++;
        }
    }

    public static long PlainReports(int n)
    {
        plainMoney = reportStartMoney;
        long before = Allocated();
        for (int i = 0; i < n; i++)
            PlainAdd(ReportAmount, Vector3.zero, ReportKind);
        return Allocated() - before;
    }

    static string ReportState(int count, long lifetime, int money, int earned, int score, int placed,
                              HintPopup.PlacedMessage last)
    {
        return string.Format("count {0} lifetime {1} money {2} earned {3} score {4} placed {5} " +
                             "last {6} {7} {8} {9} {10}", count, lifetime, money, earned, score, placed,
                             last.kind, last.duration, last.position, last.valueKind, last.amount);
    }

    // Before the plain reports are timed: ours and the plain code, from the same state, report
    // n times, and each must leave the same counts, money, score and placed message; ours must
    // have reached the popup.
    public static long CheckPlainReports(int n)
    {
        EarningsPopupRelay relay = hud.GetComponent<EarningsPopupRelay>();
        HintPopup popup = relay.controllerObject != null ? relay.controllerObject.GetComponent<HintPopup>() : null;
        if (popup == null) throw new Exception("the reward reports' popup target has no popup");
        LevelStats.RewardPopup = relay;
        StartReports(n);
        plainSeparateLevel = PlayerMoney.InSeparateAccountLevel();
        plainKindCounts[ReportKind] = LevelStats.GetCount(ReportKind);
        plainLifetime = PlayerMoney.LifetimeMoney;
        plainEarned = LevelStats.MoneyEarned;
        plainScore = LevelScore.Score;
        plainSeparateMoney = PlayerMoney.SeparateMoney;
        plainPopup = new PlainPopup();
        plainPopup.placedCount = popup.placedCount;
        plainPopup.lastPlaced = popup.lastPlaced;
        for (int i = 0; i < n; i++)
            LevelStats.Add(ReportAmount, Vector3.zero, 0f, ReportKind);
        PlainReports(n);
        string expected = ReportState(LevelStats.GetCount(ReportKind), PlayerMoney.LifetimeMoney, PlayerMoney.Money,
                                      LevelStats.MoneyEarned, LevelScore.Score, popup.placedCount, popup.lastPlaced);
        string plain = ReportState(plainKindCounts[ReportKind], plainLifetime, plainMoney, plainEarned, plainScore,
                                   plainPopup.placedCount, plainPopup.lastPlaced);
        if (expected != plain || plainSeparateMoney != PlayerMoney.SeparateMoney || plainRich ||
            popup.placedCount == 0)
            throw new Exception("the plain reports differ from ours: " + plain + " against " + expected);
        return 0;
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
