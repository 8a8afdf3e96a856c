// Runs one level of the endless survival mode: clears the scene, spawns the squad, then numbered
// rounds whose budgets are spawned as waves while too few enemies live, with a camera flight into
// the next area every fourth round, until no squad member is left; then the defeat banner, the
// level's report and the results panel, from which the level is retried in place.
using System.Collections;
using KorvaEngine;

public partial class GameFlowController : MonoBehaviour
{
    public const int EnemyTypes = 5;
    public const int LevelStartState = 0;
    public const int DefeatState = 3;
    public const int TipsMessage = 0;
    public const int DefeatBannerKind = 2;
    public const int RoundMessage = 18;
    public const int AreaMessage = 19;
    public const int BonusMessage = 20;

    public HintKind[] tips = new HintKind[0];
    public GameObject creaturePrefab;
    public GameObject enemyPrefab2a;
    public GameObject enemyPrefab2b;
    public GameObject enemyPrefab2c;
    public GameObject enemyPrefab3;
    public GameObject enemyPrefab4;
    public GameObject enemyPrefab5;
    public GameObject[] wavePoints = new GameObject[0];
    public GameObject enemyEntranceEffectPrefab;
    public GameObject creatureEntranceEffectPrefab;
    public GameObject[] enemyEntranceEffects;
    public GameObject[] creatureEntranceEffects;
    public Camera cutsceneCamera;
    public GameObject[] areaBarriers = new GameObject[0];
    public GameObject[] bonusPoints = new GameObject[0];
    public GameObject[] pickupPoints = new GameObject[0];
    public GameObject[] areaBattleEffects = new GameObject[0];
    public GameObject extraBattleEffect;
    public int[] battleEffectCountdowns = new int[0];
    public LevelDescriptor levelInfo;
    public GameObject defeatPrefab;
    public System.Collections.Generic.Dictionary<string, int> counters;
    public string defeatCells = "";
    public GameObject controllerObject;
    public UnitSpawner unitSpawner;
    public bool[] bonusPointFree = new bool[0];
    public float defeatBannerDelay = 1.5f;
    public float checkInterval = 1.0f;
    public float checkCountdown;
    public bool levelOver;
    public float[] growthStart = { 1.0f, 1.0f, 0.13f, 0.2f, 0.08f };
    public float[] growth = new float[EnemyTypes];
    public int[] budgetBase = { 1, 1, 0, 0, 0 };
    public int[] budgetMax = { 2, 12, 4, 3, 3 };
    public int minEnemies = 4;
    public int escalationStartRound = 1;
    public float healthBonusMax = 90f;
    public float statBonusAMax = 80f;
    public float statBonusBMax = 150f;
    public float healthBonusStep = 3.0f;
    public float statBonusAStep = 1.9f;
    public float statBonusBStep = 7.5f;
    public float healthBonus;
    public float statBonusA;
    public float statBonusB;
    public float variantWeightA = 0.34f;
    public float variantWeightB = 0.33f;
    public int[] budget = new int[EnemyTypes];
    public bool flowRunning;
    public bool allSpawned;
    public float spawnCheckInterval = 10.0f;
    public float spawnCheckCountdown;
    public int round;
    public int waveSizeMinStart = 1;
    public int waveSizeMaxStart = 3;
    public int waveSizeMin;
    public int waveSizeMax;
    public float nearDistance = 26.0f;
    public float farDistance = 60.0f;
    public float messageCooldownTime = 2.0f;
    public float messageCooldown;
    public bool poolsCreated;
    public int effectPoolSize = 4;
    public Vector3 parkingPosition = new Vector3(999, 999, 999);
    public int area;
    public int battleEffectDelayRounds = 2;
    public int extraBattleEffectCountdown = -1;
    public bool defeatBannerShown;
    public Vector3 lastSquadPosition;
    public bool countersInitialised;
    public float playStart;
    public int bonusSpawnsDone;
    public int pickupsDone;
    public int bonusSpawnMax = 2;
    public int pickupMax = 3;
    public bool bonusSpawnPending;
    public float bonusIntervalMin = 80f;
    public float bonusIntervalMax = 120f;
    public float bonusCountdown;
    public int lastBonusKind;
    public bool pickupsEnabled;
    public float pickupIntervalMin = 30f;
    public float pickupIntervalMax = 40f;
    public float pickupCountdown;
    public int lastPickupKind;
    public Vector3 pickupOffset = new Vector3(0, 2, 0);

