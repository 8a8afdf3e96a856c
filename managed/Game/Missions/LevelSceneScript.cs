// The script of the scripted first level: it leads the player through steps 0 to 16, each with a
// typed instruction, waypoint markers, barriers and HUD label pulses, and waits for a marker, a
// destroyed target group or another behaviour's NextStep. The level is won at the opened exit and
// lost with the squad; either way it finishes ten seconds later by saving and leaving the scene.
using System.Collections;
using System.Collections.Generic;
using KorvaEngine;

public class LevelSceneScript : MonoBehaviour
{
    public const int LastStep = 16;
    public const int RewardKind = 24;        // the step-3 reward, paid at its base value
    public const int TutorialAchievement = 8;
    public const int SuccessHint = 1;
    public const int FailureHint = 2;
    public const float ExitRayHeight = 100f;
    public const float ExitRayLength = 1000f;
    public const float AreaMargin = 2.5f;    // step 5: the marker's sphere and this much more
    public const float CelebrationSpread = 1.5f;

    public Transform Anchor;
    public Transform Marker1;
    public Transform Marker2;
    public Transform Marker3;
    public Transform Marker4;
    public Transform Marker5;
    public Transform Marker6;
    public Transform Marker7;
    public Transform Barrier1;
    public Transform Barrier2;
    public Transform Barrier3;
    public Transform Barrier4;
    public Transform TextLabel;
    public Transform TextBack;
    public Transform FailurePrefab;
    public Transform SuccessPrefab;
    public Transform ExitMarker;
    public GameObject[] TargetsA;
    public GameObject[] TargetsB;
    public GameObject[] TargetsC;
    public GameObject[] TargetsD;
    public AudioClip CueSound;
    public AudioClip RewardSound;
    public string FullText = "";
    public string ShownText = "";
    public int Step;
    public float FailureHintDelay = 1.5f;
    public float SuccessHintDelay = 1.5f;
    public bool FailureHintShown;
    public float GroundOffset = 0.5f;
    public bool ExitOpen;
    public float RewardHeight = 4.0f;
    public float FinishDelay = 10.0f;
    public bool Waiting = true;
    public bool Typing;
    public int TypePos;
    public float CharDelay = 0.002f;
    public float TypeTimer;
    public bool Replay;
    public bool EntryHint;
    public bool BuyHint;

    public int advances;  // how often NextStep moved the level on, from here or from outside

    // What the scene left out: each is logged once, and only its step's action is skipped.
    readonly HashSet<string> reportedMissing = new HashSet<string>();

    void Awake()
    {
        Anchor = transform;
    }

    void Start()
    {
        BonusPickup.tutorialStepDone = false;
        BonusPickup.tutorialTakenEarly = false;
        EmitterToggle first = Toggle(Marker1, "Marker1");
        if (first != null) first.TurnOn();
        if (SceneNavigator.TutorialCompleted) Replay = true;
        LevelStats.LevelInProgress = true;
        StartCoroutine(IntroAfter(1.0f));
    }

    void Update()
    {
        if (LevelStats.MissionRunning)
        {
            CheckSquadLost();
            GameObject[] awaited = AwaitedGroup();
            if (LevelStats.MissionRunning && awaited != null)
            {
                Waiting = false;
                for (int i = 0; i < awaited.Length; i++)
                    if (awaited[i] != null) Waiting = true;
                if (!Waiting) NextStep();
            }
        }
        if (Typing) TypeStep();
    }

    GameObject[] AwaitedGroup()
    {
        switch (Step)
        {
            case 2: return TargetsA != null ? TargetsA : new GameObject[0];
            case 6:
            case 7: return TargetsB != null ? TargetsB : new GameObject[0];
            case 9: return TargetsC != null ? TargetsC : new GameObject[0];
            case 11: return TargetsD != null ? TargetsD : new GameObject[0];
            default: return null;
        }
    }

    public int GetStep()
    {
        return Step;
    }

    public bool IsExitOpen()
    {
        return ExitOpen;
    }

