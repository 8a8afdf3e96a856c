// Decides whether a mission is won or lost. It sits on the mission's extraction zone (a sphere
// trigger) and checks the objectives once per check interval: it shows the briefing and the
// objective, extraction, victory and defeat messages through the controller object's hint popup,
// hands hostages over at the zone, freezes the battle at the end, and finally pays the completion
// bonus, reports the mission (MissionController.Analytics.cs) and loads the results scene. The end
// is decided once: after it no check runs, and the finish runs at most once.
using System.Collections;
using System.Collections.Generic;
using KorvaEngine;

// The mission's objectives; the value names also form text keys.
public enum ObjectiveType
{
    KillAllEnemies = 0,
    DestroyAllTargets = 1,
    ClearBothGroups = 2,
    KillAllSecondEnemies = 3,
    RescueHostages = 4,
    RescueHostagesB = 5,
    ClearThirdGroup = 6,
    SurviveWaves = 7,
    ReachExtraction = 8,
    DestroyMarkedTargets = 9,
}

public partial class MissionController : MonoBehaviour
{
    public const int ObjectiveCount = 10;

    // The hint popup's message ids.
    public const int BriefingMessage = 0;
    public const int VictoryMessage = 1;
    public const int DefeatMessage = 2;
    public const int ObjectiveDoneMessage = 9;
    public const int SecondRescueFailedMessage = 15;
    public const int RescueFailedMessage = 16;
    public const int ExtractionMessage = 17;
    public const int ExtractionMessageIndex = 11;

    public const float HostageFailureDelayFactor = 1.35f;
    public const float RayRise = 100f;
    public const float RayLength = 1000f;
    public const float ProtectedHealth = 10000000f;
    public const float CelebrationSpread = 1.5f;  // seconds, times Random.value
    public const int CompletionBonusKind = 14;    // money without a popup

    public Transform CachedTransform;
    public ObjectiveType[] Objectives = new ObjectiveType[0];
    public float[] WaveDelays = new float[0];
    public GameObject[] WaveSpawners = new GameObject[0];
    public Transform ExtractionMarker;
    public GameObject[] Hostages = new GameObject[0];
    public GameObject VictoryPrefab;
    public GameObject DefeatPrefab;
    public GameObject ControllerObject;
    public bool EndWithoutExtraction = true;
    public float VictoryDelay = 4.0f;
    public bool DirectEndStarted;
    public float FinishDelay;
    public float DefeatMessageDelay = 1.5f;
    public float VictoryMessageDelay = 1.5f;
    public float CheckInterval = 1.0f;
    public float CheckTimer;
    public bool Ended;
    public float WaveTimer;
    public int WaveIndex;
    // The last wave the message between waves was shown before (0: none yet).
    public int WaveMessageShown;
    public bool HostagePhase;
    public bool HostagesSecured;
    public float MarkerHeight = 0.5f;
    public bool ExtractionActive;
    public bool SquadInZone;
    public bool[] ObjectiveDone = new bool[ObjectiveCount];
    public bool DefeatShown;
    public Vector3 LastSquadPosition;
    public bool unusedFlag = true;

    // Set once the finish is under way: a second end in the same check starts no second finish.
    bool finishStarted;
    bool finished;
    readonly HashSet<string> missingTags = new HashSet<string>();
    bool warnedNoPopup;

    void Start()
    {
        CachedTransform = transform;
        CheckTimer = CheckInterval;
        Hostages = Tagged(GameLiterals.HostageTag);
        StartCoroutine(ObjectivesPopupAfter(1.0f));
        StartCoroutine(AnalyticsAfter(0.5f));
        ControllerObject = FindOne(GameLiterals.ControllerTag);
        LevelStats.LevelInProgress = true;
    }

    IEnumerator ObjectivesPopupAfter(float delay)
    {
        yield return new WaitForSeconds(delay);
        HintPopup popup = Popup();
        if (popup != null) popup.ShowObjectives(BriefingMessage, GameSettings.HintDisplayTime, Objectives);
    }

