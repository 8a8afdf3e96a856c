// The scene after every mission. When it starts it settles the outcome for the saved game: the
// rewards of the missions completed for the first time, the level's best mission, the score on
// the leaderboard, the campaign's advance, the roster handed back, and the save. Then it shows
// it: the title, three mission icons of which the new ones pop in while their reward counts up,
// the summary rows and the squad lined up with their rank badges, promoted ones changing badge.
using System;
using System.Collections;
using KorvaEngine;
using PlatformServices;
using ItemType = PlayerPurchasedStuff.ItemType;
using Object = KorvaEngine.Object;
using Random = KorvaEngine.Random;

public class ResultsScreen : MonoBehaviour
{
    public const int FirstIconKind = 27;
    public const int WinBonusKind = 14;
    public const float IconPopGap = 0.75f + 0.4f;  // seconds between two icons' pop-ins
    public const float IconPopStart = 0.5f;
    public const float IconPopLength = 0.75f;
    public const float IconScale = 7f;
    public const float IconHeightShare = 0.9375f;
    public const float LineUpZ = -160f;
    public const float TransitionDepth = -550f;
    public const float IconSoundDelay = 0.2f;
    public const float FanfareLead = 0.5f;

    public AudioClip iconSound;
    public GameObject soldierFigurePrefab;
    public GameObject specialistFigureType1Prefab;
    public GameObject specialistFigureType4Prefab;
    public GameObject specialistFigureType3Prefab;
    public GameObject specialistFigureType20Prefab;
    public GameObject specialistFigureType2Prefab;
    public GameObject fallenMarkerPrefab;
    public GameObject rankBadgePrefab;
    public SoldierRank[] startRanks;
    public GameObject promotionEffectPrefab;
    public AudioClip fanfareSound;
    public AudioClip rankUpSound;
    public AudioClip rewardSound;
    public SpriteText rewardCountText;
    public SpriteText totalText;
    public float[] iconStartTimes = new float[3];
    public string titleText = GameLiterals.EmptyText;
    public string subtitleText = GameLiterals.EmptyText;
    public bool campaignCompleted;
    public float squadDelay = 1.15f;
    public float badgeDelay = 0.5f;
    public float iconDelayTotal;
    public float iconDelayStep = 0.9f;
    public bool fanfareStarted;
    public float rankUpSoundDelay = 0.25f;
    public int iconRewardTotal;
    public int winBonus;
    public bool[] countingIcon = new bool[3];
    public int countedAmount;
    public int baseAmount;
    public int countTarget;
    public float countTick = 0.02f;
    public float countTimer;
    public float stepMinFraction = 0.07f;
    public float stepMaxFraction = 0.11f;
    public int stepMin = 17;
    public int stepMax = 29;
    public int missionPlayed;
    public int previousBest;
    public bool shareToFacebook = true;
    public bool titleShown;
    public bool subtitleShown;

    // What the presentation did, for its tests: figures placed, badges changed, sounds played.
    public int figuresPlaced;
    public int badgeChanges;
    public int fanfaresPlayed;
    public int rankUpSoundsPlayed;
    public int iconSoundsPlayed;
    public int rewardSoundsPlayed;

    SpriteText titleLabel;
    SpriteText subtitleLabel;
    Transform[] icons = new Transform[3];
    ParticleSystem[] iconEffects = new ParticleSystem[3];
    bool won;
    bool missingFigureLogged;

    void Awake()
    {
        startRanks = LevelStats.StartRanks;
    }

    void OnEnable()
    {
        EtceteraManager.AddAlertButtonHandler(OnAlertButton);
    }

    void OnDisable()
    {
        EtceteraManager.RemoveAlertButtonHandler(OnAlertButton);
    }