    public void NextStep()
    {
        if (Step == LastStep) return;
        Waiting = false;
        int from = Step;
        Step++;
        advances++;
        switch (from)
        {
            case 0:
                Cue();
                Type(GameLiterals.TutorialInstruction1Key);
                MarkerOff(Marker1, "Marker1");
                MarkerOn(Marker2, "Marker2");
                break;
            case 1:
                ArmGroupA();
                Type(GameLiterals.TutorialInstruction2Key);
                MarkerOff(Marker2, "Marker2");
                break;
            case 2:
                Cue();
                Type(GameLiterals.TutorialInstruction3Key);
                OpenBarrier(Barrier1, "Barrier1");
                MarkerOn(Marker3, "Marker3");
                break;
            case 3:
                HudLabel(GameLiterals.SecondHudObjectName, true);
                LevelStats.Add(GameSettings.GetBaseReward(RewardKind),
                               Marker3 != null ? Marker3.position : Vector3.zero, RewardHeight, RewardKind);
                if (RewardSound != null) AudioSource.PlayClipAtPosition(RewardSound, Vector3.zero);
                Type(GameLiterals.TutorialInstruction4Key);
                EntryHint = true;
                MarkerOff(Marker3, "Marker3");
                break;
            case 4:
                HudLabel(GameLiterals.SecondHudObjectName, false);
                if (BonusPickup.tutorialTakenEarly && !BonusPickup.tutorialStepDone)
                {
                    BonusPickup.tutorialStepDone = true;
                    NextStep();
                }
                break;
            case 5:
                Type(GameLiterals.TutorialInstruction5Key);
                MarkerOn(Marker4, "Marker4");
                if (SquadNearMarker4()) NextStep();
                break;
            case 6:
                HudLabel(GameLiterals.HudLabel2Name, true);
                GlowGroup(TargetsB);
                Type(GameLiterals.TutorialInstruction6Key);
                MarkerOff(Marker4, "Marker4");
                break;
            case 7:
                HudLabel(GameLiterals.HudLabel2Name, false);
                Cue();
                Type(GameLiterals.TutorialInstruction1Key);
                OpenBarrier(Barrier2, "Barrier2");
                MarkerOn(Marker5, "Marker5");
                break;
            case 8:
                Type(GameLiterals.TutorialInstruction7Key);
                MarkerOff(Marker5, "Marker5");
                break;
            case 9:
                Cue();
                Type(GameLiterals.TutorialInstruction5Key);
                OpenBarrier(Barrier3, "Barrier3");
                MarkerOn(Marker6, "Marker6");
                break;
            case 10:
                Type(GameLiterals.TutorialInstruction8Key);
                MarkerOff(Marker6, "Marker6");
                break;
            case 11:
                Cue();
                Type(GameLiterals.TutorialInstruction1Key);
                MarkerOn(Marker7, "Marker7");
                break;
            case 12:
                HudLabel(GameLiterals.FirstHudObjectName, true);
                Type(GameLiterals.TutorialInstruction9Key);
                MarkerOff(Marker7, "Marker7");
                OpenExit();
                break;
            case 13:
                Cue();
                HudLabel(GameLiterals.FirstHudObjectName, false);
                Type(GameLiterals.TutorialInstruction10Key);
                OpenBarrier(Barrier4, "Barrier4");
                break;
        }
    }

    public void TypeText(string text)
    {
        SpriteText label = TextLabel != null ? TextLabel.GetComponent<SpriteText>() : null;
        if (label != null) label.ResetLineBreakCount();
        Typing = true;
        TypeTimer = 0f;
        TypePos = 0;
        FullText = text != null ? text : "";
    }

    // One typewriter step: two characters more (one for the last), a nine-character colour tag
    // "[#rrggbb]" taken whole, so it never shows half typed.
    void TypeStep()
    {
        if (TypeTimer > 0f)
        {
            TypeTimer -= Time.deltaTime;
            return;
        }
        TypeTimer = CharDelay;
        int length = FullText.Length;
        int p = TypePos;
        if (p < length && FullText[p] == '[' && p + 8 < length && FullText[p + 8] == ']')
            p += 9;
        else if (p > 0 && p <= length && FullText[p - 1] == '[' && p + 7 < length && FullText[p + 7] == ']')
            p += 8;
        ShownText = FullText.Substring(0, p);
        SpriteText label = TextLabel != null ? TextLabel.GetComponent<SpriteText>() : null;
        if (label != null)
        {
            label.ResetLineBreakCount();
            label.SetText(ShownText);
        }
        p += p == length - 1 ? 1 : 2;
        TypePos = p;
        if (p > length) Typing = false;
    }

    public void ShowText()
    {
        SetRenderer(TextLabel, true);
        SetRenderer(TextBack, true);
    }

    public void HideText()
    {
        SetRenderer(TextLabel, false);
        SetRenderer(TextBack, false);
    }