    IEnumerator AnalyticsAfter(float delay)
    {
        yield return new WaitForSeconds(delay);
        StartAnalytics();
    }

    void Update()
    {
        if (!LevelStats.MissionRunning || Ended) return;
        TickTimers();
        if (CheckTimer > 0) return;
        CheckTimer = CheckInterval;
        RunCheck();
    }

    void TickTimers()
    {
        float dt = Time.deltaTime;
        WaveTimer -= dt;
        CheckTimer -= dt;
    }

    // One check: the squad, then each open objective in briefing order, then the end. A check
    // that decides the end stops there.
    public void RunCheck()
    {
        CheckSquadLost();
        foreach (ObjectiveType objective in Objectives)
        {
            if (Ended) return;
            if (ObjectiveDone[Index(objective)]) continue;
            CheckObjective(objective);
        }
        if (Ended || !AllObjectivesDone()) return;
        if (!EndWithoutExtraction && !ExtractionActive) SpawnExtraction();
        if (EndWithoutExtraction)
        {
            if (DirectEndStarted) return;
            DirectEndStarted = true;
            ProtectSurvivors();
            Ended = true;
            StartCoroutine(VictoryAfter(VictoryDelay));
        }
        else if (SquadReachedExtraction())
        {
            Victory();
        }
    }

    // Values of 10 and above count as the first objective.
    static int Index(ObjectiveType objective)
    {
        int value = (int)objective;
        return value >= 0 && value < ObjectiveCount ? value : 0;
    }

    public bool IsEnded()
    {
        return Ended;
    }

    public bool IsExtractionActive()
    {
        return ExtractionActive;
    }

    public bool IsObjectiveDone(ObjectiveType objective)
    {
        int value = (int)objective;
        return value >= 0 && value < ObjectiveCount && ObjectiveDone[value];
    }

    public bool HasRescueObjective()
    {
        return System.Array.IndexOf(Objectives, ObjectiveType.RescueHostages) >= 0;
    }

    public bool AllObjectivesDone()
    {
        foreach (ObjectiveType objective in Objectives)
        {
            if (objective == ObjectiveType.ReachExtraction) continue;
            if (!ObjectiveDone[Index(objective)]) return false;
        }
        return true;
    }

    public string GetObjectivesText()
    {
        System.Text.StringBuilder text = new System.Text.StringBuilder();
        for (int i = 0; i < Objectives.Length; ++i)
        {
            if (i > 0) text.Append(GameLiterals.ObjectiveSeparator);
            text.Append(GameLiterals.ObjectivePrefix);
            text.Append(LocalizedText.Get(GameLiterals.ObjectiveKeyPrefix + Objectives[i]));
        }
        return text.ToString();
    }

    void CheckObjective(ObjectiveType objective)
    {
        switch (objective)
        {
            case ObjectiveType.DestroyAllTargets:
                if (Tagged(GameLiterals.ObjectiveTag).Length == 0) Done(objective);
                break;
            case ObjectiveType.ClearBothGroups:
                if (Tagged(GameLiterals.FirstStructureTag).Length == 0 &&
                    Tagged(GameLiterals.SecondStructureTag).Length == 0)
                    Done(objective);
                break;
            case ObjectiveType.KillAllSecondEnemies:
                if (AllEliminated(GameLiterals.SecondEnemyTag)) Done(objective);
                break;
            case ObjectiveType.RescueHostages:
                CheckHostages(objective, RescueFailedMessage);
                break;
            case ObjectiveType.RescueHostagesB:
                CheckHostages(objective, SecondRescueFailedMessage);
                break;
            case ObjectiveType.ClearThirdGroup:
                if (Tagged(GameLiterals.ThirdGroupTag).Length == 0) Done(objective);
                break;
            case ObjectiveType.SurviveWaves:
                CheckWaves();
                break;
            case ObjectiveType.ReachExtraction:
                ObjectiveDone[(int)objective] = true;
                break;
            case ObjectiveType.DestroyMarkedTargets:
                if (MarkedTargetCount() == 0) Done(objective);
                break;
            default:
                if (AllEliminated(GameLiterals.EnemySoldierTag)) Done(objective);
                break;
        }
    }

