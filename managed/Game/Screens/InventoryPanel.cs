// The barracks' item shop: a grid of item icons selects an item, whose title, description and
// price (money or campaign points) are shown with a buy button. It marks owned and unavailable
// items on the icons and pulses highlights on a newly announced specialist and on a training item
// the player can afford.
using System.Collections.Generic;
using System.Globalization;
using KorvaEngine;

public class InventoryPanel : MonoBehaviour
{
    public const float PulseRate = 6f;
    public static readonly Vector3 UnavailableScale = new Vector3(0.65f, 1f, 1f);
    public static readonly Color Grey = new Color(0.5f, 0.5f, 0.5f, 1f);

    // The specialists whose icon pulses when announced, in this order.
    static readonly PlayerPurchasedStuff.ItemType[] AnnouncedTypes = {
        PlayerPurchasedStuff.ItemType.SpecialUnitB, PlayerPurchasedStuff.ItemType.SpecialUnitE,
        PlayerPurchasedStuff.ItemType.SpecialUnitA, PlayerPurchasedStuff.ItemType.SpecialUnitD,
        PlayerPurchasedStuff.ItemType.SpecialUnitC,
    };

    public GameObject BuyButtonObject;
    public UIPushButton BuyButton;
    public GameObject TitleHolder;
    public GameObject DescriptionHolder;
    public SpriteText Title;
    public SpriteText Description;
    public GameObject MoneyPriceGroup;
    public GameObject PointsPriceGroup;
    public SpriteText MoneyPrice;
    public SpriteText PointsPrice;
    public GameObject TrainingTab;
    public GameObject SpecialistTab;
    public int SelectedItem;
    public int SelectedIconIndex = -1;
    public bool Started;
    public bool PulseTraining;
    public bool PulseSpecialists;
    public bool RefreshRequested;
    public int AffordableTrainingItem;

    BarracksScreen barracks;

    static SpriteText TextOn(GameObject holder)
    {
        return holder != null ? holder.GetComponentInChildren<SpriteText>() : null;
    }

    void Start()
    {
        if (BuyButtonObject != null) BuyButton = BuyButtonObject.GetComponent<UIPushButton>();
        Title = TextOn(TitleHolder);
        Description = TextOn(DescriptionHolder);
        MoneyPrice = TextOn(MoneyPriceGroup);
        PointsPrice = TextOn(PointsPriceGroup);
        barracks = MissionVariantButton.FindBarracks(transform, 2);
        ShowBuyButton(false);
        HidePriceIcons();
        FindAffordableTrainingItem();
    }

    void ShowBuyButton(bool shown)
    {
        if (BuyButtonObject != null) BuyButtonObject.transform.localScale = shown ? Vector3.one : Vector3.zero;
    }

    // The first offered training item the points pay for, in registration order.
    public void FindAffordableTrainingItem()
    {
        AffordableTrainingItem = 0;
        PulseTraining = false;
        foreach (PlayerPurchasedStuff.ItemType type in PlayerPurchasedStuff.RegisteredTypes)
        {
            if (PlayerPurchasedStuff.GetItemClass(type) != PlayerPurchasedStuff.ItemClass.Training) continue;
            if (!PointCostList.CanAfford(PlayerPurchasedStuff.GetItemName(type)) ||
                !PlayerPurchasedStuff.IsOffered(type))
                continue;
            AffordableTrainingItem = (int)type;
            PulseTraining = true;
            return;
        }
    }

    public static Color PulseColor(float time)
    {
        return new Color(1f, 1f, 1f, 0.5f + 0.5f * Mathf.Sin(PulseRate * time));
    }

    static void Tint(Material material, Color color)
    {
        if (material != null) material.SetColor(GameLiterals.TintProperty, color);
    }

    static void Tint(GameObject holder, Color color)
    {
        if (holder != null && holder.renderer != null) Tint(holder.renderer.material, color);
    }