    void OnTriggerEnter(Collider other)
    {
        if (other == null || other.transform.tag != GameLiterals.SquadTag) return;
        if (!ExitOpen || !LevelStats.MissionRunning) return;
        Type(GameLiterals.TutorialSuccessKey);
        SceneNavigator.TutorialCompleted = true;
        GameCenterController.UnlockAchievement(TutorialAchievement);
        FinishEffects();
        StartCoroutine(SuccessHintAfter(SuccessHintDelay));
        StartCoroutine(FinishAfter(FinishDelay));
    }

    public void OpenExit()
    {
        ExitOpen = true;
        if (ExitMarker == null)
        {
            Missing("ExitMarker");
            return;
        }
        ExitMarker = (Transform)Object.Instantiate(ExitMarker, Anchor.position, Anchor.rotation);
        RaycastHit hit;
        int ground = 1 << LayerMask.NameToLayer(GameLiterals.GroundLayer);
        if (Physics.Raycast(Anchor.position + new Vector3(0f, ExitRayHeight, 0f), Vector3.down, out hit, ExitRayLength,
                            ground))
            ExitMarker.position = hit.point + new Vector3(0f, GroundOffset, 0f);
    }

    public void FinishEffects()
    {
        if (SuccessPrefab != null)
            Object.Instantiate(SuccessPrefab);
        else
            Missing("SuccessPrefab");
        LevelStats.MissionRunning = false;
        if (ExitMarker != null)
        {
            Transform effect = ExitMarker.FindChildNamed(GameLiterals.MarkerEffectChildName);
            if (effect != null && effect.particleSystem != null) effect.particleSystem.Stop();
        }
        Camera main = Camera.main;
        if (main != null)
        {
            BattleCamera follow = main.GetComponent<BattleCamera>();
            if (follow != null) follow.lookAhead = 0f;
            CameraZoomControl zoom = main.GetComponent<CameraZoomControl>();
            if (zoom != null) zoom.StartAutoZoom(true);
        }
        foreach (GameObject soldier in GameObject.FindGameObjectsWithTag(GameLiterals.SquadTag))
            StartCoroutine(CelebrateAfter(Random.value * CelebrationSpread, soldier));
    }

    public void CheckSquadLost()
    {
        if (GameObject.FindGameObjectsWithTag(GameLiterals.SquadTag).Length != 0) return;
        if (FailurePrefab != null)
            Object.Instantiate(FailurePrefab);
        else
            Missing("FailurePrefab");
        LevelStats.MissionRunning = false;
        StartCoroutine(FailureHintAfter(FailureHintDelay));
        StartCoroutine(FinishAfter(FinishDelay));
    }

    public void HideHudLabels()
    {
        GameObject third = GameObject.Find(GameLiterals.FirstHudObjectName);
        GameObject first = GameObject.Find(GameLiterals.SecondHudObjectName);
        if (third == null || first == null) return;
        Hide(third);
        Hide(first);
    }

    static void Hide(GameObject hud)
    {
        FadingLabel label = hud.GetComponent<FadingLabel>();
        if (label != null)
            label.Hide();
        else
            hud.transform.localScale = Vector3.zero;
    }

    public void FinishLevel()
    {
        LevelStats.Reset();
        PlayerMoney.SeparateMoney = 0;
        CampaignProgress.SeparatePoints = 0;
        LevelStats.LevelInProgress = false;
        CloudSaveManager.Save();
        foreach (GameObject soldier in GameObject.FindGameObjectsWithTag(GameLiterals.SquadTag))
            if (soldier.animation != null) soldier.animation.Stop();
        if (!Replay && !SceneNavigator.TutorialCompleted) Replay = true;
        if (!Replay)
        {
            SceneNavigator.StorySeen[0] = true;
            SceneNavigator.LoadScene(GameLiterals.StoryOpeningSceneName);
        }
        else
        {
            SceneNavigator.GoBack(0f);
        }
    }

    IEnumerator IntroAfter(float delay)
    {
        yield return new WaitForSeconds(delay);
        GameObject hud = GameObject.FindGameObjectWithTag(GameLiterals.HudRootTag);
        if (hud == null)
        {
            Missing("HUD root");
            yield break;
        }
        TextBack = hud.transform.FindChildNamed(GameLiterals.TutorialBackdropName);
        if (TextBack != null && TextBack.renderer != null) TextBack.renderer.enabled = true;
        TextLabel = hud.transform.FindChildNamed(GameLiterals.TutorialLabelName);
        if (TextLabel != null) TypeText(LocalizedText.Get(GameLiterals.TutorialIntroKey));
    }