    void Done(ObjectiveType objective)
    {
        HintPopup popup = Popup();
        if (popup != null) popup.ShowObjectiveDone(ObjectiveDoneMessage, GameSettings.HintDisplayTime, (int)objective);
        ObjectiveDone[Index(objective)] = true;
    }

    // Every unit of the tag is dead or out of action; none at all counts too.
    bool AllEliminated(string tag)
    {
        foreach (GameObject unit in Tagged(tag))
        {
            UnitBase body = unit.GetComponent<UnitBase>();
            if (body != null && !body.dead && !body.dying) return false;
        }
        return true;
    }

    int MarkedTargetCount()
    {
        int count = 0;
        foreach (GameObject target in Tagged(GameLiterals.ObjectiveTag))
        {
            ObjectiveTarget marked = target.GetComponent<ObjectiveTarget>();
            if (marked != null && marked.statKind == ObjectiveTarget.MarkedKind) count++;
        }
        return count;
    }

    void CheckWaves()
    {
        if (WaveIndex == WaveSpawners.Length)
        {
            if (AllEliminated(GameLiterals.EnemySoldierTag)) Done(ObjectiveType.SurviveWaves);
            return;
        }
        if (Tagged(GameLiterals.EnemySoldierTag).Length == 0) WaveTimer = 0;
        if (WaveTimer > 0) return;
        if (WaveIndex > 0 && WaveIndex < WaveSpawners.Length && WaveMessageShown < WaveIndex + 1 &&
            ShowWaveMessage())
        {
            // The next wave comes at the first check after the player closes the message.
            WaveMessageShown = WaveIndex + 1;
            return;
        }
        if (WaveDelays.Length > 0) WaveTimer = WaveDelays[Mathf.Min(WaveIndex, WaveDelays.Length - 1)];
        if (WaveIndex >= WaveSpawners.Length) return;
        GameObject spawner = WaveSpawners[WaveIndex];
        EffectTrigger trigger = spawner != null ? spawner.GetComponent<EffectTrigger>() : null;
        if (trigger != null) trigger.TriggerAll();
        WaveIndex++;
    }

    // The in-game message between waves: it pauses the game until the player closes it, and the
    // controls hide under it (its close brings them back). False when the bundle has none.
    bool ShowWaveMessage()
    {
        Object loaded = Resources.Load(GameLiterals.InGameMessagePath);
        if (loaded == null) return false;
        GameObject marker = GameObject.FindWithTag(GameLiterals.EffectMarkerTag);
        MenuController controls = marker != null ? marker.GetComponent<MenuController>() : null;
        if (controls != null) controls.HideControls();
        Instantiate(loaded);
        return true;
    }

    void CheckHostages(ObjectiveType objective, int failureMessage)
    {
        bool allSafe = true, allGone = true;
        foreach (GameObject hostage in Hostages)
        {
            if (hostage == null) continue;
            allGone = false;
            ScriptedUnit unit = hostage.GetComponent<ScriptedUnit>();
            if (unit != null && !unit.safe)
            {
                allSafe = false;
                break;
            }
        }
        bool allDead = true;
        foreach (GameObject hostage in Hostages)
        {
            if (hostage == null) continue;
            UnitBase unit = hostage.GetComponent<UnitBase>();
            if (unit == null || !unit.dead)
            {
                allDead = false;
                break;
            }
        }
        if (allDead || allGone)
        {
            HintPopup popup = Popup();
            if (popup != null) popup.ShowMessage(failureMessage, GameSettings.MessageDisplayTime);
            StartCoroutine(DefeatMessageAfter(DefeatMessageDelay));
            Ended = true;
            StartFinish(HostageFailureDelayFactor * FinishDelay, false);
        }
        else if (allSafe)
        {
            HintPopup popup = Popup();
            if (popup != null)
                popup.ShowObjectiveDone(ObjectiveDoneMessage, GameSettings.HintDisplayTime, (int)objective);
        }
        ObjectiveDone[Index(objective)] = allSafe;
    }

