// State the game's scenes share across scene loads: the campaign position, the best mission per
// level, one-time flags of the scripted first level and the story scenes, the values the menus,
// the barracks and the mission scripts hand to each other, and the history of scenes to go back
// to. The save manager writes and reads the saved fields with the rest of the game data. Every
// scene change goes through it (SceneNavigator.SceneChange.cs).
using System.Collections.Generic;
using System.IO;
using KorvaEngine;

public static partial class SceneNavigator
{
    public const int LevelCount = 30;
    public const int StoryCount = 3;
    public const int MissionsPerLevel = 3;

    // The chosen mission's record: the level, the mission and the build index the loading scene
    // loads, kept in one place from the level list to the results.
    public static readonly ChosenMission Mission = new ChosenMission();

    // Saved: the level being played or about to be played (1-based).
    public static int CurrentLevel
    {
        get { return Mission.Level; }
        set { Mission.Level = value; }
    }

    // Set by the start screen when its menu opens the scene the level list returns to.
    public static bool SyncFromStartScreen;

    // Saved: attempts at the current level.
    public static int AttemptCount;

    // Saved: the highest level reached; 31 once the campaign is completed.
    public static int HighestLevel = 1;

    // Saved: the second copy of the campaign position.
    public static int CampaignStep = 1;

    // Set while a level is replayed: a win advances nothing.
    public static bool ReplayMode;

    // Saved: per level (index = level - 1) the highest mission completed, 0 for none.
    public static readonly int[] BestMission = new int[LevelCount];

    public static readonly Stack<string> SceneHistory = new Stack<string>();

    public static bool OverlayShown;
    public static bool AnalyticsStarted;
    public static int LevelPage;
    public static int BarracksPanelIndex;
    public static bool BarracksReplayFlag;

    // Saved: the scripted first level has been finished.
    public static bool TutorialCompleted;

    // Saved: the one-time story scenes already shown.
    public static readonly bool[] StorySeen = new bool[StoryCount];

    // The mission of the level's list remembered for the barracks (0-based); -1 for none.
    public static int SelectedMissionIndex
    {
        get { return Mission.ListIndex; }
        set { Mission.ListIndex = value; }
    }

    // Saved: the barracks has opened its external link.
    public static bool ExternalLinkOpened;

    // Set while the scripted first level runs; units, rewards and counters change their behaviour.
    public static bool TutorialActive;

    // Set when a level ends in defeat.
    public static bool LevelFailed;

    // Set to keep achievements from being checked.
    public static bool AchievementsSuppressed;

    public static void RememberCurrentScene()
    {
        SceneHistory.Push(Application.loadedLevelName);
    }

    public static void RememberScene(string sceneName)
    {
        SceneHistory.Push(sceneName);
    }

    public static void ClearHistory()
    {
        SceneHistory.Clear();
    }

    // The newest scene of the history; with none to go back to, the main menu, so that a back
    // button on a screen reached without a push never leaves the player stuck there.
    static string PopOrMainMenu()
    {
        if (SceneHistory.Count > 0) return SceneHistory.Pop();
        Debug.LogWarning(GameLiterals.EmptyHistoryWarning + GameLiterals.MainMenuSceneName);
        return GameLiterals.MainMenuSceneName;
    }

    // Leaves through the scene transition's screen, placed at the depth. Without a transition in
    // the scene nothing loads and the history keeps its scene.
    public static void GoBack(float depth)
    {
        SceneTransition transition = TransitionOrError();
        if (transition != null) transition.LoadScene(PopOrMainMenu(), depth);
    }

    public static void GoBackImmediately()
    {
        LoadScene(PopOrMainMenu());
    }

    public static void ClearBestMissions()
    {
        for (int i = 0; i < LevelCount; i++)
            BestMission[i] = 0;
    }

    // Keeps the larger mission; an index of 30 or more changes nothing.
    public static void RecordBestMission(int levelIndex, int mission)
    {
        if (levelIndex < 0 || levelIndex >= LevelCount) return;
        if (BestMission[levelIndex] < mission) BestMission[levelIndex] = mission;
    }

    public static int GetBestMission(int levelIndex)
    {
        return levelIndex >= 0 && levelIndex < LevelCount ? BestMission[levelIndex] : 0;
    }

    public static void ResetStoryFlags()
    {
        for (int i = 0; i < StoryCount; i++)
            StorySeen[i] = false;
    }

    // The progress part of a reset: the campaign back at its start, no best missions, the
    // scripted first level and the story scenes not yet seen, the reward exchange forgotten.
    public static void ResetProgress()
    {
        CurrentLevel = 1;
        HighestLevel = 1;
        CampaignStep = 1;
        AttemptCount = 0;
        SessionOptions.Reset();
        ClearBestMissions();
        TutorialCompleted = false;
        ResetStoryFlags();
    }

