// The sprite-toolkit controls over a running mission: three general buttons, the three
// special-command buttons showing the squad's charges of each command type, and the progress
// display. The command buttons follow the charge counts (not while paused); the whole set hides
// while an overlay covers the screen and shows again when it closes.
using System.Globalization;
using KorvaEngine;

public class MenuController : MonoBehaviour
{
    public const int CountCap = 99;

    public SquadController squad;
    public TacticalMap tacticalMap;
    public MissionEventRelay eventRelay;
    public GameObject generalButton1;
    public GameObject generalButton2;
    public GameObject generalButton3;
    public GameObject chargeButton0;
    public GameObject chargeButton1;
    public GameObject chargeButton2;
    public RollingCounter progressDisplay;
    public int[] shownCharges = new int[LevelStats.ChargeTypeCount];

    // The results panel opens and closes its menu through the same hide and show.
    public bool isOpen;

    // The briefing overlay on this object's parent and the information pop-up's panel.
    public OverlayPanel briefingOverlay;
    public GameObject popupPanel;

    void Start()
    {
        GameObject controller = GameObject.FindGameObjectWithTag(GameLiterals.ControllerTag);
        if (controller != null)
        {
            squad = controller.GetComponent<SquadController>();
            tacticalMap = controller.GetComponent<TacticalMap>();
            eventRelay = controller.GetComponent<MissionEventRelay>();
        }
        generalButton1 = GameObject.Find(GameLiterals.GeneralButton1Name);
        generalButton2 = GameObject.Find(GameLiterals.GeneralButton2Name);
        generalButton3 = GameObject.Find(GameLiterals.GeneralButton3Name);
        chargeButton0 = GameObject.Find(GameLiterals.FirstChargeButtonName);
        chargeButton1 = GameObject.Find(GameLiterals.SecondChargeButtonName);
        chargeButton2 = GameObject.Find(GameLiterals.ThirdChargeButtonName);
        GameObject display = GameObject.Find(GameLiterals.ProgressDisplayName);
        if (display != null) progressDisplay = display.GetComponent<RollingCounter>();
        for (int type = 0; type < LevelStats.ChargeTypeCount; type++) DisableChargeButton(type);
        if (transform.parent != null) briefingOverlay = transform.parent.GetComponent<OverlayPanel>();
    }

    void Update()
    {
        if (PauseController.IsPaused()) return;
        for (int type = 0; type < LevelStats.ChargeTypeCount; type++)
        {
            int count = LevelStats.ChargeCounts[type];
            if (count == shownCharges[type]) continue;
            shownCharges[type] = count;
            if (count > 0)
                EnableChargeButton(type);
            else
                DisableChargeButton(type);
        }
    }

    GameObject ChargeButton(int type)
    {
        return type == 0 ? chargeButton0 : type == 1 ? chargeButton1 : chargeButton2;
    }

    static UIPushButton Push(GameObject button)
    {
        return button != null ? button.GetComponent<UIPushButton>() : null;
    }

    public void DisableChargeButton(int type)
    {
        UIPushButton push = Push(ChargeButton(type));
        if (push == null) return;
        push.SetButtonState(UIPushButton.ButtonState.Disabled);
        push.Text = "";
    }

    public void EnableChargeButton(int type)
    {
        UIPushButton push = Push(ChargeButton(type));
        if (push == null) return;
        push.SetButtonState(UIPushButton.ButtonState.Normal);
        push.Text = CapCount(shownCharges[type]).ToString(CultureInfo.InvariantCulture);
    }

    public static int CapCount(int count)
    {
        return count > CountCap ? CountCap : count;
    }

    public void HideControls()
    {
        GameObject controller = GameObject.FindWithTag(GameLiterals.ControllerTag);
        HintPopup popup = controller != null ? controller.GetComponent<HintPopup>() : null;
        if (popup != null) popup.ClearBottomLine();
        foreach (GameObject button in new[] { generalButton1, generalButton2, generalButton3, chargeButton0,
                                              chargeButton1, chargeButton2 })
        {
            UIPushButton push = Push(button);
            if (push != null) push.SetHidden(true);
        }
        SetLabel(generalButton1, false);
        if (generalButton2 != null) SetLabel(generalButton2, false);
        SetLabel(generalButton3, false);
        SetLabel(chargeButton0, false);
        if (progressDisplay != null) progressDisplay.OnMenuOpened();
        // The command-type buttons and the corner buttons are no part of what covers the mission:
        // they go with the rest.
        SetCommandTypeButtonsHidden(true);
        HudButtons.HideAll();
    }