    void Update()
    {
        Started = true;
        Color pulse = PulseColor(Time.time);
        if (PulseTraining) Tint(TrainingTab, pulse);
        if (PulseSpecialists) Tint(SpecialistTab, pulse);
        int announced = barracks != null ? barracks.AnnouncedItemType : 0;
        for (int i = 0; i < AnnouncedTypes.Length; i++)
            if ((int)AnnouncedTypes[i] == announced)
                Tint(HighlightOf(PlayerPurchasedStuff.GetItemName(AnnouncedTypes[i])), pulse);
        if (AffordableTrainingItem != 0)
            Tint(HighlightOf(PlayerPurchasedStuff.GetItemName((PlayerPurchasedStuff.ItemType)AffordableTrainingItem)),
                 pulse);
        if (RefreshRequested)
        {
            RefreshIcons();
            RefreshRequested = false;
        }
    }

    // --- icons ---

    // An icon's item name: its material name without the marker (when asked), cut before the
    // instance suffix: everything from the character before the first "(" on goes, unless that
    // "(" is one of the first two characters.
    public static string IconItemName(string materialName, bool removeMarker)
    {
        string name = removeMarker ? materialName.Replace(GameLiterals.IconNameMarker, "") : materialName;
        int open = name.IndexOf('(');
        return open - 1 > 0 ? name.Substring(0, open - 1) : name;
    }

    static string PictureName(GameObject mark)
    {
        Transform picture = mark.transform.parent;
        if (picture == null || picture.renderer == null || picture.renderer.sharedMaterial == null) return "";
        return picture.renderer.sharedMaterial.name;
    }

    static bool NameEnds(string name, string itemName)
    {
        return itemName.Length > 0 && name.EndsWith(itemName, System.StringComparison.Ordinal);
    }

    // The pulsing highlights, looked up once per item rather than by a tag search every frame:
    // the icons are scene content that stays while the panel lives, and an icon that went is
    // looked up again.
    readonly Dictionary<string, Renderer> highlights = new Dictionary<string, Renderer>();

    Material HighlightOf(string itemName)
    {
        Renderer shown;
        if (highlights.TryGetValue(itemName, out shown) && shown != null) return shown.sharedMaterial;
        shown = FindHighlightRenderer(itemName);
        if (shown == null) return null;
        highlights[itemName] = shown;
        return shown.material;  // the icon's own copy, which sharedMaterial gives from now on
    }

    static Renderer FindHighlightRenderer(string itemName)
    {
        GameObject[] marks = GameObject.FindGameObjectsWithTag(GameLiterals.ItemIconTag);
        for (int i = 0; i < marks.Length; i++)
        {
            if (!NameEnds(IconItemName(PictureName(marks[i]), false), itemName)) continue;
            Transform highlight = marks[i].transform.parent.Find(GameLiterals.IconHighlightChildName);
            return highlight != null ? highlight.renderer : null;
        }
        return null;
    }

    public static Material FindHighlightMaterial(string itemName)
    {
        Renderer shown = FindHighlightRenderer(itemName);
        return shown != null ? shown.material : null;
    }

    public static void RefreshIcons()
    {
        GameObject[] marks = GameObject.FindGameObjectsWithTag(GameLiterals.ItemIconTag);
        for (int i = 0; i < marks.Length; i++)
        {
            Transform picture = marks[i].transform.parent;
            Transform bar = picture != null ? picture.Find(GameLiterals.IconUnavailableChildName) : null;
            if (bar == null) continue;
            string name = IconItemName(PictureName(marks[i]), true);
            bool unavailable = !PlayerPurchasedStuff.CanAdd(name) && marks[i].transform.localScale.x <= 0.5f;
            bar.localScale = unavailable ? UnavailableScale : Vector3.zero;
        }
    }

    public static void MarkOwned(string itemName)
    {
        GameObject[] marks = GameObject.FindGameObjectsWithTag(GameLiterals.ItemIconTag);
        for (int i = 0; i < marks.Length; i++)
            if (NameEnds(IconItemName(PictureName(marks[i]), true), itemName))
                marks[i].transform.localScale = Vector3.one;
    }

    // --- the details ---

