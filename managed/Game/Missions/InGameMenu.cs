// The support menu over the paused mission: the list of the six supports, the selected one's
// title, description and price, the buy button and its rules, opening and closing with the
// panel's slide, leaving the mission, and the hints of the scripted first level that lead the
// player to the one support it sells.
using System.Globalization;
using KorvaEngine;

public class InGameMenu : MonoBehaviour
{
    public const int SupportCount = 6;
    public const int TutorialSupport = 2;
    public const int StrikeSupport = 4;
    public const int MapSupport = 5;
    public static readonly Vector3 TutorialPrefabOffset = new Vector3(0f, -55f, -5f);
    public static readonly Vector3 ParkOffset = new Vector3(0f, 10000f, 0f);
    public const float BlinkSpeed = 6f;

    // The supports by index: name (the item key of the purchase and its price), title and text.
    public static readonly string[] SupportNames = {
        GameLiterals.Support0Item, GameLiterals.Support1Item, GameLiterals.Support2Item,
        GameLiterals.Support3Item, GameLiterals.Support4Item, GameLiterals.Support5Item,
    };
    static readonly string[] TitleKeys = {
        GameLiterals.Support0TitleKey, GameLiterals.Support1TitleKey, GameLiterals.Support2TitleKey,
        GameLiterals.Support3TitleKey, GameLiterals.Support4TitleKey, GameLiterals.Support5TitleKey,
    };
    static readonly string[] DescriptionKeys = {
        GameLiterals.Support0DescriptionKey, GameLiterals.Support1DescriptionKey, GameLiterals.Support2DescriptionKey,
        GameLiterals.Support3DescriptionKey, GameLiterals.Support4DescriptionKey, GameLiterals.Support5DescriptionKey,
    };

    public GameObject tutorialAnchor;
    public GameObject listObject;
    public GameObject titleText;
    public GameObject descriptionText;
    public GameObject priceText;
    public GameObject buyButton;
    public GameObject effectPrefab;
    public GameObject tutorialPrefab;
    public GameObject controllerObject;
    public MissionEventRelay relay;
    public MenuSlideAnimator slideAnimator;
    public bool tutorialStepReported;
    public bool parked;
    public int selectedIndex = -1;
    public int frameCount;
    public bool onScriptedFirstLevel;
    public int highlightedEntry = -1;
    public bool open;
    public bool mapBought;

    void Start()
    {
        if (SceneNavigator.TutorialActive) return;
        if (Application.loadedLevelName == GameLiterals.ScriptedFirstSceneName)
        {
            onScriptedFirstLevel = true;
            Transform holder = transform.parent;
            Transform tutorialButton =
                holder != null ? holder.FindChildNamed(GameLiterals.SupportTutorialButtonName) : null;
            SetState(tutorialButton != null ? tutorialButton.gameObject : null, UIPushButton.ButtonState.Disabled);
        }
        controllerObject = GameObject.FindWithTag(GameLiterals.ControllerTag);
        if (controllerObject != null) relay = controllerObject.GetComponent<MissionEventRelay>();
        DisableBuyButton();
        ShowPrice(0);
        BuildSupportList();
        slideAnimator = GetComponentInChildren<MenuSlideAnimator>();
    }

    void Update()
    {
        if (!onScriptedFirstLevel) return;
        LevelSceneScript level = LevelScript();
        if (level == null) return;
        float a = Mathf.Sin(BlinkSpeed * Time.realtimeSinceStartup) * 0.5f + 0.5f;
        if (level.BuyHint) SetHighlight(BuyHighlight(), a);
        if (level.EntryHint) SetHighlight(TutorialEntryHighlight(), a);
    }

    // Parks the menu on its second frame: its holder moves up by the park offset (the scene keeps
    // it that far below the HUD while it starts).
    void LateUpdate()
    {
        if (parked) return;
        if (frameCount < 1)
        {
            frameCount++;
            return;
        }
        parked = true;
        Transform holder = transform.parent;
        if (holder != null) holder.position += ParkOffset;
    }

    public void Open()
    {
        if (SceneNavigator.TutorialActive)
        {
            GameObject marker = GameObject.FindWithTag(GameLiterals.EffectMarkerTag);
            if (marker != null && tutorialPrefab != null)
                Instantiate(tutorialPrefab, marker.transform.position + TutorialPrefabOffset,
                            marker.transform.rotation);
            Transform anchorParent = tutorialAnchor != null ? tutorialAnchor.transform.parent : null;
            MenuController anchored = anchorParent != null ? anchorParent.GetComponent<MenuController>() : null;
            if (anchored != null) anchored.HideControls();
            return;
        }
        highlightedEntry = -1;
        if (onScriptedFirstLevel)
        {
            LevelSceneScript level = LevelScript();
            if (level != null) level.HideText();
        }
        if (relay != null) relay.Open();
        MenuController controls = Controls();
        if (controls != null) controls.HideControls();
        if (slideAnimator != null) slideAnimator.SlideIn(0f);
        ShowPrice(0);
        open = true;
    }