    public static ShuffleBag bonusBag;
    public static ShuffleBag pickupBag;

    // The tags of what a level leaves behind, destroyed in this order at a level start (the
    // level button, the units and the pass-through objects come between the first two groups).
    static readonly string[] FurtherLeftoverTags = {
        GameLiterals.FurtherLeftoverATag, GameLiterals.FurtherLeftoverBTag, GameLiterals.PickupTag,
        GameLiterals.SecondStrikeEffectTag, GameLiterals.PoolATag, GameLiterals.PoolBTag,
    };

    void Awake()
    {
        if (Application.loadedLevelName.Contains(GameLiterals.SpecialSquadModeMarker) && !SceneNavigator.TutorialActive)
            SceneNavigator.TutorialActive = true;
    }

    void Start()
    {
        StartLevel();
    }

    void Update()
    {
        Tick();
    }

    public void StartLevel()
    {
        StopAllCoroutines();

        DestroyTagged(GameLiterals.FirstLeftoverTag);
        SetLevelButtonState(LevelStartState);
        DestroyTagged(GameLiterals.EnemySoldierTag);
        DestroyTagged(GameLiterals.SecondLeftoverTag);
        DestroyTagged(GameLiterals.CreatureTag);
        DestroyTagged(GameLiterals.SquadTag);
        foreach (GameObject passThrough in GameObject.FindGameObjectsWithTag(GameLiterals.ThirdPassThroughTag))
        {
            Transform parent = passThrough.transform.parent;
            Destroy(parent != null ? parent.gameObject : passThrough);
        }
        foreach (string tag in FurtherLeftoverTags)
            DestroyTagged(tag);

        GameObject hud = GameObject.FindWithTag(GameLiterals.ControllerTag);
        if (hud != null)
        {
            SquadController squad = hud.GetComponent<SquadController>();
            if (squad != null) squad.HideStrikeMarkers();
        }
        DestroyTagged(GameLiterals.LastLeftoverTag);

        Camera main = Camera.main;
        if (main != null)
        {
            SurfaceMarkSpawner marks = main.GetComponent<SurfaceMarkSpawner>();
            if (marks != null) marks.ResetPools();
        }

        LevelStats.Reset();
        LevelStats.SquadDeployed = false;

        GameObject holder = GameObject.FindWithTag(GameLiterals.ResultsPanelHolderTag);
        if (holder != null)
        {
            RollingCounter counter = holder.GetComponent<RollingCounter>();
            if (counter != null) counter.ShowAmount(0);
        }

        ResetLevelState();

        foreach (GameObject ground in GameObject.FindGameObjectsWithTag(GameLiterals.GroundTag))
        {
            NewcomerArrival arrival = ground.GetComponent<NewcomerArrival>();
            if (arrival == null) continue;
            arrival.triggered = false;
            if (ground.name.Contains(GameLiterals.BattleEffectsMarker))
                arrival.ResetSignalOnly();
            else
                arrival.Reset();
        }

        GameObject squadSpawner = GameObject.FindWithTag(GameLiterals.SquadSpawnerTag);
        if (squadSpawner != null)
        {
            ChildPointSpawner spawner = squadSpawner.GetComponent<ChildPointSpawner>();
            if (spawner != null) spawner.SpawnSquad();
        }

        StartCoroutine(ShowTipsAfter(1.0f));
        if (!poolsCreated) CreateEffectPools();
        StartCoroutine(NextRound(7.0f));
        StartCoroutine(InitSessionCountersAfter(0.5f));

        controllerObject = GameObject.FindWithTag(GameLiterals.ControllerTag);
        if (controllerObject != null) unitSpawner = controllerObject.GetComponent<UnitSpawner>();

        InitBonusBag();
        InitPickupBag();
        CollectWavePoints();
        CollectBonusPoints();
        CollectPickupPoints();

        foreach (GameObject barrier in areaBarriers)
        {
            AnimatedBarrier animated = barrier != null ? barrier.GetComponent<AnimatedBarrier>() : null;
            if (animated != null) animated.Reset();
        }

        pickupCountdown = RandomPickupInterval();
        if (bonusPoints.Length > 0) RequestBonusSpawn();

        battleEffectCountdowns = new int[areaBattleEffects.Length];
        for (int i = 0; i < battleEffectCountdowns.Length; ++i)
            battleEffectCountdowns[i] = -1;
        extraBattleEffectCountdown = -1;

        LevelScore.Score = 0;
        LevelStats.LevelInProgress = true;
    }