    public void CheckSquadLost()
    {
        GameObject[] squad = Tagged(GameLiterals.SquadTag);
        if (squad.Length > 0)
        {
            LastSquadPosition = squad[0].transform.position;
            return;
        }
        if (Tagged(GameLiterals.SecondSquadTag).Length > 0) return;
        HideHud();
        if (DefeatPrefab != null) Object.Instantiate(DefeatPrefab);
        LevelStats.MissionRunning = false;
        RecordWipePosition(LastSquadPosition);
        StartCoroutine(DefeatMessageAfter(DefeatMessageDelay));
        Ended = true;
        StartFinish(GameSettings.EndOfLevelDelay, false);
    }

    IEnumerator DefeatMessageAfter(float delay)
    {
        yield return new WaitForSeconds(delay);
        if (!DefeatShown)
        {
            DefeatShown = true;
            HintPopup popup = Popup();
            if (popup != null) popup.ShowMessage(DefeatMessage, GameSettings.MessageDisplayTime);
        }
    }

    IEnumerator VictoryAfter(float delay)
    {
        yield return new WaitForSeconds(delay);
        Victory();
    }

    void Victory()
    {
        FreezeForVictory();
        ProtectSurvivors();
        StartCoroutine(VictoryMessageAfter(VictoryMessageDelay));
        Ended = true;
        StartFinish(FinishDelay, true);
    }

    IEnumerator VictoryMessageAfter(float delay)
    {
        yield return new WaitForSeconds(delay);
        HintPopup popup = Popup();
        if (popup != null) popup.ShowMessage(VictoryMessage, GameSettings.MessageDisplayTime);
    }

    // The zone opens: the message, and the marker on the ground below the zone.
    public void SpawnExtraction()
    {
        HintPopup popup = Popup();
        if (popup != null)
            popup.ShowTimedMessage(ExtractionMessage, GameSettings.MissionNoticeTime, ExtractionMessageIndex);
        OpenZone();
    }

    public void ForceExtraction()
    {
        if (ExtractionActive) return;
        OpenZone();
        HostagePhase = true;
    }

    void OpenZone()
    {
        ExtractionActive = true;
        if (ExtractionMarker == null) return;
        ExtractionMarker =
            (Transform)Object.Instantiate(ExtractionMarker, CachedTransform.position, CachedTransform.rotation);
        int ground = 1 << LayerMask.NameToLayer(GameLiterals.GroundLayer);
        RaycastHit hit;
        Vector3 from = CachedTransform.position + new Vector3(0, RayRise, 0);
        if (Physics.Raycast(from, Vector3.down, out hit, RayLength, ground))
            ExtractionMarker.position = hit.point + new Vector3(0, MarkerHeight, 0);
    }

    public bool SquadReachedExtraction()
    {
        bool reached = SquadInZone;
        if (!reached)
        {
            GameObject[] squad = Tagged(GameLiterals.SquadTag);
            SphereCollider zone = GetComponent<SphereCollider>();
            if (squad.Length > 0 && zone != null)
            {
                Vector3 sum = Vector3.zero;
                foreach (GameObject member in squad)
                    sum += member.transform.position;
                reached = Vector3.Distance(sum / squad.Length, CachedTransform.position) < zone.radius;
            }
        }
        if (reached && Objectives.Length > 0 && Objectives[0] == ObjectiveType.ReachExtraction)
        {
            HintPopup popup = Popup();
            if (popup != null)
                popup.ShowObjectiveDone(ObjectiveDoneMessage, GameSettings.HintDisplayTime,
                                        (int)ObjectiveType.ReachExtraction);
        }
        return reached;
    }

