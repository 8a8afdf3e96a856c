// The mission's statistics and its report to analytics: the attempt it was won at, the result,
// the time in one-minute bands, the soldiers lost, the cell where the squad was wiped out and three
// amounts in money bands, with the same band texts the survival level's report sends. The end
// report goes out once per mission, whichever of the finish and the player's leaving comes first.
using System.Collections.Generic;
using KorvaEngine;

public partial class MissionController
{
    public LevelDescriptor LevelInfo;
    public Dictionary<string, int> Stats;
    public string WipeCells = "";
    public float StartTime;
    public bool AnalyticsStarted;

    bool endReported;

    static readonly string[] StatKeys = {
        GameLiterals.AttemptsKey, GameLiterals.SoldiersLostKey, GameLiterals.MapCellsKey,
        GameLiterals.FirstAmountKey, GameLiterals.SecondAmountKey, GameLiterals.AmountTotalKey,
        GameLiterals.MenuOpenStatKey,  // the support menu's openings; not in the end report
    };

    public void StartAnalytics()
    {
        if (AnalyticsStarted) return;
        AnalyticsStarted = true;
        GameObject level = FindOne(GameLiterals.LevelDescriptionTag);
        if (level != null) LevelInfo = level.GetComponent<LevelDescriptor>();
        if (LevelInfo != null)
        {
            Stats = new Dictionary<string, int>();
            StartTime = Time.time;
            foreach (string key in StatKeys)
                Stats.Add(key, 0);
        }
        if (!SceneNavigator.ReplayMode)
        {
            SceneNavigator.AttemptCount += 1;
            AddStat(GameLiterals.AttemptsKey, SceneNavigator.AttemptCount);
        }
    }

    public void AddStat(string key, int amount)
    {
        if (Stats == null) StartAnalytics();
        if (Stats != null && key != null && Stats.ContainsKey(key)) Stats[key] += amount;
    }

    public void CountStat(string key)
    {
        AddStat(key, 1);
    }

    public void AddSpending(string key, int amount)
    {
        AddStat(key, amount);
        AddStat(GameLiterals.AmountTotalKey, amount);
    }

    int Stat(string key)
    {
        int value;
        return Stats != null && Stats.TryGetValue(key, out value) ? value : 0;
    }

    string LevelLabel()
    {
        return GameLiterals.LevelLabelPrefix + LevelInfo.levelNumber;
    }

    static void Send(string eventName, params string[] keysAndValues)
    {
        Dictionary<string, string> parameters = new Dictionary<string, string>();
        for (int i = 0; i + 1 < keysAndValues.Length; i += 2)
            parameters[keysAndValues[i]] = keysAndValues[i + 1];
        FlurryBinding.LogEventWithParameters(eventName, parameters, false);
    }

    // A squad member fell, with how it happened.
    public void ReportSoldierLost(string label)
    {
        Send(GameLiterals.SoldierLostEvent, GameLiterals.SoldierLabelKey, label);
        CountStat(GameLiterals.SoldiersLostKey);
    }

    public void ReportLevelEvent(string eventName)
    {
        if (LevelInfo == null) return;
        Send(GameLiterals.LevelEventEvent, GameLiterals.EventNameKey, eventName, eventName, LevelLabel());
    }

    public void RecordWipePosition(Vector3 position)
    {
        TacticalMap map = ControllerObject != null ? ControllerObject.GetComponent<TacticalMap>() : null;
        if (map != null) WipeCells = map.EncodeCoveredCells(position);
    }

    public void ReportAbandoned()
    {
        ReportMissionEnd(false, true);
    }

    public void ReportMissionEnd(bool won, bool abandoned)
    {
        if (LevelInfo == null || endReported) return;
        endReported = true;
        string level = LevelLabel();
        string levelEvent = level + GameLiterals.LevelEventSuffix;
        if (won) Send(GameLiterals.WonEvent, GameFlowController.AttemptLabel(Stat(GameLiterals.AttemptsKey)), level);
        if (abandoned) Send(GameLiterals.QuitEvent, GameLiterals.QuitLevelKey, level);
        else if (!won) Send(levelEvent, GameLiterals.MapCellsKey, WipeCells);
        Send(levelEvent, GameLiterals.OutcomeKey, won ? GameLiterals.WonLabel : GameLiterals.LostLabel);
        if (!won && !abandoned) Send(GameLiterals.LostEvent, GameLiterals.LostLevelKey, level);
        StartTime = Time.time - StartTime;
        Send(levelEvent, GameLiterals.PlayTimeKey, GameFlowController.MinuteLabel(StartTime));
        Send(levelEvent, GameLiterals.LossesKey, GameFlowController.ItemCountLabel(Stat(GameLiterals.SoldiersLostKey)));
        Send(level + GameLiterals.AmountsEventSuffix,
             GameLiterals.FirstAmountKey, GameFlowController.AmountLabel(Stat(GameLiterals.FirstAmountKey)),
             GameLiterals.SecondAmountKey, GameFlowController.AmountLabel(Stat(GameLiterals.SecondAmountKey)),
             GameLiterals.AmountTotalKey, GameFlowController.AmountLabel(Stat(GameLiterals.AmountTotalKey)));
    }
}