    IEnumerator SuccessHintAfter(float delay)
    {
        yield return new WaitForSeconds(delay);
        ShowHint(SuccessHint);
    }

    IEnumerator FailureHintAfter(float delay)
    {
        yield return new WaitForSeconds(delay);
        if (FailureHintShown) yield break;
        FailureHintShown = true;
        ShowHint(FailureHint);
    }

    IEnumerator CelebrateAfter(float delay, GameObject soldier)
    {
        yield return new WaitForSeconds(delay);
        if (soldier == null) yield break;
        SquadSoldier unit = soldier.GetComponent<SquadSoldier>();
        if (unit != null) unit.Celebrate();
    }

    IEnumerator FinishAfter(float delay)
    {
        HideHudLabels();
        yield return new WaitForSeconds(delay);
        FinishLevel();
    }

    void ShowHint(int message)
    {
        GameObject controller = GameObject.FindGameObjectWithTag(GameLiterals.ControllerTag);
        HintPopup popup = controller != null ? controller.GetComponent<HintPopup>() : null;
        if (popup != null) popup.ShowMessage(message, GameSettings.MessageDisplayTime);
    }

    void Cue()
    {
        if (CueSound != null) AudioSource.PlayClipAtPosition(CueSound, Vector3.zero);
    }

    void Type(string key)
    {
        if (TextLabel != null) TypeText(LocalizedText.Get(key));
    }

    EmitterToggle Toggle(Transform marker, string what)
    {
        EmitterToggle toggle = marker != null ? marker.GetComponent<EmitterToggle>() : null;
        if (toggle == null) Missing(what);
        return toggle;
    }

    void MarkerOn(Transform marker, string what)
    {
        EmitterToggle toggle = Toggle(marker, what);
        if (toggle != null) toggle.TurnOn();
    }

    void MarkerOff(Transform marker, string what)
    {
        EmitterToggle toggle = Toggle(marker, what);
        if (toggle != null) toggle.TurnOff();
    }

    void OpenBarrier(Transform holder, string what)
    {
        AnimatedBarrier barrier = holder != null ? holder.GetComponent<AnimatedBarrier>() : null;
        if (barrier != null)
            barrier.Open();
        else
            Missing(what);
    }

    void HudLabel(string name, bool show)
    {
        GameObject hud = GameObject.FindGameObjectWithTag(GameLiterals.HudRootTag);
        Transform child = hud != null ? hud.transform.FindChildNamed(name) : null;
        FadingLabel label = child != null ? child.GetComponent<FadingLabel>() : null;
        if (label == null)
        {
            Missing(name);
            return;
        }
        if (show)
            label.StartPulse();
        else
            label.StopPulse();
    }

    void ArmGroupA()
    {
        if (TargetsA == null) return;
        foreach (GameObject target in TargetsA)
        {
            if (target == null) continue;
            Transform zone = target.transform.FindChildNamed(GameLiterals.HitZoneChildName);
            if (zone != null && zone.collider != null) zone.collider.enabled = true;
            Transform glow = target.transform.FindChildNamed(GameLiterals.TargetGlowChildName);
            if (glow != null && glow.particleEmitter != null) glow.particleEmitter.emit = true;
        }
    }

    void GlowGroup(GameObject[] group)
    {
        if (group == null) return;
        foreach (GameObject target in group)
        {
            if (target == null) continue;
            Transform glow = target.transform.FindChildNamed(GameLiterals.TargetGlowChildName);
            if (glow != null && glow.particleEmitter != null) glow.particleEmitter.emit = true;
        }
    }

    bool SquadNearMarker4()
    {
        if (Marker4 == null) return false;
        SphereCollider sphere = Marker4.GetComponent<SphereCollider>();
        if (sphere == null) return false;
        float reach = sphere.radius + AreaMargin;
        foreach (GameObject soldier in GameObject.FindGameObjectsWithTag(GameLiterals.SquadTag))
            if (Vector3.Distance(soldier.transform.position, Marker4.position) < reach) return true;
        return false;
    }

    static void SetRenderer(Transform holder, bool on)
    {
        if (holder != null && holder.renderer != null) holder.renderer.enabled = on;
    }

    void Missing(string what)
    {
        if (reportedMissing.Add(what)) Debug.LogWarning(string.Format(GameLiterals.TutorialPartMissingWarning, what));
    }
}