    // The outcome is settled and saved first; the presentation after it only reads what was
    // settled, so a figure that cannot be shown costs nothing of the result.
    void Start()
    {
        int level = SceneNavigator.CurrentLevel;
        titleText = level + GameLiterals.ResultsTitleSeparator +
                    LocalizedText.Get(GameLiterals.LevelKeyPrefix + level + GameLiterals.LevelNameKeySuffix);
        previousBest = SceneNavigator.GetBestMission(level - 1);
        won = LevelStats.BonusAwarded;
        if (won)
        {
            missionPlayed = LevelStats.SelectedMission;
            if (previousBest < missionPlayed)
            {
                foreach (int kind in RewardKinds(missionPlayed, previousBest))
                {
                    iconRewardTotal += GameSettings.GetReward(kind);
                    iconDelayTotal += iconDelayStep;
                }
                PlayerMoney.Add(iconRewardTotal);
                SceneNavigator.RecordBestMission(level - 1, missionPlayed);
            }
            subtitleText = LocalizedText.Get(GameLiterals.ResultsWonKey);
            winBonus = GameSettings.GetReward(WinBonusKind);
        }
        else
        {
            subtitleText = LocalizedText.Get(GameLiterals.ResultsFailedKey);
        }
        FindLabels();
        if (!won)
        {
            if (subtitleLabel != null) subtitleLabel.Color = Color.red;
            MoveRowsToFixedLayer();
        }
        ReportScore();
        if (titleLabel != null) titleLabel.SetText(titleText);
        if (subtitleLabel != null) subtitleLabel.SetText(subtitleText);
        startRanks = LevelStats.StartRanks;
        Settle();
        ShowCompletedIcons();
        FillSummaryRows();
        ShowSquad();
    }

    // Clears the mission items, moves the campaign on after a win, hands the roster back and
    // saves both files.
    void Settle()
    {
        // The line-up counts the specialists the squad took along; they are settled below.
        specialistCounts = new int[SpecialistFigureOrder.Length];
        for (int i = 0; i < SpecialistFigureOrder.Length; i++)
            specialistCounts[i] = PlayerPurchasedStuff.GetCount(SpecialistFigureOrder[i]);
        squadRoster = SoldierStorage.Roster;
        PlayerPurchasedStuff.ClearMissionItems();
        if (SettleOutcome(won)) campaignCompleted = true;
    }

    // The outcome for the saved game, shared with the mission report: a won campaign mission moves
    // the campaign on (back to level 1 after the last, which answers true), the history holds
    // only the menu scene, the roster is handed back (cleared after a replay), and both files
    // are saved.
    public static bool SettleOutcome(bool won)
    {
        bool completed = false;
        if (won && !SceneNavigator.ReplayMode)
        {
            SceneNavigator.CurrentLevel += 1;
            SceneNavigator.CampaignStep += 1;
            SceneNavigator.HighestLevel = Math.Max(SceneNavigator.HighestLevel, SceneNavigator.CurrentLevel);
            if (SceneNavigator.CurrentLevel > LevelTable.LevelCount)
            {
                completed = true;
                SceneNavigator.CurrentLevel = 1;
                SceneNavigator.CampaignStep = 1;
            }
        }
        SceneNavigator.ClearHistory();
        SceneNavigator.SceneHistory.Push(GameLiterals.MenuSceneName);
        if (!SceneNavigator.ReplayMode) SoldierStorage.ProcessMissionOutcome();
        else SoldierStorage.ClearRoster();
        CloudSaveManager.Save();
        CloudSaveManager.SaveRoster();
        return completed;
    }

    int[] specialistCounts = new int[0];
    SoldierStorage.SoldierData[] squadRoster;

    // The reward kinds of winning mission m over the best completed before: each mission between
    // pays its own kind once.
    public static int[] RewardKinds(int m, int best)
    {
        if (best >= m) return new int[0];
        switch (m)
        {
            case 1: return new[] { 27 };
            case 2: return best == 0 ? new[] { 27, 28 } : new[] { 28 };
            case 3:
                if (best == 0) return new[] { 27, 28, 29 };
                if (best == 1) return new[] { 28, 29 };
                return new[] { 29 };
            default: return new int[0];
        }
    }

