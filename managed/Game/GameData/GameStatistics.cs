// Per-level play statistics: wins and losses, times and amounts, one record per level in the
// order the levels were first recorded. Not saved.
using System.Collections.Generic;
using System.Globalization;

public static class GameStatistics
{
    public struct GameLevelStatistics
    {
        public int levelId;
        public int losses;
        public int wins;
        public float totalTime;       // seconds of all attempts
        public float winTime;         // seconds of the won attempts
        public float averageWinTime;
        public float bestTime;        // shortest won attempt
        public float worstTime;       // longest won attempt
        public int totalAmount;
        public int winAmount;
        public int averageWinAmount;  // integer division
    }

    public static readonly List<GameLevelStatistics> Levels = new List<GameLevelStatistics>();

    // Kind 1-10 picks the field, losses to averageWinAmount; the empty text otherwise.
    public static string GetStatText(int levelId, int kind)
    {
        for (int i = 0; i < Levels.Count; i++)
        {
            if (Levels[i].levelId != levelId) continue;
            GameLevelStatistics record = Levels[i];
            switch (kind)
            {
                case 1: return Text(record.losses);
                case 2: return Text(record.wins);
                case 3: return Text(record.totalTime);
                case 4: return Text(record.winTime);
                case 5: return Text(record.averageWinTime);
                case 6: return Text(record.bestTime);
                case 7: return Text(record.worstTime);
                case 8: return Text(record.totalAmount);
                case 9: return Text(record.winAmount);
                case 10: return Text(record.averageWinAmount);
                default: return "";
            }
        }
        return "";
    }

    static string Text(int value)
    {
        return value.ToString(CultureInfo.InvariantCulture);
    }

    static string Text(float value)
    {
        return value.ToString(CultureInfo.InvariantCulture);
    }

    // Adds one attempt to the level's record, creating the record at the end on its first attempt.
    public static void RecordAttempt(int levelId, float time, int amount, bool won)
    {
        int index = Levels.FindIndex(record => record.levelId == levelId);
        if (index < 0)
        {
            Levels.Add(new GameLevelStatistics());
            index = Levels.Count - 1;
        }
        GameLevelStatistics updated = Levels[index];
        updated.levelId = levelId;
        if (won)
        {
            updated.wins++;
            updated.totalTime += time;
            updated.winTime += time;
            if (updated.bestTime == 0f && updated.worstTime == 0f)
            {
                updated.bestTime = time;
                updated.worstTime = time;
            }
            else if (time < updated.bestTime)
            {
                updated.bestTime = time;
            }
            else if (time > updated.worstTime)
            {
                updated.worstTime = time;
            }
            updated.averageWinTime = updated.winTime / updated.wins;
            updated.totalAmount += amount;
            updated.winAmount += amount;
            updated.averageWinAmount = updated.winAmount / updated.wins;
        }
        else
        {
            updated.losses++;
            updated.totalTime += time;
            updated.totalAmount += amount;
        }
        Levels[index] = updated;
    }
}
