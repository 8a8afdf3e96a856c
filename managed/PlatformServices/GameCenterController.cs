// The game's achievements: which of the 20 the player has earned, whether Game Center has
// confirmed each report, and the eleven counters most of them are earned from. It signs the
// player in once per run and reports an achievement at 100 percent when it is earned, or at the
// next sign-in when the player was signed out. The save file keeps its state as 51 integers.
using System;
using KorvaEngine;
using PlatformServices;

public static class GameCenterController
{
    public enum AchievementState
    {
        Locked = 0,
        Unlocked = 1,   // earned; a report is due or in flight
        Confirmed = 2,  // Game Center stored the report
    }

    public const int AchievementCount = 20;
    public const int CounterCount = 11;
    public const int StateListLength = 51;
    public const float StreakWindow = 1.5f;
    public const int StreakLength = 3;

    public static string[] achievementIds;
    public static string titleKeyPrefix = GameLiterals.AchievementTitleKeyPrefix;
    public static readonly AchievementState[] achievementStates = new AchievementState[AchievementCount];
    public static bool authenticationStarted;
    public static readonly int[] counters = new int[CounterCount];
    public static float streakStartTime = -1.0f;
    public static int streakCount;
    public static bool signedIn;

    // ---- Signing in and reporting

    public static void Authenticate()
    {
        if (authenticationStarted) return;
        authenticationStarted = true;
        InitIdentifiers();
        if (!GameCenterBinding.IsGameCenterAvailable())
        {
            signedIn = false;
            return;
        }
        GameCenterManager.playerDidAuthenticateEvent += OnPlayerAuthenticated;
        GameCenterManager.playerAuthenticationFailedEvent += OnAuthenticationFailed;
        GameCenterManager.playerDidLogOutEvent += OnPlayerLoggedOut;
        GameCenterManager.reportAchievementDidFinishEvent += OnAchievementReported;
        if (!GameCenterBinding.IsPlayerAuthenticated())
        {
            GameCenterBinding.AuthenticateLocalPlayer();
        }
        else
        {
            ReportPending();
            signedIn = true;
        }
        GameCenterBinding.ShowCompletionBannerForAchievements();
    }

    static void OnPlayerAuthenticated()
    {
        Debug.Log(GameLiterals.GameCenterSignedInLine);
        signedIn = true;
        ReportPending();
    }

    static void OnAuthenticationFailed(string error)
    {
        Debug.Log(GameLiterals.GameCenterSignInFailedPrefix + error);
        signedIn = false;
    }

    static void OnPlayerLoggedOut()
    {
        Debug.Log(GameLiterals.GameCenterSignedOutLine);
        signedIn = false;
    }

    static void OnAchievementReported(string identifier)
    {
        Debug.Log(GameLiterals.GameCenterReportedPrefix + identifier);
        for (int i = 0; i < AchievementCount; i++)
        {
            if (string.Equals(GetAchievementId(i), identifier, StringComparison.Ordinal))
                achievementStates[i] = AchievementState.Confirmed;
        }
    }

    public static void UnlockAchievement(int index)
    {
        string identifier = GetAchievementId(index);
        if (IsUnlocked(index)) return;
        achievementStates[index] = AchievementState.Unlocked;
        if (signedIn) GameCenterBinding.ReportAchievement(identifier, 100.0f);
    }

    public static bool IsUnlocked(int index)
    {
        return achievementStates[index] != AchievementState.Locked;
    }

    public static void MarkUnlocked(int index)
    {
        achievementStates[index] = AchievementState.Unlocked;
    }

    public static void ReportPending()
    {
        for (int i = 0; i < AchievementCount; i++)
        {
            if (achievementStates[i] == AchievementState.Unlocked)
                GameCenterBinding.ReportAchievement(GetAchievementId(i), 100.0f);
        }
    }

    public static string GetAchievementId(int index)
    {
        if (achievementIds == null) InitIdentifiers();
        return achievementIds[index];
    }

    public static void InitIdentifiers()
    {
        achievementIds = (string[])GameLiterals.AchievementIdentifiers.Clone();
    }

    public static string GetAchievementTitle(int index)
    {
        return LocalizedText.Get(titleKeyPrefix + (index + 1));
    }