    void OnTriggerEnter(Collider other)
    {
        GameObject entering = other.gameObject;
        if (entering.CompareTag(GameLiterals.SquadTag) && ExtractionActive) SquadInZone = true;
        if (!entering.CompareTag(GameLiterals.HostageTag) || HostagesSecured || !HostagePhase || !HasRescueObjective())
            return;
        ScriptedUnitVariant arrived = entering.GetComponent<ScriptedUnitVariant>();
        if (arrived == null || arrived.secured) return;
        foreach (GameObject hostage in Hostages)
        {
            if (hostage == null) continue;
            ScriptedUnitVariant follower = hostage.GetComponent<ScriptedUnitVariant>();
            if (follower == null || follower.leader != entering) continue;
            if (arrived.leaderAssigned && arrived.leader != null) follower.Follow(arrived.leader);
            else follower.FindLeader();
        }
        arrived.StopFollowing();
        arrived.secured = true;
        arrived.safe = true;
        foreach (GameObject hostage in Hostages)
        {
            if (hostage == null) continue;
            ScriptedUnitVariant unit = hostage.GetComponent<ScriptedUnitVariant>();
            if (unit != null && !unit.secured) return;
        }
        StopMarkerEffect();
        HostagesSecured = true;
    }

    // Squad members and living hostages cannot be hurt any more.
    public void ProtectSurvivors()
    {
        Protect(GameLiterals.SquadTag);
        Protect(GameLiterals.HostageTag);
    }

    void Protect(string tag)
    {
        foreach (GameObject survivor in Tagged(tag))
        {
            UnitBase unit = survivor.GetComponent<UnitBase>();
            if (unit != null && unit.dead) continue;
            UnitHealth health = survivor.GetComponent<UnitHealth>();
            if (health == null) continue;
            health.Maximum = ProtectedHealth;
            health.Current = health.Maximum;
        }
    }

    public void HideHud()
    {
        GameObject first = GameObject.Find(GameLiterals.FirstHudObjectName);
        GameObject second = GameObject.Find(GameLiterals.SecondHudObjectName);
        if (first == null || second == null) return;
        first.transform.localScale = Vector3.zero;
        second.transform.localScale = Vector3.zero;
    }

    void StopMarkerEffect()
    {
        if (ExtractionMarker == null) return;
        Transform effect = ExtractionMarker.Find(GameLiterals.MarkerEffectChildName);
        if (effect != null && effect.particleSystem != null) effect.particleSystem.Stop();
    }

    // The battle stops: HUD hidden, enemies and markers stopped, the camera still, the squad
    // celebrating.
    public void FreezeForVictory()
    {
        HideHud();
        if (VictoryPrefab != null) Object.Instantiate(VictoryPrefab);
        LevelStats.MissionRunning = false;
        StopMarkerEffect();
        StopEnemies(GameLiterals.EnemySoldierTag, true);
        StopEnemies(GameLiterals.SecondEnemyTag, true);
        StopEnemies(GameLiterals.ThirdEnemyTag, false);
        RetireParentMarkers(GameLiterals.FirstEmplacementTag);
        RetireParentMarkers(GameLiterals.SecondEmplacementTag);
        foreach (GameObject target in Tagged(GameLiterals.ObjectiveTag))
            RetireMarker(target);
        Camera main = Camera.main;
        if (main != null)
        {
            BattleCamera follow = main.GetComponent<BattleCamera>();
            if (follow != null) follow.lookAhead = 0;
            CameraZoomControl zoom = main.GetComponent<CameraZoomControl>();
            if (zoom != null) zoom.StartAutoZoom(true);
        }
        foreach (GameObject member in Tagged(GameLiterals.SquadTag))
            StartCoroutine(CelebrateAfter(Random.value * CelebrationSpread, member));
    }