    // The results panel's retry: the same controller starts over, keeping its pools and counters.
    public void RestartLevel()
    {
        StartLevel();
    }

    static void DestroyTagged(string tag)
    {
        foreach (GameObject tagged in GameObject.FindGameObjectsWithTag(tag))
            Destroy(tagged);
    }

    public void ResetLevelState()
    {
        levelOver = false;
        checkCountdown = checkInterval;
        growth = (float[])growthStart.Clone();
        healthBonus = statBonusA = statBonusB = 0;
        budget = new int[EnemyTypes];
        flowRunning = allSpawned = false;
        spawnCheckCountdown = 0;
        round = 0;
        waveSizeMin = waveSizeMinStart;
        waveSizeMax = waveSizeMaxStart;
        messageCooldown = 0;
        area = 0;
        bonusSpawnsDone = pickupsDone = 0;
        extraBattleEffectCountdown = 0;
        bonusSpawnPending = false;
        bonusCountdown = 0;
        pickupsEnabled = false;
        pickupCountdown = 0;
        defeatBannerShown = false;
        playStart = Time.time;
        bonusPointFree = new bool[0];
    }

    // Whether the object's name marks it as a point of area j.
    static bool IsPointOfArea(GameObject point, int j)
    {
        return point.name.Contains(GameLiterals.SpawnPointNamePrefix + j);
    }

    GameObject[] PointsOfActiveAreas(string tag)
    {
        System.Collections.Generic.List<GameObject> points = new System.Collections.Generic.List<GameObject>();
        foreach (GameObject point in GameObject.FindGameObjectsWithTag(tag))
        {
            for (int j = 0; j <= area; ++j)
            {
                if (IsPointOfArea(point, j))
                {
                    points.Add(point);
                    break;
                }
            }
        }
        return points.ToArray();
    }

    public void CollectWavePoints()
    {
        wavePoints = PointsOfActiveAreas(GameLiterals.SpawnPointATag);
    }

    public void CollectPickupPoints()
    {
        pickupPoints = PointsOfActiveAreas(GameLiterals.SpawnPointCTag);
    }

    public void CollectBonusPoints()
    {
        GameObject[] tagged = GameObject.FindGameObjectsWithTag(GameLiterals.SpawnPointBTag);
        System.Collections.Generic.List<GameObject> points = new System.Collections.Generic.List<GameObject>();
        for (int j = 0; j <= area; ++j)
        {
            foreach (GameObject point in tagged)
            {
                if (IsPointOfArea(point, j))
                {
                    points.Add(point);
                    break;
                }
            }
        }
        bonusPoints = points.ToArray();
        bool[] free = new bool[bonusPoints.Length];
        for (int i = 0; i < free.Length; ++i)
            free[i] = i < bonusPointFree.Length ? bonusPointFree[i] : true;
        bonusPointFree = free;
    }

    public void Tick()
    {
        float dt = Time.deltaTime;
        if (LevelStats.MissionRunning && !levelOver && flowRunning)
        {
            spawnCheckCountdown -= dt;
            checkCountdown -= dt;
            if (checkCountdown <= 0)
            {
                checkCountdown = checkInterval;
                CheckDefeat();
                if (allSpawned) CheckRoundCleared();
            }
            // The countdown loses the frame time twice a frame: the check comes at half its interval.
            if (!allSpawned)
            {
                if (spawnCheckCountdown > 0)
                {
                    spawnCheckCountdown -= dt;
                }
                else
                {
                    spawnCheckCountdown = spawnCheckInterval;
                    if (LivingEnemyCount() < minEnemies) SpawnWaveIfBudgetLeft();
                }
            }
            TickBonusSpawn(dt);
            TickPickups(dt);
        }
        if (messageCooldown > 0) messageCooldown = Mathf.Max(0, messageCooldown - dt);
    }

    static int LivingEnemyCount()
    {
        return GameObject.FindGameObjectsWithTag(GameLiterals.EnemySoldierTag).Length +
               GameObject.FindGameObjectsWithTag(GameLiterals.CreatureTag).Length;
    }

