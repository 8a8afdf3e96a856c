// The player's money, the separate account of the level that keeps its own, the 64-bit total of
// money ever added and the kept balance a progress reset falls back to.
using System.IO;
using KorvaEngine;

public static class PlayerMoney
{
    public static int Money;
    public static int SeparateMoney;
    public static long LifetimeMoney;
    public static int KeptMoney;  // set only by loading a save

    public const int AchievementThreshold = 200000;
    public const int RichAchievement = 12;

    // The build index whose name was last compared, and the answer: every reward report asks, and
    // the scene's name is a new string each time it is read.
    static int checkedLevel = int.MinValue;
    static bool separateLevel;

    // The level with a separate account is the loaded scene of that name.
    public static bool InSeparateAccountLevel()
    {
        int level = Application.loadedLevel;
        if (level != checkedLevel)
        {
            separateLevel = Application.loadedLevelName == GameLiterals.SeparateAccountSceneName;
            checkedLevel = level;
        }
        return separateLevel;
    }

    public static int Get()
    {
        return InSeparateAccountLevel() ? SeparateMoney : Money;
    }

    // Amounts may be negative; money above the threshold earns the achievement.
    public static void Add(int amount)
    {
        if (InSeparateAccountLevel())
        {
            SeparateMoney += amount;
        }
        else
        {
            LifetimeMoney += amount;
            Money += amount;
        }
        if (Money > AchievementThreshold) GameCenterController.UnlockAchievement(RichAchievement);
    }

    // Buying with money: the lifetime total stays.
    public static void Spend(int amount)
    {
        if (InSeparateAccountLevel()) SeparateMoney -= amount;
        else Money -= amount;
    }

    public static void ResetToKept()
    {
        LifetimeMoney = KeptMoney;
        Money = KeptMoney;
    }

    // The main save stream's fields right after its format number: Int32 Money, Int64
    // LifetimeMoney, Int32 KeptMoney.
    public static void WriteSaveFields(BinaryWriter writer)
    {
        writer.Write(Money);
        writer.Write(LifetimeMoney);
        writer.Write(KeptMoney);
    }

    // All three or, with one error, none.
    public static bool ReadSaveFields(BinaryReader reader)
    {
        int money = 0;
        long lifetime = 0;
        int kept = 0;
        if (!SaveStreamFields.TryRead(GameLiterals.MoneyStreamError, () => {
                SaveStreamFields.BeginPart(GameLiterals.MoneyFields);
                money = reader.ReadInt32();
                lifetime = reader.ReadInt64();
                kept = reader.ReadInt32();
            }))
            return false;
        Money = money;
        LifetimeMoney = lifetime;
        KeptMoney = kept;
        return true;
    }
}