    void StopEnemies(string tag, bool retireMarkers)
    {
        foreach (GameObject enemy in Tagged(tag))
        {
            EnemyUnit unit = enemy.GetComponent<EnemyUnit>();
            if (unit != null)
                unit.aiActive = unit.reactive = unit.alerted = unit.targetForced = unit.targetsReady = false;
            if (retireMarkers) RetireMarker(enemy);
        }
    }

    // An emplacement stops firing (its gun no longer takes targets) and its nest's ring goes.
    void RetireParentMarkers(string tag)
    {
        foreach (GameObject emplacement in Tagged(tag))
        {
            TurretBase gun = emplacement.GetComponentInChildren<TurretBase>();
            if (gun != null) gun.Deactivate();
            Transform parent = emplacement.transform.parent;
            if (parent != null) RetireMarker(parent.gameObject);
        }
    }

    static void RetireMarker(GameObject target)
    {
        TargetMarker marker = target.GetComponent<TargetMarker>();
        if (marker != null) marker.Retire();
    }

    IEnumerator CelebrateAfter(float delay, GameObject member)
    {
        yield return new WaitForSeconds(delay);
        if (member == null) yield break;
        SquadSoldier soldier = member.GetComponent<SquadSoldier>();
        if (soldier != null) soldier.Celebrate();
    }

    // The finish of a decided mission, started once whatever ended it.
    void StartFinish(float delay, bool won)
    {
        if (finishStarted) return;
        finishStarted = true;
        StartCoroutine(FinishAfter(delay, won));
    }

    IEnumerator FinishAfter(float delay, bool won)
    {
        if (won) UnlockVictoryAchievements();
        else UnlockDefeatAchievements();
        yield return new WaitForSeconds(delay);
        FinishMission(won);
    }

    // By build index: the missions of levels 10, 20 and 30 sit at 11, 21 and 31.
    public void UnlockVictoryAchievements()
    {
        int level = Application.loadedLevel;
        if (level == 11) GameCenterController.UnlockAchievement(17);
        else if (level == 21) GameCenterController.UnlockAchievement(18);
        else if (level == 31) GameCenterController.UnlockAchievement(19);
    }

    public void UnlockDefeatAchievements()
    {
        if (Application.loadedLevel == 2) GameCenterController.UnlockAchievement(6);
    }

    public void FinishMission(bool won)
    {
        if (finished) return;
        finished = true;
        if (won)
        {
            LevelStats.BonusAwarded = true;
            LevelStats.Add(GameSettings.GetReward(CompletionBonusKind), Vector3.zero, 0, CompletionBonusKind);
            SoldierStorage.AddExperienceToAll((float)GameSettings.CompletionExperience());
            if (!SceneNavigator.ReplayMode) SceneNavigator.AttemptCount = 0;
        }
        LevelStats.LevelInProgress = false;
        ReportMissionEnd(won, false);
        foreach (GameObject member in Tagged(GameLiterals.SquadTag))
        {
            Animation clips = member.animation;
            if (clips != null) clips.Stop();
        }
        SceneNavigator.LoadScene(GameLiterals.ResultsSceneName, 0);
    }

    HintPopup Popup()
    {
        HintPopup popup = ControllerObject != null ? ControllerObject.GetComponent<HintPopup>() : null;
        if (popup == null && !warnedNoPopup)
        {
            warnedNoPopup = true;
            Debug.LogWarning(GameLiterals.NoMissionPopupWarning);
        }
        return popup;
    }

    // The objects of a tag; none, with one log line per tag, in a level that does not declare it.
    GameObject[] Tagged(string tag)
    {
        try
        {
            return GameObject.FindGameObjectsWithTag(tag);
        }
        catch (KorvaException)
        {
            if (missingTags.Add(tag)) Debug.LogWarning(string.Format(GameLiterals.UndeclaredTagWarning, tag));
            return new GameObject[0];
        }
    }

    GameObject FindOne(string tag)
    {
        GameObject[] found = Tagged(tag);
        return found.Length > 0 ? found[0] : null;
    }
}