    HintPopup Popup()
    {
        if (controllerObject == null) controllerObject = GameObject.FindWithTag(GameLiterals.ControllerTag);
        return controllerObject != null ? controllerObject.GetComponent<HintPopup>() : null;
    }

    IEnumerator ShowTipsAfter(float delay)
    {
        yield return new WaitForSeconds(delay);
        HintPopup popup = Popup();
        if (popup != null) popup.ShowTips(TipsMessage, GameSettings.TipsDisplayTime, tips);
    }

    IEnumerator NextRound(float delay)
    {
        yield return new WaitForSeconds(delay);
        BeginRound();
    }

    // A round's start: its number announced, then its budgets, wave size and bonuses, and the
    // round's flow 4.5 s later.
    void BeginRound()
    {
        bonusSpawnsDone = pickupsDone = 0;
        round += 1;
        HintPopup popup = Popup();
        if (popup != null) popup.ShowNumbered(RoundMessage, GameSettings.MessageDisplayTime, round);
        EscalateForRound();
        StartCoroutine(BattleEffectCountdowns(2.5f + messageCooldown));
        StartCoroutine(StartRoundFlow(4.5f));
    }

    // The current round's budgets (base plus the growth's whole part, capped), the wave size's
    // growth every sixth round while the pools allow it, and from the round after the escalation
    // start the new enemies' capped stat bonuses.
    public void EscalateForRound()
    {
        for (int k = 0; k < EnemyTypes; ++k)
            budget[k] = Mathf.Min(budgetBase[k] + (int)(growth[k] * round), budgetMax[k]);
        if (waveSizeMax < effectPoolSize && round % 6 == 0)
        {
            waveSizeMin += 1;
            waveSizeMax += 1;
        }
        if (round > escalationStartRound)
        {
            statBonusA = Mathf.Min(statBonusA + statBonusAStep, statBonusAMax);
            healthBonus = Mathf.Min(healthBonus + healthBonusStep, healthBonusMax);
            statBonusB = Mathf.Min(statBonusB + statBonusBStep, statBonusBMax);
        }
    }

    IEnumerator StartRoundFlow(float delay)
    {
        yield return new WaitForSeconds(delay);
        flowRunning = true;
        allSpawned = false;
        pickupsEnabled = true;
        SpawnWaveIfBudgetLeft();
        spawnCheckCountdown = spawnCheckInterval;
    }

    void CheckRoundCleared()
    {
        if (GameObject.FindWithTag(GameLiterals.CreatureTag) != null) return;
        if (GameObject.FindWithTag(GameLiterals.EnemySoldierTag) != null) return;
        flowRunning = false;
        pickupsEnabled = false;
        if (round == 4 || round == 8 || round == 12)
        {
            area = round / 4;
            CollectWavePoints();
            CollectBonusPoints();
            CollectPickupPoints();
            StartCoroutine(AreaTransition(4.5f + messageCooldown));
        }
        else
        {
            StartCoroutine(NextRound(1.0f + messageCooldown));
        }
    }

    // The barrier of the current area when the transition can run; otherwise null, with what is
    // missing.
    AnimatedBarrier TransitionBarrier(out string missing)
    {
        missing = null;
        if (areaBarriers.Length <= area - 1 || area < 1 || areaBarriers[area - 1] == null)
        {
            missing = GameLiterals.MissingBarrier;
            return null;
        }
        AnimatedBarrier barrier = areaBarriers[area - 1].GetComponent<AnimatedBarrier>();
        if (barrier == null) missing = GameLiterals.MissingBarrierComponent;
        else if (cutsceneCamera == null) missing = GameLiterals.MissingCutsceneCamera;
        return missing == null ? barrier : null;
    }