    void FindLabels()
    {
        Transform root = transform.parent;
        titleLabel = Label(Child(root, GameLiterals.ResultsTitleName));
        subtitleLabel = Label(Child(root, GameLiterals.ResultsSubtitleName));
        Transform panel = Child(root, GameLiterals.SummaryPanelName);
        rewardCountText = Label(Child(Child(panel, GameLiterals.RewardRowName), GameLiterals.RowValueChildName));
        totalText = Label(Child(Child(panel, GameLiterals.TotalRowName), GameLiterals.RowValueChildName));
        Transform group = Child(root, GameLiterals.MissionIconGroupName);
        for (int i = 0; i < 3; i++)
        {
            icons[i] = Child(group, GameLiterals.MissionIconPrefix + i);
            Transform effect = Child(group, GameLiterals.IconEffectPrefix + i);
            iconEffects[i] = effect != null ? effect.GetComponent<ParticleSystem>() : null;
        }
    }

    static Transform Child(Transform parent, string name)
    {
        return parent != null ? parent.FindChildNamed(name) : null;
    }

    static SpriteText Label(Transform t)
    {
        return t != null ? t.GetComponent<SpriteText>() : null;
    }

    void MoveRowsToFixedLayer()
    {
        Transform rows = Child(transform.parent, GameLiterals.ResultsRowGroupName);
        if (rows == null) return;
        int layer = LayerMask.NameToLayer(GameLiterals.FixedRowsLayer);
        for (int i = 0; i < rows.childCount; i++)
            rows.GetChild(i).gameObject.layer = layer;
    }

    void ReportScore()
    {
        if (!GameCenterBinding.IsGameCenterAvailable() || !GameCenterBinding.IsPlayerAuthenticated()) return;
        GameCenterBinding.ReportScore(ScoreOf(PlayerMoney.LifetimeMoney, PlayerMoney.KeptMoney),
                                      GameLiterals.EarningsLeaderboardId);
    }

    // The lifetime earnings above the base amount, in 64 bits.
    public static long ScoreOf(long lifetime, int baseAmount)
    {
        return lifetime - (long)baseAmount;
    }

    void ShowCompletedIcons()
    {
        // Only the missions completed light up, as many as the level list shows for the level;
        // the others stay dark whatever the scene's renderers started with.
        int shown = Math.Max(missionPlayed, previousBest);
        for (int i = 0; i < 3; i++)
            if (icons[i] != null && icons[i].renderer != null) icons[i].renderer.enabled = i < shown;
    }

    void FillSummaryRows()
    {
        Transform panel = Child(transform.parent, GameLiterals.SummaryPanelName);
        int total = LevelStats.TotalValue();
        SetRow(panel, 0, Grouped(total));
        SetRow(panel, 1, Grouped(winBonus));
        SetRow(panel, 2, GameLiterals.SummaryRow2Text);
        SetRow(panel, 3, Grouped(total + winBonus));
    }

    static void SetRow(Transform panel, int row, string text)
    {
        SpriteText label =
            Label(Child(Child(panel, GameLiterals.SummaryRowPrefix + row), GameLiterals.RowValueChildName));
        if (label != null) label.SetText(text);
    }

    static string Grouped(int value)
    {
        return GameUtility.GroupThousands(value.ToString());
    }

    static readonly ItemType[] SpecialistFigureOrder = {
        ItemType.SpecialUnitA, ItemType.SpecialUnitD, ItemType.SpecialUnitC, ItemType.SpecialUnitE,
        ItemType.SpecialUnitB,
    };
    static readonly int[] SpecialistRecords = { 0, 1, 2, 4, 5 };