    public void ShowControls()
    {
        if (generalButton2 != null)
        {
            ShowGeneral(generalButton1);
            ShowGeneral(generalButton2);
        }
        ShowGeneral(generalButton3);
        UIPushButton first = Push(chargeButton0);
        if (first != null && LevelStats.HasCharges(0))
        {
            first.SetHidden(false);
            SetLabel(chargeButton0, true);
        }
        UIPushButton second = Push(chargeButton1);
        if (second != null) second.SetHidden(false);
        UIPushButton third = Push(chargeButton2);
        if (third != null) third.SetHidden(false);
        if (progressDisplay != null) progressDisplay.OnMenuClosed();
        SetCommandTypeButtonsHidden(false);
        HudButtons.ShowAll();
    }

    void SetCommandTypeButtonsHidden(bool hidden)
    {
        foreach (Component found in GetComponentsInChildren(typeof(CommandTypeButton)))
        {
            UIPushButton push = found.GetComponent<UIPushButton>();
            if (push != null) push.SetHidden(hidden);
        }
    }

    void ShowGeneral(GameObject button)
    {
        UIPushButton push = Push(button);
        if (push == null) return;
        push.SetHidden(false);
        push.SetButtonState(UIPushButton.ButtonState.Normal);
        SetLabel(button, true);
    }

    // The renderer of the button's caption.
    static void SetLabel(GameObject button, bool on)
    {
        UIPushButton push = Push(button);
        SpriteText label = push != null ? push.textMesh : null;
        if (label != null && label.renderer != null) label.renderer.enabled = on;
    }

    public void SelectCommandType0()
    {
        Select(0);
    }

    public void SelectCommandType1()
    {
        Select(1);
    }

    public void SelectCommandType2()
    {
        Select(2);
    }

    void Select(int type)
    {
        if (squad != null) squad.selected = (SpecialWeapon)type;
        SayChargeSelection(squad);
    }

    public void NextCommandType()
    {
        if (LevelStats.HasSeveralChargeTypes() && squad != null) squad.CycleSpecial();
        SayChargeSelection(squad);
    }

    // A press that chooses a charge type says on the HUD what it chose: the type now selected
    // while it has charges, else that there are none (so that a press that changes nothing,
    // with one type or none to choose from, is not silent).
    public const int ChargeSelectedMessage = 22, NoChargesMessage = 23;

    public static void SayChargeSelection(SquadController squad)
    {
        GameObject controller = GameObject.FindWithTag(GameLiterals.ControllerTag);
        HintPopup popup = controller != null ? controller.GetComponent<HintPopup>() : null;
        if (popup == null || squad == null) return;
        int type = (int)squad.selected;
        if (type >= 0 && type < 3 && LevelStats.HasCharges(type))
            popup.ShowBottomLine(ChargeSelectedMessage, GameSettings.HintDisplayTime, type);
        else
            popup.ShowBottomLine(NoChargesMessage, GameSettings.HintDisplayTime, 0);
    }

    public void OpenMenu()
    {
        isOpen = true;
        HideControls();
    }

    public void CloseMenu()
    {
        isOpen = false;
        ShowControls();
    }
    static bool InScriptedFirstLevel()
    {
        return Application.loadedLevelName == GameLiterals.ScriptedFirstSceneName;
    }

    public void OpenBriefing()
    {
        bool scripted = InScriptedFirstLevel();
        GameObject missionObject = GameObject.FindWithTag(GameLiterals.FlowControllerTag);
        if (scripted && missionObject != null)
        {
            LevelSceneScript level = missionObject.GetComponent<LevelSceneScript>();
            if (level != null) level.HideText();
        }
        if (briefingOverlay == null) return;
        HideControls();
        MissionController mission = missionObject != null ? missionObject.GetComponent<MissionController>() : null;
        briefingOverlay.ShowObjectives(BriefingTitle(scripted),
                                       mission != null ? mission.Objectives : new ObjectiveType[0], 0f);
    }

    // The same title as the results screen's, or the scripted first level's own.
    static string BriefingTitle(bool scripted)
    {
        if (scripted) return LocalizedText.Get(GameLiterals.BriefingScriptedTitleKey);
        int level = SceneNavigator.CurrentLevel;
        return level.ToString(CultureInfo.InvariantCulture) + GameLiterals.ResultsTitleSeparator +
               LocalizedText.Get(GameLiterals.LevelKeyPrefix + level + GameLiterals.LevelNameKeySuffix);
    }

    public void CloseBriefing()
    {
        if (briefingOverlay != null) briefingOverlay.Close();
    }

    public void CloseBriefingAndReopenMenu()
    {
        if (briefingOverlay == null) return;
        briefingOverlay.Close();
        briefingOverlay.ReopenMenuOnClose = true;
    }

    // A second button of the briefing does the same.
    public void CloseBriefingThenMenu()
    {
        CloseBriefingAndReopenMenu();
    }

    public void ClosePopup()
    {
        PopupAnimator animator = popupPanel != null ? popupPanel.GetComponent<PopupAnimator>() : null;
        if (animator != null) animator.Close();
    }
}
