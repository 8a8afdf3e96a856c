// The level's play counters and its report to analytics. Every value goes out as a label: numbers
// are put into fixed bands first, so the service sees a small set of texts per parameter, the
// same ones the campaign's level report sends.
using System.Collections;
using System.Collections.Generic;
using System.Text;
using KorvaEngine;

public partial class GameFlowController
{
    static readonly string[] AttemptLabels = {
        GameLiterals.FirstAttemptLabel, GameLiterals.SecondAttemptLabel, GameLiterals.ThirdAttemptLabel,
        GameLiterals.FourthAttemptLabel, GameLiterals.FifthAttemptLabel,
    };

    static readonly string[] MinuteLabels = {
        GameLiterals.MinuteLabel1, GameLiterals.MinuteLabel2, GameLiterals.MinuteLabel3, GameLiterals.MinuteLabel4,
        GameLiterals.MinuteLabel5, GameLiterals.MinuteLabel6, GameLiterals.MinuteLabel7, GameLiterals.MinuteLabel8,
        GameLiterals.MinuteLabel9, GameLiterals.MinuteLabel10,
    };

    // The upper bounds of amount bands 1 to 8; anything beyond, or negative, is band 9.
    static readonly int[] AmountBandTops = { 7500, 15000, 22500, 30000, 60000, 100000, 150000, 200000 };

    IEnumerator InitSessionCountersAfter(float delay)
    {
        yield return new WaitForSeconds(delay);
        InitSessionCounters();
    }

    // Creates the six counters once per controller; later calls return at once.
    public void InitSessionCounters()
    {
        if (countersInitialised) return;
        countersInitialised = true;
        GameObject description = GameObject.FindWithTag(GameLiterals.LevelDescriptionTag);
        if (description != null)
        {
            levelInfo = description.GetComponent<LevelDescriptor>();
            if (levelInfo != null)
            {
                counters = new Dictionary<string, int>();
                playStart = Time.time;
                counters.Add(GameLiterals.AttemptsKey, 0);
                counters.Add(GameLiterals.ItemEventsKey, 0);
                counters.Add(GameLiterals.MapCellsKey, 0);
                counters.Add(GameLiterals.FirstAmountKey, 0);
                counters.Add(GameLiterals.SecondAmountKey, 0);
                counters.Add(GameLiterals.AmountTotalKey, 0);
            }
        }
        if (!SceneNavigator.ReplayMode)
        {
            SceneNavigator.AttemptCount += 1;
            AddToCounter(GameLiterals.AttemptsKey, SceneNavigator.AttemptCount);
        }
    }

    public void AddToCounter(string key, int amount)
    {
        if (counters == null) InitSessionCounters();
        if (counters != null && key != null && counters.ContainsKey(key)) counters[key] += amount;
    }

    public void IncrementCounter(string key)
    {
        AddToCounter(key, 1);
    }

    public void AddAmount(string key, int amount)
    {
        AddToCounter(key, amount);
        AddToCounter(GameLiterals.AmountTotalKey, amount);
    }

    string LevelLabel()
    {
        return GameLiterals.LevelLabelPrefix + levelInfo.levelNumber;
    }

    static void Send(string eventName, params string[] keysAndValues)
    {
        Dictionary<string, string> parameters = new Dictionary<string, string>();
        for (int i = 0; i + 1 < keysAndValues.Length; i += 2)
            parameters[keysAndValues[i]] = keysAndValues[i + 1];
        FlurryBinding.LogEventWithParameters(eventName, parameters, false);
    }

    public void LogItemEvent(string item)
    {
        Send(GameLiterals.ItemEvent, GameLiterals.ItemKey, item);
        AddToCounter(GameLiterals.ItemEventsKey, 1);
    }

    public void LogItemLevelEvent(string item)
    {
        string level = levelInfo != null ? LevelLabel() : "";
        Send(GameLiterals.ItemLevelEvent, GameLiterals.ItemLevelKey, item, item, level);
    }

    public static string AttemptLabel(int attempts)
    {
        return attempts >= 1 && attempts <= AttemptLabels.Length ? AttemptLabels[attempts - 1]
                                                                 : GameLiterals.LaterAttemptLabel;
    }

    public static string MinuteLabel(float seconds)
    {
        if (seconds == 0) return GameLiterals.ZeroLabel;
        for (int minute = 1; minute <= MinuteLabels.Length; ++minute)
            if (seconds > 0 && seconds <= 60f * minute) return MinuteLabels[minute - 1];
        return GameLiterals.OverTenMinutesLabel;
    }

    public static string ItemCountLabel(int items)
    {
        return items >= 0 && items <= 3 ? items.ToString() : GameLiterals.ManyItemsLabel;
    }

    public static string AmountLabel(int amount)
    {
        if (amount == 0) return GameLiterals.ZeroLabel;
        for (int band = 0; band < AmountBandTops.Length; ++band)
            if (amount > 0 && amount <= AmountBandTops[band]) return GameLiterals.AmountBandPrefix + (band + 1);
        return GameLiterals.AmountBandPrefix + (AmountBandTops.Length + 1);
    }

    int Counter(string key)
    {
        int value;
        return counters != null && counters.TryGetValue(key, out value) ? value : 0;
    }

    public void ReportLevelAnalytics(bool won, bool quit)
    {
        if (levelInfo == null) return;
        string level = LevelLabel();
        string levelEvent = level + GameLiterals.LevelEventSuffix;
        int attempts = Counter(GameLiterals.AttemptsKey);
        if (won && attempts >= 0) Send(GameLiterals.WonEvent, AttemptLabel(attempts), level);
        if (quit)
            Send(GameLiterals.QuitEvent, GameLiterals.QuitLevelKey, level);
        else if (!won)
            Send(levelEvent, GameLiterals.MapCellsKey, defeatCells);
        Send(levelEvent, GameLiterals.OutcomeKey, won ? GameLiterals.WonLabel : GameLiterals.LostLabel);
        if (!won && !quit) Send(GameLiterals.LostEvent, GameLiterals.LostLevelKey, level);
        playStart = Time.time - playStart;
        Send(levelEvent, GameLiterals.PlayTimeKey, MinuteLabel(playStart));
        Send(levelEvent, GameLiterals.ItemCountKey, ItemCountLabel(Counter(GameLiterals.ItemEventsKey)));
        Send(level + GameLiterals.AmountsEventSuffix,
             GameLiterals.FirstAmountKey, AmountLabel(Counter(GameLiterals.FirstAmountKey)),
             GameLiterals.SecondAmountKey, AmountLabel(Counter(GameLiterals.SecondAmountKey)),
             GameLiterals.AmountTotalKey, AmountLabel(Counter(GameLiterals.AmountTotalKey)));
    }

    public void ReportQuit()
    {
        ReportLevelAnalytics(false, true);
    }

    public string BuildTipsText()
    {
        StringBuilder text = new StringBuilder();
        for (int i = 0; i < tips.Length; ++i)
        {
            if (i > 0) text.Append(GameLiterals.TipSeparator);
            text.Append(GameLiterals.TipBullet).Append(LocalizedText.Get(GameLiterals.TipKeyPrefix + tips[i]));
        }
        return text.ToString();
    }
}