    GameObject SpecialistFigure(int index)
    {
        switch (index)
        {
            case 0: return specialistFigureType1Prefab;
            case 1: return specialistFigureType4Prefab;
            case 2: return specialistFigureType3Prefab;
            case 3: return specialistFigureType20Prefab;
            default: return specialistFigureType2Prefab;
        }
    }

    // One figure per soldier of the squad that went out (the roster as it was before it was
    // handed back) and per specialist type taken along, each soldier with the badge of the rank
    // he started with, changing to the new one after the delay when he was promoted.
    void ShowSquad()
    {
        SoldierStorage.SoldierData[] roster = squadRoster;
        if (roster == null) return;
        int count = roster.Length;
        foreach (int owned in specialistCounts)
            count += owned;
        int slot = 0;
        squadDelay += iconDelayTotal;
        float delay = squadDelay;
        for (int i = 0; i < roster.Length; i++)
        {
            SoldierStorage.SoldierData soldier = roster[i];
            float x = SquadLineUp.SlotX(slot, count);
            GameObject figure;
            if (!soldier.dead)
            {
                figure = SpawnFigure(soldierFigurePrefab, slot, count);
                if (figure != null) SquadDeployer.ApplySkin(figure.transform, soldier.look);
            }
            else
            {
                figure = SpawnFigure(fallenMarkerPrefab, slot, count);
                if (figure != null) figure.transform.Translate(new Vector3(0, 4, 0));
            }
            slot++;
            int newRank = SoldierStorage.RankFromExperience(soldier.experience);
            // A start rank missing for this slot (the ranks were taken before the squad was
            // complete) shows the current rank, so the badge simply does not change.
            int oldRank = startRanks != null && i < startRanks.Length ? (int)startRanks[i] : newRank;
            if (rankBadgePrefab == null) continue;
            GameObject badge = SquadLineUp.PlaceBadge(rankBadgePrefab, x, LineUpZ, oldRank);
            StartCoroutine(Promotion(delay, figure, badge, oldRank, newRank));
            if (!fanfareStarted && figure != null && figure.GetComponent<UnitBase>() != null && oldRank != newRank)
            {
                fanfareStarted = true;
                StartCoroutine(PlayFanfareAfter(delay > FanfareLead ? delay - FanfareLead : 0f));
            }
            SpriteText nameLabel = badge.GetComponentInChildren<SpriteText>();
            if (nameLabel != null) nameLabel.SetText(SceneNavigator.ReplayMode ? "" : soldier.name);
        }
        for (int k = 0; k < SpecialistFigureOrder.Length; k++)
        {
            if (specialistCounts[k] <= 0) continue;
            if (SoldierStorage.SpecialAvailable[SpecialistRecords[k]])
            {
                SpawnFigure(SpecialistFigure(k), slot, count);
            }
            else
            {
                GameObject marker = SpawnFigure(fallenMarkerPrefab, slot, count);
                if (marker != null) marker.transform.Translate(new Vector3(0, 4, 0));
            }
            slot++;
        }
    }

    // A figure whose prefab the scene lacks is left out of the line-up, with one log line.
    public GameObject SpawnFigure(GameObject prefab, int slot, int count)
    {
        if (prefab == null)
        {
            if (!missingFigureLogged) Debug.LogWarning(GameLiterals.MissingFigureWarning);
            missingFigureLogged = true;
            return null;
        }
        GameObject figure = SquadLineUp.PlaceFigure(prefab, SquadLineUp.SlotX(slot, count), LineUpZ, 1.2f, null);
        figuresPlaced++;
        return figure;
    }

    IEnumerator Promotion(float delay, GameObject figure, GameObject badge, int oldRank, int newRank)
    {
        yield return new WaitForSeconds(delay);
        if (oldRank == newRank) yield break;
        if (figure != null && figure.GetComponent<UnitBase>() != null)
            SquadLineUp.Celebrate(figure, GameLiterals.CheerState);
        StartCoroutine(BadgeChange(badgeDelay, badge, newRank));
    }