    public void Close()
    {
        ResetTexts();
        highlightedEntry = -1;
        if (relay != null) relay.Close();
        if (slideAnimator != null)
            slideAnimator.SlideOut();
        else
            PauseController.Resume();  // no panel to slide: the close resumes at once
        open = false;
    }

    // The menu controller two parents above the menu.
    MenuController Controls()
    {
        Transform holder = transform.parent != null ? transform.parent.parent : null;
        return holder != null ? holder.GetComponent<MenuController>() : null;
    }

    static LevelSceneScript LevelScript()
    {
        GameObject holder = GameObject.FindWithTag(GameLiterals.FlowControllerTag);
        return holder != null ? holder.GetComponent<LevelSceneScript>() : null;
    }

    public void SelectByName(string name)
    {
        if (name == null) return;
        LevelSceneScript level = LevelScript();
        if (level != null && level.BuyHint && !name.Contains(SupportNames[TutorialSupport]))
        {
            level.BuyHint = false;
            level.EntryHint = true;
            SetHighlight(BuyHighlight(), 0f);
        }
        for (int index = 0; index < SupportCount; index++)
        {
            if (!name.Contains(SupportNames[index])) continue;
            if (index == TutorialSupport && level != null && level.EntryHint)
            {
                level.EntryHint = false;
                level.BuyHint = true;
                SetHighlight(TutorialEntryHighlight(), 0f);
            }
            Select(index);
            return;
        }
    }

    public void Select(int index)
    {
        if (index < 0 || index >= SupportCount) return;
        selectedIndex = index;
        ShowSupportInfo(index);
        if (BuyEnabled(index))
            EnableBuyButton();
        else
            DisableBuyButton();
    }

    // The buy button's rule for a support.
    public bool BuyEnabled(int index)
    {
        bool units = relay != null && relay.UnitSupportAvailable;
        switch (index)
        {
            case 0:
            case 1:
            case 3:
                return units && !onScriptedFirstLevel;
            case TutorialSupport:
                return units && (!onScriptedFirstLevel || ItemPriceList.CanAfford(SupportNames[index]));
            case StrikeSupport:
                return !onScriptedFirstLevel;
            case MapSupport:
                return !MapShown() && !onScriptedFirstLevel;
        }
        return false;
    }

    bool MapShown()
    {
        TacticalMap map = controllerObject != null ? controllerObject.GetComponent<TacticalMap>() : null;
        return map != null && map.ShowEnemiesFlag;
    }

    public void BuySelected()
    {
        if (relay == null) return;
        int index = selectedIndex;
        string name = index >= 0 && index < SupportCount ? SupportNames[index] : null;
        if (name == null) return;
        if (index == TutorialSupport && onScriptedFirstLevel)
        {
            LevelSceneScript level = LevelScript();
            if (level != null && level.BuyHint)
            {
                level.BuyHint = false;
                SetHighlight(BuyHighlight(), 0f);
                if (!tutorialStepReported)
                {
                    tutorialStepReported = true;
                    level.NextStep();
                }
            }
        }
        if (index == StrikeSupport && !relay.TargetedSupportAvailable)
        {
            ShowDropUnavailable();
            return;
        }
        if (!ItemPriceList.CanAfford(name))
        {
            ShowNotEnoughMoney();
            return;
        }
        switch (index)
        {
            case 0: relay.BuyUnit3(); ClearSquadMoveFlags(); break;
            case 1: relay.BuyUnit1(); ClearSquadMoveFlags(); break;
            case TutorialSupport: relay.BuyUnit2(); ClearSquadMoveFlags(); break;
            case 3: relay.BuyUnit4(); ClearSquadMoveFlags(); break;
            case StrikeSupport: relay.BuyTargetedStrike(); break;
            case MapSupport:
                relay.BuyMapReveal();
                ShowEntryMarker(SupportNames[MapSupport]);
                mapBought = true;
                break;
        }
        GameCenterController.CountMenuEvent();
        Close();
        if (index == MapSupport)
        {
            if (slideAnimator != null) slideAnimator.menuNotice = true;
            // The map button: the briefing's way back to the map's entry, which the closing
            // menu opens next. The controls the menu gives back on closing are other buttons.
            SetState(GameObject.Find(GameLiterals.BriefingScriptedButtonName), UIPushButton.ButtonState.Disabled);
        }
    }

    public void QuitMission()
    {
        PauseController.Resume();
        if (onScriptedFirstLevel)
        {
            LevelStats.Reset();
            PlayerMoney.SeparateMoney = 0;
            CampaignProgress.SeparatePoints = 0;
            SceneNavigator.LoadScene(GameLiterals.ScriptedFirstRestartSceneName, 0f);
            return;
        }
        GameObject holder = GameObject.FindWithTag(GameLiterals.FlowControllerTag);
        MissionController mission = holder != null ? holder.GetComponent<MissionController>() : null;
        if (mission != null) mission.ReportAbandoned();
        SceneNavigator.LoadScene(GameLiterals.MissionExitSceneName, 0f);
    }