    // The key of an item's title or description: the prefix, then the name with every character
    // that is not a lower-case letter (after the first) starting a separated lower-case word.
    public static string LocalizationKey(string itemName, bool title)
    {
        if (string.IsNullOrEmpty(itemName)) return "";
        System.Text.StringBuilder key = new System.Text.StringBuilder(title ? GameLiterals.ItemTitleKeyPrefix
                                                                            : GameLiterals.ItemDescriptionKeyPrefix);
        key.Append(itemName[0]);
        for (int i = 1; i < itemName.Length; i++)
        {
            char c = itemName[i];
            if (c >= 'a' && c <= 'z')
            {
                key.Append(c);
                continue;
            }
            key.Append(GameLiterals.ItemKeyWordSeparator);
            key.Append(char.ToLowerInvariant(c));
        }
        return key.ToString();
    }

    static string WithLineBreak(string format)
    {
        return string.Format(format, GameLiterals.LineSeparator);
    }

    void SetTexts(string title, string description)
    {
        if (Title != null) Title.SetText(title);
        if (Description != null) Description.SetText(description);
    }

    public void SelectItem(int item)
    {
        PlayerPurchasedStuff.ItemType type = (PlayerPurchasedStuff.ItemType)item;
        SelectedItem = item;
        if (PlayerPurchasedStuff.CanAfford(type) && PlayerPurchasedStuff.CanAdd(type)) EnableBuy();
        else DisableBuy(type);
        string name = PlayerPurchasedStuff.GetItemName(type);
        SetTexts(LocalizedText.Get(LocalizationKey(name, true)),
                 WithLineBreak(LocalizedText.Get(LocalizationKey(name, false))));
        if (PlayerPurchasedStuff.IsMoneyItem(type))
        {
            ShowMoneyPrice();
            if (PointsPrice != null) PointsPrice.SetText("");
            if (MoneyPrice != null)
                MoneyPrice.SetText(
                    GameUtility.GroupThousands(ItemPriceList.GetPrice(name).ToString(CultureInfo.InvariantCulture)));
        }
        else
        {
            ShowPointsPrice();
            if (MoneyPrice != null) MoneyPrice.SetText("");
            if (PointsPrice != null)
                PointsPrice.SetText(PointCostList.GetCost(name).ToString(CultureInfo.InvariantCulture));
        }
    }

    void ColourPrices(Color color)
    {
        if (MoneyPrice != null) MoneyPrice.SetColor(color);
        if (PointsPrice != null) PointsPrice.SetColor(color);
    }

    void EnableBuy()
    {
        if (BuyButton != null) BuyButton.SetButtonState(UIPushButton.ButtonState.Normal);
        ColourPrices(Color.white);
    }

    // Owned items, and squad members while one is held, cannot be pressed; any other refusal
    // leaves the button pressable and stores the message the press shows.
    void DisableBuy(PlayerPurchasedStuff.ItemType type)
    {
        ColourPrices(Grey);
        PlayerPurchasedStuff.ItemClass itemClass = PlayerPurchasedStuff.GetItemClass(type);
        if (PlayerPurchasedStuff.Has(type) ||
            (itemClass == PlayerPurchasedStuff.ItemClass.SquadMember && PlayerPurchasedStuff.IsSpecialHeld()))
        {
            if (BuyButton != null) BuyButton.SetButtonState(UIPushButton.ButtonState.Disabled);
            return;
        }
        if (BuyButton != null) BuyButton.SetButtonState(UIPushButton.ButtonState.Normal);
        if (!PlayerPurchasedStuff.CanAdd(type))
        {
            if (itemClass == PlayerPurchasedStuff.ItemClass.SquadMember) MenuLabelFactory.MessageNumber = 3;
            else if (itemClass == PlayerPurchasedStuff.ItemClass.Training) MenuLabelFactory.MessageNumber = 4;
        }
        else
        {
            MenuLabelFactory.MessageNumber = PlayerPurchasedStuff.IsMoneyItem(type) ? 2 : 1;
        }
    }

    // The text that says why an item cannot be bought, shown where its description stood.
    public static string RefusalKey(PlayerPurchasedStuff.ItemType type)
    {
        if (PlayerPurchasedStuff.Has(type)) return GameLiterals.ShopOwnedKey;
        if (!PlayerPurchasedStuff.CanAdd(type))
        {
            switch (PlayerPurchasedStuff.GetItemClass(type))
            {
                case PlayerPurchasedStuff.ItemClass.SquadMember: return GameLiterals.ShopSpecialHeldKey;
                case PlayerPurchasedStuff.ItemClass.Training: return GameLiterals.ShopTrainingDoneKey;
                default: return GameLiterals.ShopOwnedKey;
            }
        }
        return PlayerPurchasedStuff.IsMoneyItem(type) ? GameLiterals.ShopNoMoneyKey : GameLiterals.ShopNoPointsKey;
    }