    IEnumerator BadgeChange(float delay, GameObject badge, int newRank)
    {
        yield return new WaitForSeconds(delay);
        if (badge == null) yield break;
        SquadLineUp.Promote(badge, promotionEffectPrefab, newRank);
        badgeChanges++;
        StartCoroutine(PlayRankUpSoundAfter(rankUpSoundDelay));
    }

    IEnumerator PlayFanfareAfter(float delay)
    {
        yield return new WaitForSeconds(delay);
        fanfaresPlayed++;
        if (fanfareSound != null) AudioSource.PlayClipAtPosition(fanfareSound, Vector3.zero);
    }

    IEnumerator PlayRankUpSoundAfter(float delay)
    {
        yield return new WaitForSeconds(delay);
        rankUpSoundsPlayed++;
        if (rankUpSound != null) AudioSource.PlayClipAtPosition(rankUpSound, Vector3.zero);
    }

    void Update()
    {
        if (!titleShown && titleLabel != null)
        {
            if (titleLabel.Text == titleText) titleShown = true;
            titleLabel.SetText(titleText);
        }
        if (!subtitleShown && subtitleLabel != null)
        {
            if (subtitleLabel.Text == subtitleText) subtitleShown = true;
            subtitleLabel.SetText(subtitleText);
        }
        float t = Time.timeSinceLevelLoad + IconPopGap * previousBest;
        for (int i = previousBest; i < missionPlayed && i < 3; i++)
            if (i * IconPopGap + IconPopStart < t) StartIconPop(i, t);
        for (int i = previousBest; i < missionPlayed && i < 3; i++)
        {
            float s = IconScale;
            if (iconStartTimes[i] > 0)
            {
                float p = Mathf.Min((t - iconStartTimes[i]) * IconPopLength, IconPopLength);
                s = s * BounceEase(p, 0, 1, IconPopLength);
            }
            else
            {
                s = 0;
            }
            if (icons[i] != null) icons[i].localScale = new Vector3(s, IconHeightShare * s, s);
        }
        CountUp();
    }

    void CountUp()
    {
        if (!(countingIcon[0] || countingIcon[1] || countingIcon[2])) return;
        if (countedAmount >= countTarget || countedAmount >= iconRewardTotal) return;
        if (countTimer <= 0)
        {
            countTimer = countTick;
            countedAmount += Random.Range(stepMin, stepMax);
            if (countedAmount > countTarget) countedAmount = countTarget;
            if (rewardCountText != null) rewardCountText.SetText(Grouped(countedAmount));
            if (totalText != null) totalText.SetText(Grouped(baseAmount + countedAmount));
        }
        else
        {
            countTimer -= Time.deltaTime;
        }
    }

    void StartIconPop(int i, float t)
    {
        if (iconStartTimes[i] > 0) return;
        iconStartTimes[i] = t;
        if (iconEffects[i] != null) iconEffects[i].Play();
        StartCoroutine(IconSound());
        StartCoroutine(IconReward(i));
    }

    IEnumerator IconSound()
    {
        yield return new WaitForSeconds(IconSoundDelay);
        iconSoundsPlayed++;
        if (iconSound != null) AudioSource.PlayClipAtPosition(iconSound, Vector3.zero);
    }

    IEnumerator IconReward(int i)
    {
        yield return new WaitForSeconds(IconSoundDelay);
        int reward = GameSettings.GetReward(FirstIconKind + i);
        baseAmount = LevelStats.TotalValue() + winBonus;
        countTarget += reward;
        for (int k = 0; k < 3; k++)
            countingIcon[k] = k == i;
        stepMin = (int)(stepMinFraction * reward);
        stepMax = (int)(stepMaxFraction * reward);
        if (rewardSound != null)
        {
            rewardSoundsPlayed++;
            AudioSource.PlayClipAtPosition(rewardSound, Vector3.zero);
        }
    }