    IEnumerator AreaTransition(float delay)
    {
        yield return new WaitForSeconds(delay);
        foreach (GameObject soldier in GameObject.FindGameObjectsWithTag(GameLiterals.SquadTag))
        {
            UnitBase unit = soldier.GetComponent<UnitBase>();
            if (unit == null) continue;
            unit.HideHealthBar();
            unit.engaged = false;
        }
        string missing;
        AnimatedBarrier barrier = TransitionBarrier(out missing);
        if (barrier == null)
        {
            // Without the flight the level would stop here for good: go on as the set piece would.
            Debug.LogWarning(string.Format(GameLiterals.TransitionSkippedWarning, area, missing));
            ScheduleNextRound();
            yield break;
        }
        Camera main = Camera.main;
        if (main != null)
        {
            SetZoomEnabled(main, false);
            cutsceneCamera.fieldOfView = main.fieldOfView;
            cutsceneCamera.transform.position = main.transform.position;
            cutsceneCamera.transform.rotation = main.transform.rotation;
        }
        cutsceneCamera.enabled = true;
        LevelStats.MissionRunning = false;
        Transform cameraTarget = barrier.transform.Find(GameLiterals.CameraTargetChildName);
        if (cameraTarget != null) Tween.PositionTo(cutsceneCamera.gameObject, cameraTarget.position, 4.0f);
        StartCoroutine(OpenBarrier(0.5f));
        StartCoroutine(CameraReturn(3.5f));
    }

    static void SetZoomEnabled(Camera camera, bool enabled)
    {
        CameraZoomControl zoom = camera.GetComponent<CameraZoomControl>();
        if (zoom != null) zoom.zoomEnabled = enabled;
    }

    IEnumerator OpenBarrier(float delay)
    {
        yield return new WaitForSeconds(delay);
        string missing;
        AnimatedBarrier barrier = TransitionBarrier(out missing);
        if (barrier != null) barrier.Open();
    }

    IEnumerator CameraReturn(float delay)
    {
        yield return new WaitForSeconds(delay);
        string missing;
        Camera main = Camera.main;
        if (TransitionBarrier(out missing) != null && main != null)
            Tween.PositionTo(cutsceneCamera.gameObject, main.transform.position, 2.5f);
        StartCoroutine(ResumeAfterTransition(2.4f));
    }

    IEnumerator ResumeAfterTransition(float delay)
    {
        yield return new WaitForSeconds(delay);
        LevelStats.MissionRunning = true;
        if (cutsceneCamera != null) cutsceneCamera.enabled = false;
        Camera main = Camera.main;
        if (main != null) SetZoomEnabled(main, true);
        StartCoroutine(AnnounceArea(0.5f));
    }

    IEnumerator AnnounceArea(float delay)
    {
        yield return new WaitForSeconds(delay);
        HintPopup popup = Popup();
        if (popup != null) popup.ShowNumbered(AreaMessage, GameSettings.MessageDisplayTime, round);
        GameObject effects = area >= 1 && areaBattleEffects.Length > area - 1 ? areaBattleEffects[area - 1] : null;
        NewcomerArrival arrival = effects != null ? effects.GetComponent<NewcomerArrival>() : null;
        if (arrival != null)
        {
            arrival.Begin();
        }
        else
        {
            // Nobody would report back to start the next round.
            Debug.LogWarning(string.Format(GameLiterals.SetPieceSkippedWarning, area));
            ScheduleNextRound();
        }
    }

    // Called when an area's opening battle effects have finished.
    public void ScheduleNextRound()
    {
        StartCoroutine(NextRound(3.0f));
    }

    void CheckDefeat()
    {
        GameObject soldier = GameObject.FindWithTag(GameLiterals.SquadTag);
        if (soldier != null)
        {
            lastSquadPosition = soldier.transform.position;
            return;
        }
        if (GameObject.FindWithTag(GameLiterals.SecondSquadTag) != null) return;

        SetLevelButtonState(DefeatState);
        if (defeatPrefab != null) Instantiate(defeatPrefab);
        LevelStats.MissionRunning = false;

        GameObject[] retreatPoints = GameObject.FindGameObjectsWithTag(GameLiterals.RetreatPointTag);
        foreach (GameObject enemy in GameObject.FindGameObjectsWithTag(GameLiterals.EnemySoldierTag))
        {
            GameObject point =
                retreatPoints.Length > 0 ? retreatPoints[GameUtility.RandomIndex(retreatPoints.Length)] : null;
            EnemyHeavyUnit heavy = enemy.GetComponent<EnemyHeavyUnit>();
            if (heavy != null && point != null) heavy.ChargeAt(point.transform);
        }

        RecordDefeatCells();

        foreach (GameObject objective in GameObject.FindGameObjectsWithTag(GameLiterals.ObjectiveTag))
        {
            if (objective == null || objective.transform.childCount < 1) continue;
            ObjectiveTarget target = objective.GetComponent<ObjectiveTarget>();
            if (target != null) target.enabled = false;
        }

        StartCoroutine(DefeatBanner(defeatBannerDelay + messageCooldown));
        levelOver = true;
        StartCoroutine(FinishLevel(GameSettings.EndOfLevelDelay + messageCooldown, false));
    }