    // The buy button: a refused or unaffordable purchase spends nothing and only shows why.
    public void OnBuy()
    {
        if (barracks != null) barracks.SnapshotRanks();
        PlayerPurchasedStuff.ItemType type = (PlayerPurchasedStuff.ItemType)SelectedItem;
        if (!PlayerPurchasedStuff.CanAfford(type) || !PlayerPurchasedStuff.CanAdd(type))
        {
            // The reason as it stands now: the money may have changed since the item was chosen.
            DisableBuy(type);
            MenuLabelFactory.ShowMessage();
            if (Description != null) Description.SetText(LocalizedText.Get(RefusalKey(type)));
            return;
        }
        if (!PlayerPurchasedStuff.Buy(type, false)) return;
        PlayerPurchasedStuff.AddOne(type);
        MarkOwned(PlayerPurchasedStuff.GetItemName(type));
        RefreshIcons();
        SelectItem(SelectedItem);
        if (!SceneNavigator.ReplayMode)
        {
            SoldierStorage.ProcessMissionOutcome();
        }
        else
        {
            BarracksScreen.StoreLooks();
            SoldierStorage.ClearRoster();
        }
        if (barracks != null) barracks.RebuildRoster(false);
    }

    public void SelectByIconName(string iconName)
    {
        ShowBuyButton(true);
        string name = IconItemName(iconName, true);
        int type = (int)PlayerPurchasedStuff.TypeByName(name);
        SelectItem(type);
        Material highlight = FindHighlightMaterial(name);
        if (barracks != null && type == barracks.AnnouncedItemType)
        {
            Tint(highlight, new Color(1f, 1f, 1f, 0f));
            barracks.AnnouncedItemType = 0;
        }
        if (type == AffordableTrainingItem)
        {
            Tint(highlight, new Color(1f, 1f, 1f, 0f));
            AffordableTrainingItem = 0;
        }
    }

    public void ResetView()
    {
        SelectedIconIndex = -1;
        ShowBuyButton(false);
        HidePriceIcons();
        if (MoneyPrice != null) MoneyPrice.SetText("");
        if (PointsPrice != null) PointsPrice.SetText("");
        SetTexts(LocalizedText.Get(GameLiterals.ShopHeadingKey),
                 WithLineBreak(LocalizedText.Get(GameLiterals.ShopDescriptionKey)));
    }

    public void ShowCategoryIntro(int category)
    {
        ResetView();
        if (category == 1)
            SetTexts(LocalizedText.Get(GameLiterals.FirstCategoryTitleKey),
                     WithLineBreak(LocalizedText.Get(GameLiterals.FirstCategoryDescriptionKey)));
        else if (category == 2)
            SetTexts(LocalizedText.Get(GameLiterals.SecondCategoryTitleKey),
                     WithLineBreak(LocalizedText.Get(GameLiterals.SecondCategoryDescriptionKey)));
    }

    public void RequestRefresh()
    {
        RefreshRequested = true;
    }

    // --- the currency icons: child i of the money group pairs with child i of the points group ---

    static void ShowChild(GameObject group, int index, bool shown)
    {
        if (group == null || index >= group.transform.childCount) return;
        Renderer shape = group.transform.GetChild(index).renderer;
        if (shape != null) shape.enabled = shown;
    }

    void SetPriceIcons(bool money, bool points)
    {
        if (MoneyPriceGroup == null) return;
        int count = MoneyPriceGroup.transform.childCount;
        for (int i = 0; i < count; i++)
        {
            ShowChild(MoneyPriceGroup, i, money);
            ShowChild(PointsPriceGroup, i, points);
        }
    }

    public void HidePriceIcons() { SetPriceIcons(false, false); }
    public void ShowMoneyPrice() { SetPriceIcons(true, false); }
    public void ShowPointsPrice() { SetPriceIcons(false, true); }
}