    // The bounce-out ease, in single precision: c + b exactly at t = d.
    public static float BounceEase(float t, float b, float c, float d)
    {
        float x = t / d;
        if (x < 1f / 2.75f) return c * (7.5625f * x * x) + b;
        if (x < 2f / 2.75f)
        {
            x -= 1.5f / 2.75f;
            return c * (7.5625f * x * x + 0.75f) + b;
        }
        if (x < 2.5f / 2.75f)
        {
            x -= 2.25f / 2.75f;
            return c * (7.5625f * x * x + 0.9375f) + b;
        }
        x -= 2.625f / 2.75f;
        return c * (7.5625f * x * x + 0.984375f) + b;
    }

    public void OnContinue()
    {
        if (!SceneNavigator.ReplayMode)
        {
            if (campaignCompleted)
            {
                SceneNavigator.ResetStoryFlags();
                SaveBoth();
                Load(GameLiterals.EndingSceneName);
            }
            else if (SceneNavigator.CurrentLevel == 11 && !SceneNavigator.StorySeen[1])
            {
                SceneNavigator.StorySeen[1] = true;
                SaveBoth();
                Load(GameLiterals.StoryMiddleSceneName);
            }
            else if (SceneNavigator.CurrentLevel == 21 && !SceneNavigator.StorySeen[2])
            {
                SceneNavigator.StorySeen[2] = true;
                SaveBoth();
                Load(GameLiterals.StoryLateSceneName);
            }
            else
            {
                Load(GameLiterals.BarracksSceneName);
            }
        }
        else if (won)
        {
            SceneNavigator.ReplayMode = false;
            Load(GameLiterals.LevelListSceneName);
        }
        else
        {
            Load(GameLiterals.BarracksSceneName);
        }
    }

    static void SaveBoth()
    {
        CloudSaveManager.Save();
        CloudSaveManager.SaveRoster();
    }

    static void Load(string scene)
    {
        SceneNavigator.LoadScene(scene, TransitionDepth);
    }

    public void OnMenu()
    {
        SceneNavigator.LoadScene(GameLiterals.MenuSceneName);
    }

    public void OnShareFacebook()
    {
        shareToFacebook = true;
        ShowSharePrompt(GameLiterals.FacebookPromptKey);
    }

    public void OnShareTwitter()
    {
        shareToFacebook = false;
        ShowSharePrompt(GameLiterals.TwitterPromptKey);
    }

    static void ShowSharePrompt(string promptKey)
    {
        EtceteraBinding.ShowAlertWithTitleMessageAndButtons(GameLiterals.ShareAlertTitle, LocalizedText.Get(promptKey),
                                                            LocalizedText.Get(GameLiterals.ShareCancelKey),
                                                            LocalizedText.Get(GameLiterals.ShareConfirmKey));
    }

    public void OnAlertButton(string button)
    {
        if (button != LocalizedText.Get(GameLiterals.ShareConfirmKey)) return;
        int n = GetSharedLevelNumber();
        if (shareToFacebook)
            SocialSharing.PostFacebookGraph(
                String.Format(LocalizedText.Get(GameLiterals.ShareGraphMessageKey), n), GameLiterals.ShareGraphLink,
                LocalizedText.Get(GameLiterals.ShareGraphNameKey), GameLiterals.ShareGraphCaption,
                LocalizedText.Get(GameLiterals.ShareGraphDescriptionKey));
        else
            SocialSharing.PostTwitterStatus(String.Format(LocalizedText.Get(GameLiterals.ShareStatusKey), n));
    }

    // The level the result is for: the replayed one, the last after the campaign wrapped, else
    // the one just left behind.
    public static int GetSharedLevelNumber()
    {
        if (SceneNavigator.ReplayMode) return SceneNavigator.CurrentLevel;
        if (SceneNavigator.CampaignStep == 1) return LevelTable.LevelCount;
        return SceneNavigator.CurrentLevel - 1;
    }
}
