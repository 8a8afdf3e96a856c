// The barracks shop's three category tabs: each fills the shop's item list with its category's
// items and stops its tab's pulse; when the barracks opens, the player's money band goes to the
// analytics service.
using System.Collections.Generic;
using System.Globalization;
using KorvaEngine;

public class MenuTouchButton : MonoBehaviour
{
    public const int EquipmentMode = 0;
    public const int SpecialistMode = 1;
    public const int TrainingMode = 2;

    // The item types of each category, in list order.
    static readonly PlayerPurchasedStuff.ItemType[][] Categories = {
        new[] { PlayerPurchasedStuff.ItemType.EquipmentB, PlayerPurchasedStuff.ItemType.EquipmentC,
                PlayerPurchasedStuff.ItemType.EquipmentD, PlayerPurchasedStuff.ItemType.EquipmentE,
                PlayerPurchasedStuff.ItemType.EquipmentA },
        new[] { PlayerPurchasedStuff.ItemType.SpecialUnitB, PlayerPurchasedStuff.ItemType.SpecialUnitD,
                PlayerPurchasedStuff.ItemType.SpecialUnitE, PlayerPurchasedStuff.ItemType.SpecialUnitA,
                PlayerPurchasedStuff.ItemType.SpecialUnitC },
        new[] { PlayerPurchasedStuff.ItemType.Training1, PlayerPurchasedStuff.ItemType.Training5,
                PlayerPurchasedStuff.ItemType.Training2, PlayerPurchasedStuff.ItemType.Training6,
                PlayerPurchasedStuff.ItemType.Training3, PlayerPurchasedStuff.ItemType.Training7,
                PlayerPurchasedStuff.ItemType.Training4 },
    };

    // The upper ends of the money bands 1 to 8; above the last (or below 0) is band 9.
    static readonly int[] MoneyBandTops = { 10000, 20000, 40000, 75000, 100000, 150000, 250000, 400000 };

    public int SelectedRow = 1;
    public int Mode;

    void Start()
    {
        SetMode(Mode);
        if (!SceneNavigator.ReplayMode) ReportMoneyBand();
    }

    public static PlayerPurchasedStuff.ItemType[] CategoryTypes(int mode)
    {
        return mode == SpecialistMode || mode == TrainingMode ? Categories[mode] : Categories[EquipmentMode];
    }

    public void SetMode(int mode)
    {
        UIItemList list = GetComponent<UIItemList>();
        ListPopulator populator = GetComponent<ListPopulator>();
        if (list == null || populator == null) return;
        PlayerPurchasedStuff.ItemType[] types = CategoryTypes(mode);
        populator.Reset(list);
        for (int i = 0; i < types.Length; i++)
        {
            string name = PlayerPurchasedStuff.GetItemName(types[i]);
            populator.AddItem(list, name, Resources.Load(GameLiterals.ShopIconPathPrefix + name) as Material,
                              types.Length);
        }
    }

    InventoryPanel Shop()
    {
        Transform shop = transform.Find(GameLiterals.ShopObjectName);
        return shop != null ? shop.GetComponent<InventoryPanel>() : null;
    }

    static void ClearTint(GameObject tab)
    {
        if (tab != null && tab.renderer != null)
            tab.renderer.material.SetColor(GameLiterals.TintProperty, new Color(1f, 1f, 1f, 0f));
    }

    // The tab buttons, by the mode whose handler each invokes on this behaviour.
    static readonly string[] TabHandlers = { "ShowEquipment", "ShowSpecialists", "ShowTraining" };
    UIPushButton[] tabs;

    UIPushButton[] Tabs()
    {
        if (tabs != null) return tabs;
        tabs = new UIPushButton[TabHandlers.Length];
        foreach (UIPushButton button in GetComponentsInChildren<UIPushButton>())
            for (int mode = 0; mode < TabHandlers.Length; mode++)
                if (button.targetScript == this && button.targetMethod == TabHandlers[mode]) tabs[mode] = button;
        return tabs;
    }

    // The tab of the category shown keeps its pressed look, as the selected row does.
    void Update()
    {
        UIPushButton[] buttons = Tabs();
        if (Mode >= 0 && Mode < buttons.Length && buttons[Mode] != null &&
            buttons[Mode].ControlState != UIPushButton.ButtonState.Pressed)
            buttons[Mode].SetButtonState(UIPushButton.ButtonState.Pressed);
    }

    // Another category: the item chosen in the last one is no longer shown, nor its buy button.
    void Show(int mode)
    {
        if (Mode != mode)
        {
            SetMode(mode);
            InventoryPanel shop = Shop();
            if (shop != null) shop.ResetView();
            UIPushButton[] buttons = Tabs();
            for (int i = 0; i < buttons.Length; i++)
                if (i != mode && buttons[i] != null) buttons[i].SetButtonState(UIPushButton.ButtonState.Normal);
        }
        Mode = mode;
    }

    public void ShowEquipment()
    {
        Show(EquipmentMode);
    }

    public void ShowSpecialists()
    {
        InventoryPanel shop = Shop();
        if (shop != null)
        {
            shop.PulseSpecialists = false;
            ClearTint(shop.SpecialistTab);
        }
        Show(SpecialistMode);
    }

    public void ShowTraining()
    {
        InventoryPanel shop = Shop();
        if (shop != null)
        {
            shop.PulseTraining = false;
            ClearTint(shop.TrainingTab);
        }
        Show(TrainingMode);
    }

    public static string MoneyBand(int money)
    {
        if (money == 0) return GameLiterals.ZeroLabel;
        for (int band = 0; band < MoneyBandTops.Length; band++)
            if (money >= 1 && money <= MoneyBandTops[band])
                return GameLiterals.AmountBandPrefix + (band + 1).ToString(CultureInfo.InvariantCulture);
        return GameLiterals.AmountBandPrefix + (MoneyBandTops.Length + 1).ToString(CultureInfo.InvariantCulture);
    }

    public static string MoneyBandEvent()
    {
        return GameLiterals.LevelLabelPrefix +
               (SceneNavigator.CurrentLevel - 1).ToString(CultureInfo.InvariantCulture) +
               GameLiterals.AmountsEventSuffix;
    }

    void ReportMoneyBand()
    {
        Dictionary<string, string> parameters = new Dictionary<string, string>();
        parameters.Add(GameLiterals.MoneyBandKey, MoneyBand(PlayerMoney.Get()));
        FlurryBinding.LogEventWithParameters(MoneyBandEvent(), parameters, false);
    }
}