    // Called by the save manager once it has handed over the loaded fields: a corrupt or edited
    // save must not put the campaign position outside the level table, which every screen
    // indexes by it. Returns whether anything had to be changed (with one warning).
    public static bool ClampLoadedValues()
    {
        bool changed = false;
        CurrentLevel = Clamp(CurrentLevel, 1, LevelCount, ref changed);
        CampaignStep = Clamp(CampaignStep, 1, LevelCount, ref changed);
        HighestLevel = Clamp(HighestLevel, 1, LevelCount + 1, ref changed);
        for (int i = 0; i < LevelCount; i++)
            BestMission[i] = Clamp(BestMission[i], 0, MissionsPerLevel, ref changed);
        if (changed) Debug.LogWarning(GameLiterals.SavedProgressClampedWarning);
        return changed;
    }

    static int Clamp(int value, int low, int high, ref bool changed)
    {
        if (value >= low && value <= high) return value;
        changed = true;
        return value < low ? low : high;
    }

    // The save stream's three parts of this state, each at its place among the game data:
    // Int32 CurrentLevel, HighestLevel, CampaignStep, bool ExternalLinkOpened, then the reward
    // exchange (bool RewardRegistered, OwnCodeBonusReceived, FriendCodeRedeemed, text RewardCode,
    // bool PendingRewardBonus); Int32 AttemptCount and 30 Int32 BestMission; bool
    // TutorialCompleted and 3 bool StorySeen.
    public static void WriteCampaignFields(BinaryWriter writer)
    {
        writer.Write(CurrentLevel);
        writer.Write(HighestLevel);
        writer.Write(CampaignStep);
        writer.Write(ExternalLinkOpened);
        writer.Write(SessionOptions.RewardRegistered);
        writer.Write(SessionOptions.OwnCodeBonusReceived);
        writer.Write(SessionOptions.FriendCodeRedeemed);
        writer.Write(SessionOptions.RewardCode ?? "");
        writer.Write(SessionOptions.PendingRewardBonus);
    }

    public static void WriteAttemptFields(BinaryWriter writer)
    {
        writer.Write(AttemptCount);
        for (int i = 0; i < LevelCount; i++)
            writer.Write(BestMission[i]);
    }

    public static void WriteStoryFields(BinaryWriter writer)
    {
        writer.Write(TutorialCompleted);
        for (int i = 0; i < StoryCount; i++)
            writer.Write(StorySeen[i]);
    }

    // Each part whole or, with one error, not at all.
    public static bool ReadCampaignFields(BinaryReader reader)
    {
        int current = 0, highest = 0, step = 0;
        bool link = false, registered = false, ownBonus = false, redeemed = false, pending = false;
        string code = null;
        if (!SaveStreamFields.TryRead(GameLiterals.ProgressStreamError, () => {
                SaveStreamFields.BeginPart(GameLiterals.CampaignFieldsPart);
                current = reader.ReadInt32();
                highest = reader.ReadInt32();
                step = reader.ReadInt32();
                link = reader.ReadBoolean();
                registered = reader.ReadBoolean();
                ownBonus = reader.ReadBoolean();
                redeemed = reader.ReadBoolean();
                code = SaveStreamFields.ReadString(reader);
                pending = reader.ReadBoolean();
            }))
            return false;
        CurrentLevel = current;
        HighestLevel = highest;
        CampaignStep = step;
        ExternalLinkOpened = link;
        SessionOptions.RewardRegistered = registered;
        SessionOptions.OwnCodeBonusReceived = ownBonus;
        SessionOptions.FriendCodeRedeemed = redeemed;
        SessionOptions.RewardCode = code;
        SessionOptions.PendingRewardBonus = pending;
        return true;
    }

    public static bool ReadAttemptFields(BinaryReader reader)
    {
        int attempts = 0;
        int[] best = new int[LevelCount];
        if (!SaveStreamFields.TryRead(GameLiterals.ProgressStreamError, () => {
                SaveStreamFields.BeginPart(GameLiterals.AttemptFieldsPart);
                attempts = reader.ReadInt32();
                for (int i = 0; i < LevelCount; i++)
                    best[i] = reader.ReadInt32();
            }))
            return false;
        AttemptCount = attempts;
        System.Array.Copy(best, BestMission, LevelCount);
        return true;
    }

    public static bool ReadStoryFields(BinaryReader reader)
    {
        bool completed = false;
        bool[] seen = new bool[StoryCount];
        if (!SaveStreamFields.TryRead(GameLiterals.ProgressStreamError, () => {
                SaveStreamFields.BeginPart(GameLiterals.StoryFieldsPart);
                completed = reader.ReadBoolean();
                for (int i = 0; i < StoryCount; i++)
                    seen[i] = reader.ReadBoolean();
            }))
            return false;
        TutorialCompleted = completed;
        System.Array.Copy(seen, StorySeen, StoryCount);
        return true;
    }
}
