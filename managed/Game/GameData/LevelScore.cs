// The score of the level being played and the best score since the process started; neither is
// saved.
public static class LevelScore
{
    public static int Score;
    public static int BestScore;

    // True when the score beats the best, which it then becomes.
    public static bool UpdateBestScore()
    {
        if (BestScore >= Score) return false;
        BestScore = Score;
        return true;
    }
}
