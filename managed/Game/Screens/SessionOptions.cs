// The persistent state of the reward-code exchange with the reward server, and the reward bonus
// the barracks grants once. Every field is saved.
public static class SessionOptions
{
    public static bool RewardRegistered;
    public static string RewardCode = GameLiterals.DefaultRewardCode;
    public static bool FriendCodeRedeemed;
    public static bool OwnCodeBonusReceived;
    public static bool PendingRewardBonus;

    public static void Reset()
    {
        RewardRegistered = false;
        FriendCodeRedeemed = false;
        OwnCodeBonusReceived = false;
        PendingRewardBonus = false;
        RewardCode = GameLiterals.DefaultRewardCode;
    }
}