    public static void ShowAchievementsUI()
    {
        if (!GameCenterBinding.IsGameCenterAvailable()) return;
        if (!GameCenterBinding.IsPlayerAuthenticated()) GameCenterBinding.AuthenticateLocalPlayer();
        else GameCenterBinding.ShowAchievements();
    }

    // ---- The saved state

    // The 11 counters, the 20 states, 20 zeros.
    public static int[] GetCounters()
    {
        int[] state = new int[StateListLength];
        Array.Copy(counters, state, CounterCount);
        for (int i = 0; i < AchievementCount; i++) state[CounterCount + i] = (int)achievementStates[i];
        return state;
    }

    public static void SetCounters(int[] state)
    {
        if (state == null) state = new int[0];
        if (state.Length != StateListLength)
            Debug.LogError(string.Format(GameLiterals.GameCenterStateCountError, state.Length));
        for (int i = 0; i < CounterCount && i < state.Length; i++) counters[i] = state[i];
        for (int i = 0; i < AchievementCount && CounterCount + i < state.Length; i++)
        {
            int value = state[CounterCount + i];
            // A state the game never writes still counts as earned, and must then be reported
            // again like any unconfirmed one rather than sit earned but never sent.
            if (value < (int)AchievementState.Locked || value > (int)AchievementState.Confirmed)
            {
                Debug.LogWarning(string.Format(GameLiterals.GameCenterUnknownStateWarning, i, value));
                value = (int)AchievementState.Unlocked;
            }
            achievementStates[i] = (AchievementState)value;
        }
    }

    public static void ResetCounters()
    {
        Array.Clear(counters, 0, CounterCount);
        for (int i = 0; i < AchievementCount; i++) achievementStates[i] = AchievementState.Locked;
    }

    // ---- Counters

    static void Count(int counter, int amount, int limit, int achievement)
    {
        counters[counter] += amount;
        if (counters[counter] > limit) UnlockAchievement(achievement);
    }

    public static void CountKillKind0()
    {
        if (SceneNavigator.TutorialActive) return;
        Count(0, 1, 49, 3);
    }

    public static void CountKillKind1()
    {
        if (SceneNavigator.TutorialActive) return;
        Count(1, 1, 49, 5);
    }

    // Three kills within 1.5 s of the streak's first kill earn achievement 0; the window is not
    // extended by the later kills.
    public static void CountKillKind3()
    {
        if (SceneNavigator.TutorialActive) return;
        counters[2] += 1;
        float now = Time.time;
        if (streakStartTime + StreakWindow < now)
        {
            streakStartTime = now;
            streakCount = 1;
        }
        else
        {
            streakCount += 1;
            if (streakCount >= StreakLength) UnlockAchievement(0);
        }
        if (counters[2] > 49) UnlockAchievement(4);
    }

    public static void CountLevelEvent()
    {
        if (SceneNavigator.TutorialActive) return;
        Count(3, 1, 9, 7);
    }

    // The level statistic's step under the name the level statistics call it by.
    public static void CountAchievement7Step()
    {
        CountLevelEvent();
    }

    public static int repeatedEventCount
    {
        get { return counters[3]; }
        set { counters[3] = value; }
    }

    public static void CountStructureDestroyed()
    {
        if (SceneNavigator.TutorialActive) return;
        Count(4, 1, 9, 9);
    }

    public static void CountEnemyKill()
    {
        if (SceneNavigator.TutorialActive) return;
        Count(5, 1, 99, 10);
    }

    public static void CountUnitHitEvent()
    {
        if (SceneNavigator.TutorialActive) return;
        Count(6, 1, 4, 11);
    }

    public static void CountMenuEvent()
    {
        if (SceneNavigator.TutorialActive) return;
        Count(7, 1, 9, 14);
    }

    public static void CountKillByKind4Attacker()
    {
        if (SceneNavigator.TutorialActive) return;
        Count(8, 1, 49, 15);
    }

    public static void CountKillByKind1Attacker()
    {
        if (SceneNavigator.TutorialActive) return;
        Count(9, 1, 49, 16);
    }

    public static void AddCollectibles(int amount)
    {
        if (SceneNavigator.TutorialActive) return;
        Count(10, amount, 24, 13);
    }
}