    public void SpawnAtMarker()
    {
        GameObject marker = GameObject.FindWithTag(GameLiterals.EffectMarkerTag);
        if (marker != null && effectPrefab != null)
            Instantiate(effectPrefab, marker.transform.position, marker.transform.rotation);
    }

    public void ShowSupportInfo(int index)
    {
        SetText(titleText, LocalizedText.Get(TitleKeys[index]));
        SetText(descriptionText, LocalizedText.Get(DescriptionKeys[index]));
        ShowPrice(ItemPriceList.GetPrice(SupportNames[index]));
    }

    public void ShowPrice(int value)
    {
        SetText(priceText, GameUtility.GroupThousands(value.ToString(CultureInfo.InvariantCulture)));
    }

    public void ResetTexts()
    {
        SetText(titleText, LocalizedText.Get(GameLiterals.SupportDefaultTitleKey));
        SetText(descriptionText, LocalizedText.Get(GameLiterals.SupportDefaultDescriptionKey));
        DisableBuyButton();
    }

    public void EnableBuyButton()
    {
        SetState(buyButton, UIPushButton.ButtonState.Normal);
    }

    public void DisableBuyButton()
    {
        SetState(buyButton, UIPushButton.ButtonState.Disabled);
    }

    public bool BuyButtonEnabled()
    {
        UIPushButton push = buyButton != null ? buyButton.GetComponent<UIPushButton>() : null;
        return push != null && push.ControlState != UIPushButton.ButtonState.Disabled;
    }

    public static void ShowEntryMarker(string name)
    {
        foreach (GameObject marker in GameObject.FindGameObjectsWithTag(GameLiterals.EntryMarkerTag))
        {
            Transform parent = marker.transform.parent;
            if (parent == null || parent.renderer == null) continue;
            if (MaterialBaseName(parent.renderer.sharedMaterial).StartsWith(name))
                marker.transform.localScale = Vector3.one;
        }
    }

    // A material's name without the engine's instance suffix (" (Instance)").
    public static string MaterialBaseName(Material material)
    {
        if (material == null) return "";
        string name = material.name;
        int at = name.IndexOf('(');
        return at > 0 ? name.Substring(0, at - 1) : name;
    }

    // A refusal is said where the player looks: in the menu's description, besides the message.
    public void ShowNotEnoughMoney()
    {
        MenuLabelFactory.MessageNumber = 1;
        MenuLabelFactory.ShowMessage();
        SetText(descriptionText, LocalizedText.Get(GameLiterals.SupportNoMoneyKey));
    }

    public void ShowDropUnavailable()
    {
        MenuLabelFactory.MessageNumber = 5;
        MenuLabelFactory.ShowMessage();
        SetText(descriptionText, LocalizedText.Get(GameLiterals.SupportStrikeUnavailableKey));
    }

    public static void ClearSquadMoveFlags()
    {
        foreach (GameObject member in GameObject.FindGameObjectsWithTag(GameLiterals.SquadTag))
        {
            UnitBase unit = member.GetComponent<UnitBase>();
            if (unit != null) unit.moving = false;
        }
    }

    public void BuildSupportList()
    {
        UIItemList list = listObject != null ? listObject.GetComponent<UIItemList>() : null;
        SupportListBuilder builder = GetComponentInChildren<SupportListBuilder>();
        if (list == null || builder == null) return;
        builder.Reset(list);
        foreach (string name in SupportNames)
        {
            Material icon = Resources.Load(GameLiterals.SupportIconPathPrefix + name, typeof(Material)) as Material;
            builder.AddEntry(list, name, icon, SupportCount);
        }
    }

    Transform BuyHighlight()
    {
        return buyButton != null ? buyButton.transform.FindChildNamed(GameLiterals.SupportHighlightChildName) : null;
    }

    // The highlight of the first list entry that sells the scripted first level's support.
    Transform TutorialEntryHighlight()
    {
        foreach (GameObject marker in GameObject.FindGameObjectsWithTag(GameLiterals.EntryMarkerTag))
        {
            Transform slot = marker.transform.parent;
            if (slot == null || slot.renderer == null) continue;
            if (!MaterialBaseName(slot.renderer.sharedMaterial).StartsWith(SupportNames[TutorialSupport])) continue;
            return slot.FindChildNamed(GameLiterals.SupportHighlightChildName);
        }
        return null;
    }

    static void SetHighlight(Transform highlight, float alpha)
    {
        if (highlight == null || highlight.renderer == null) return;
        highlight.renderer.material.SetColor(GameLiterals.ColourProperty, new Color(1f, 1f, 1f, alpha));
    }

    static void SetText(GameObject holder, string text)
    {
        SpriteText label = holder != null ? holder.GetComponent<SpriteText>() : null;
        if (label != null) label.SetText(text);
    }

    static void SetState(GameObject button, UIPushButton.ButtonState state)
    {
        UIPushButton push = button != null ? button.GetComponent<UIPushButton>() : null;
        if (push != null) push.SetButtonState(state);
    }
}