    void RecordDefeatCells()
    {
        if (controllerObject == null) return;
        TacticalMap map = controllerObject.GetComponent<TacticalMap>();
        if (map != null) defeatCells = map.EncodeCoveredCells(lastSquadPosition);
    }

    IEnumerator DefeatBanner(float delay)
    {
        yield return new WaitForSeconds(delay);
        if (defeatBannerShown) yield break;
        defeatBannerShown = true;
        HintPopup popup = Popup();
        if (popup != null) popup.ShowBanner(DefeatBannerKind, GameSettings.MessageDisplayTime);
    }

    IEnumerator FinishLevel(float delay, bool won)
    {
        if (!won) SceneNavigator.LevelFailed = true;
        yield return new WaitForSeconds(delay);
        EndLevel(won);
    }

    public void EndLevel(bool won)
    {
        LevelStats.Reset();
        ReportLevelAnalytics(won, false);
        foreach (GameObject soldier in GameObject.FindGameObjectsWithTag(GameLiterals.SquadTag))
        {
            Animation clips = soldier.animation;
            if (clips != null) clips.Stop();
        }
        GameObject holder = GameObject.FindWithTag(GameLiterals.ResultsPanelHolderTag);
        if (holder == null) return;
        Transform frame = holder.transform.Find(GameLiterals.ResultsPanelFirstChildName);
        Transform panelObject = frame != null ? frame.Find(GameLiterals.ResultsPanelSecondChildName) : null;
        ResultsPanel panel = panelObject != null ? panelObject.GetComponent<ResultsPanel>() : null;
        if (panel != null) panel.Show();
    }

    void SetLevelButtonState(int state)
    {
        GameObject levelButton = GameObject.Find(GameLiterals.LevelButtonName);
        if (levelButton == null) return;
        UIPushButton button = levelButton.GetComponent<UIPushButton>();
        if (button != null) button.SetButtonState((UIPushButton.ButtonState)state);
    }

    // Arms the battle effects a death names: the first matching marker only.
    public void OnSquadMemberLost(string victimName)
    {
        if (victimName == null) return;
        if (victimName.Contains(GameLiterals.FirstVictimMarker))
            extraBattleEffectCountdown = battleEffectDelayRounds;
        else if (victimName.Contains(GameLiterals.SecondVictimMarker))
            ArmCountdown(0);
        else if (victimName.Contains(GameLiterals.ThirdVictimMarker))
            ArmCountdown(1);
        else if (victimName.Contains(GameLiterals.FourthVictimMarker))
            ArmCountdown(2);
    }

    void ArmCountdown(int index)
    {
        if (index < battleEffectCountdowns.Length) battleEffectCountdowns[index] = battleEffectDelayRounds;
    }

    IEnumerator BattleEffectCountdowns(float delay)
    {
        yield return new WaitForSeconds(delay);
        for (int i = 0; i < battleEffectCountdowns.Length; ++i)
        {
            if (CountDown(ref battleEffectCountdowns[i]))
                FireBattleEffect(i < areaBattleEffects.Length ? areaBattleEffects[i] : null);
        }
        if (CountDown(ref extraBattleEffectCountdown)) FireBattleEffect(extraBattleEffect);
    }

    // One round of an armed countdown; true when it has run out (it is then disarmed).
    static bool CountDown(ref int countdown)
    {
        if (countdown <= 0) return false;
        countdown -= 1;
        if (countdown != 0) return false;
        countdown = -1;
        return true;
    }

    static void FireBattleEffect(GameObject effects)
    {
        NewcomerArrival arrival = effects != null ? effects.GetComponent<NewcomerArrival>() : null;
        if (arrival == null) return;
        arrival.triggered = true;
        arrival.Reset();
        arrival.Begin();
    }

    public int GetRound()
    {
        return round;
    }

    public bool IsLevelOver()
    {
        return levelOver;
    }

    public bool IsBonusSpawnPending()
    {
        return bonusSpawnPending;
    }
}
