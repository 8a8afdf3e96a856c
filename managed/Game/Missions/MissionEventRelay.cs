// The logic behind the in-mission support menu on the controller object: it pauses the game
// while the menu is open, says which supports can be bought now, and carries out the six
// purchases (paid silently from the player's money, delivered by the controller object's
// spawners or the tactical map, confirmed with a sound and counted in the mission's statistics).
// It also shows the menu's overlay objects on request.
using KorvaEngine;

public class MissionEventRelay : MonoBehaviour
{
    public SquadSupplyDrop TargetedSupport;
    public UnitSpawner UnitSupport;
    public GameObject[] OverlayPrefabs = new GameObject[0];
    public GameObject[] Overlays = new GameObject[0];
    public MissionController Mission;
    public GameObject Anchor;
    public AudioClip PurchaseSound;
    public bool MenuOpen;
    public bool TargetedSupportAvailable;
    public bool UnitSupportAvailable;
    public bool Initialized;
    public float PurchaseVolume = 1f;

    // How often the purchase sound was played (the reinforcement's arrival included).
    public int purchaseSoundCount;

    public int arrivalSoundCount
    {
        get { return purchaseSoundCount; }
    }

    void Start()
    {
        FindAnchor();
    }

    void Update()
    {
        if (Initialized) return;
        Initialized = true;
        FindAnchor();
    }

    void FindAnchor()
    {
        Anchor = GameObject.FindWithTag(GameLiterals.SupportAnchorTag);
        if (Anchor != null) BindSpawners();
    }

    public void BindSpawners()
    {
        GameObject controller = GameObject.FindWithTag(GameLiterals.ControllerTag);
        if (controller == null) return;
        TargetedSupport = controller.GetComponent<SquadSupplyDrop>();
        UnitSupport = controller.GetComponent<UnitSpawner>();
    }

    public void Open()
    {
        if (!Initialized) return;
        PauseController.Pause();
        RefreshAvailability();
        if (Mission == null)
        {
            GameObject holder = GameObject.FindWithTag(GameLiterals.FlowControllerTag);
            if (holder != null) Mission = holder.GetComponent<MissionController>();
        }
        // Levels driven by another flow controller have no mission statistics: the menu works
        // without them.
        if (Mission != null) Mission.CountStat(GameLiterals.MenuOpenStatKey);
        MenuOpen = true;
    }

    public void RefreshAvailability()
    {
        TargetedSupportAvailable = StrikeCanCome();
        UnitSupportAvailable = UnitsCanCome();
    }

    public void Close()
    {
        for (int i = 0; i < Overlays.Length; i++)
        {
            if (Overlays[i] != null) Destroy(Overlays[i]);
            Overlays[i] = null;
        }
        MenuOpen = false;
        // The corner buttons hid themselves when the menu was asked for; nothing else shows them.
        HudButtons.ShowAll();
        TapRoute.ConsumeTap();
    }

    public bool IsOpen()
    {
        return MenuOpen;
    }

    public void Resume()
    {
        PauseController.Resume();
    }

    public void OpenOverlays()
    {
        if (Overlays.Length != OverlayPrefabs.Length)
        {
            GameObject[] kept = new GameObject[OverlayPrefabs.Length];
            for (int i = 0; i < kept.Length && i < Overlays.Length; i++) kept[i] = Overlays[i];
            Overlays = kept;
        }
        for (int i = 0; i < OverlayPrefabs.Length; i++)
            if (Overlays[i] == null && OverlayPrefabs[i] != null)
                Overlays[i] = (GameObject)Instantiate(OverlayPrefabs[i]);
        SceneNavigator.OverlayShown = true;
    }

    public void PlayPurchaseSound()
    {
        purchaseSoundCount++;
        if (PurchaseSound != null) AudioSource.PlayClipAtPosition(PurchaseSound, Vector3.zero, PurchaseVolume);
    }

    // The game-flow controller's reinforcement arrives with the purchase sound.
    public void PlayArrivalSound()
    {
        PlayPurchaseSound();
    }

    public void BuyTargetedStrike()
    {
        // Refused before paying while the strike cannot come: no money for nothing.
        if (!StrikeCanCome()) return;
        if (!Pay(GameLiterals.Support4Item)) return;
        TargetedSupport.SpawnAtSquad();
        Confirm(GameLiterals.Support4Item, GameLiterals.StrikeBoughtEvent, true);
    }

    public void BuyUnit1() { BuyUnit(1, GameLiterals.Support1Item, GameLiterals.Unit1BoughtEvent); }
    public void BuyUnit2() { BuyUnit(2, GameLiterals.Support2Item, GameLiterals.Unit2BoughtEvent); }
    public void BuyUnit3() { BuyUnit(3, GameLiterals.Support0Item, GameLiterals.Unit3BoughtEvent); }
    public void BuyUnit4() { BuyUnit(4, GameLiterals.Support3Item, GameLiterals.Unit4BoughtEvent); }

    public void BuyMapReveal()
    {
        if (!Pay(GameLiterals.Support5Item)) return;
        GameObject controller = GameObject.FindWithTag(GameLiterals.ControllerTag);
        TacticalMap map = controller != null ? controller.GetComponentInChildren<TacticalMap>() : null;
        if (map != null) map.ShowEnemies();
        Confirm(GameLiterals.Support5Item, GameLiterals.MapRevealBoughtEvent, false);
    }

    void BuyUnit(int unit, string item, string eventName)
    {
        // A switched-off spawner delivers nothing, so nothing is paid.
        if (UnitSupport == null || !UnitSupport.spawnerEnabled) return;
        if (!Pay(item)) return;
        if (unit == 1)
            UnitSupport.SpawnUnit1(false, Vector3.zero, 0);
        else if (unit == 2)
            UnitSupport.SpawnUnit2(false, Vector3.zero, 0);
        else if (unit == 3)
            UnitSupport.SpawnUnit3(false, Vector3.zero, 0);
        else
            UnitSupport.SpawnUnit4(false, Vector3.zero, 0);
        Confirm(item, eventName, true);
    }

    bool StrikeCanCome()
    {
        if (!LevelStats.MissionRunning || TargetedSupport == null) return false;
        // The squad's strength, bounded by the drops the level allows.
        int living = TargetedSupport.CountSquadStrength();
        return living > 0 && living < TargetedSupport.DropsAvailable();
    }

    bool UnitsCanCome()
    {
        return LevelStats.MissionRunning && UnitSupport != null && UnitSupport.spawnerEnabled;
    }

    static bool Pay(string item)
    {
        return ItemPriceList.Buy(item, true);
    }

    // A bought support is said on the HUD with what it cost, as the mission goes on.
    public const int SupportBoughtMessage = 24;

    void Confirm(string item, string eventName, bool sound)
    {
        if (sound) PlayPurchaseSound();
        GameObject controller = GameObject.FindWithTag(GameLiterals.ControllerTag);
        HintPopup popup = controller != null ? controller.GetComponent<HintPopup>() : null;
        if (popup != null)
            popup.ShowBottomLine(SupportBoughtMessage, GameSettings.HintDisplayTime, ItemPriceList.GetPrice(item));
        if (Mission == null)
        {
            GameObject holder = GameObject.FindWithTag(GameLiterals.FlowControllerTag);
            if (holder != null) Mission = holder.GetComponent<MissionController>();
        }
        if (Mission == null) return;
        Mission.ReportLevelEvent(eventName);
        Mission.AddSpending(GameLiterals.SecondAmountKey, ItemPriceList.GetPrice(item));
    }
}
