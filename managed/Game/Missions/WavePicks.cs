// Spawn points for one wave: as many distinct points as the scene has, up to the wave's total;
// a wave larger than the scene's points goes round the same points a second time instead of
// drawing for ever, and a scene without points sends no wave.
using KorvaEngine;

public static class WavePicks
{
    // The points for a wave of total units over count points: picks[i] for unit i. The first
    // min(total, count) entries are distinct draws of GameUtility.RandomIndex; the rest repeat them
    // in order. Null when count is 0 (or total is not positive). draws: the random draws taken.
    public static int[] Choose(int total, int count, out int draws)
    {
        draws = 0;
        if (total <= 0 || count <= 0) return null;
        int[] picks = new int[total];
        int distinct = total < count ? total : count;
        for (int i = 0; i < distinct; i++)
        {
            int r;
            bool taken;
            do
            {
                r = GameUtility.RandomIndex(count);
                draws++;
                taken = false;
                for (int j = 0; j < i; j++)
                    if (picks[j] == r)
                    {
                        taken = true;
                        break;
                    }
            } while (taken);
            picks[i] = r;
        }
        for (int i = distinct; i < total; i++)
            picks[i] = picks[i - distinct];
        return picks;
    }

    public static int[] Choose(int total, int count)
    {
        int draws;
        return Choose(total, count, out draws);
    }

    // One log line per scene when its points do not cover a wave: an error without points, a
    // warning with fewer points than the wave's total.
    public static void ReportShortage(ref bool reported, int total, int count)
    {
        if (reported || total <= count) return;
        reported = true;
        if (count == 0)
            Debug.LogError(GameLiterals.NoWaveSpawnPointsError);
        else
            Debug.LogWarning(string.Format(GameLiterals.FewWaveSpawnPointsWarning, count, total));
    }
}
