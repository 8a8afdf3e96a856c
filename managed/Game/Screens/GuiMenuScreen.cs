// An item shop drawn with the engine's immediate-mode GUI: the player's money and campaign points
// on the two GUI text labels below this object, and fourteen buy buttons in three columns, the
// first two paid with money, the third with campaign points. Nothing is drawn while the
// in-mission overlay is open. A press buys only what is available and affordable.
using KorvaEngine;
using ItemType = PlayerPurchasedStuff.ItemType;

public class GuiMenuScreen : MonoBehaviour
{
    public struct Entry
    {
        public ItemType type;
        public bool points;    // paid with campaign points, else with money
        public float x;
        public float y;
    }

    static readonly float[] RowY = { 0.05f, 0.2f, 0.35f, 0.5f, 0.65f };

    // Column by column from the left, each top to bottom.
    public static readonly Entry[] Entries = BuildEntries();

    static Entry[] BuildEntries()
    {
        ItemType[][] columns = {
            new[] { ItemType.SpecialUnitD, ItemType.SpecialUnitA, ItemType.SpecialUnitC, ItemType.ExtraSoldier },
            new[] { ItemType.EquipmentA, ItemType.EquipmentB, ItemType.EquipmentC, ItemType.EquipmentD,
                    ItemType.EquipmentE },
            new[] { ItemType.Training1, ItemType.Training2, ItemType.Training3, ItemType.Training5,
                    ItemType.Training6 },
        };
        float[] columnX = { 0.025f, 0.35f, 0.675f };
        System.Collections.Generic.List<Entry> entries = new System.Collections.Generic.List<Entry>();
        for (int c = 0; c < columns.Length; c++)
            for (int r = 0; r < columns[c].Length; r++)
                entries.Add(new Entry { type = columns[c][r], points = c == 2, x = columnX[c], y = RowY[r] });
        return entries.ToArray();
    }

    public static Rect RectOf(Entry entry)
    {
        return ImmediateLayout.Fraction(entry.x, entry.y, 0.3f, 0.1f);
    }

    // The specialists need their level reached, not to be owned and no specialist held; the extra
    // soldier only not to be owned; equipment and training follow the inventory's rules (a
    // training level needs the one below).
    public static bool IsAvailable(ItemType type)
    {
        switch (type)
        {
            case ItemType.SpecialUnitA:
            case ItemType.SpecialUnitC:
            case ItemType.SpecialUnitD:
                return PlayerPurchasedStuff.CanAddSpecial(type);
            case ItemType.ExtraSoldier:
                return !PlayerPurchasedStuff.Has(type);
            default:
                return PlayerPurchasedStuff.CanAdd(type);
        }
    }

    static string NameOf(ItemType type)
    {
        return PlayerPurchasedStuff.GetItemName(type);
    }

    public static string CaptionOf(Entry entry)
    {
        string name = NameOf(entry.type);
        if (IsAvailable(entry.type))
        {
            string prefix = name + GameLiterals.ShopCaptionSeparator;
            return entry.points
                       ? prefix + ImmediateLayout.Number(PointCostList.GetCost(name)) + GameLiterals.ShopPointsSuffix
                       : prefix + ImmediateLayout.Number(ItemPriceList.GetPrice(name)) + GameLiterals.ShopMoneySuffix;
        }
        if (entry.points && !PlayerPurchasedStuff.Has(entry.type)) return GameLiterals.ShopLockedCaption;
        return GameLiterals.ShopUnavailableCaption;
    }

    // Pays and adds one item when the entry is available and affordable; false and no change
    // otherwise.
    public static bool TryBuy(Entry entry)
    {
        if (!IsAvailable(entry.type)) return false;
        string name = NameOf(entry.type);
        if (entry.points)
        {
            if (!PointCostList.CanAfford(name) || !PointCostList.Buy(name)) return false;
        }
        else if (!ItemPriceList.CanAfford(name) || !ItemPriceList.Buy(name, false))
        {
            return false;
        }
        PlayerPurchasedStuff.AddOne(entry.type);
        return true;
    }

    // Captions and label texts of the last pass and what they were made from, so that a pass
    // that shows the same figures makes no new texts.
    readonly string[] captions = new string[Entries.Length];
    readonly int[] captionKeys = new int[Entries.Length];
    string moneyText, pointsText;
    int shownMoney, shownPoints;

    // What an entry's caption depends on: its price or cost while available, else whether owned.
    static int CaptionKey(Entry entry)
    {
        if (!IsAvailable(entry.type)) return PlayerPurchasedStuff.Has(entry.type) ? -1 : -2;
        string name = NameOf(entry.type);
        return entry.points ? PointCostList.GetCost(name) : ItemPriceList.GetPrice(name);
    }

    string Caption(int i)
    {
        int key = CaptionKey(Entries[i]);
        if (captions[i] == null || captionKeys[i] != key)
        {
            captions[i] = CaptionOf(Entries[i]);
            captionKeys[i] = key;
        }
        return captions[i];
    }

    GUIText Label(string childName)
    {
        Transform child = transform.Find(childName);
        return child != null ? child.GetComponent<GUIText>() : null;
    }

    void OnGUI()
    {
        GUIText money = Label(GameLiterals.ShopMoneyLabelName);
        GUIText points = Label(GameLiterals.ShopPointsLabelName);
        if (money != null) money.text = "";
        if (points != null) points.text = "";
        if (SceneNavigator.OverlayShown) return;
        if (moneyText == null || shownMoney != PlayerMoney.Get())
        {
            shownMoney = PlayerMoney.Get();
            moneyText = GameLiterals.ShopMoneyText + ImmediateLayout.Number(shownMoney);
        }
        if (pointsText == null || shownPoints != CampaignProgress.GetPoints())
        {
            shownPoints = CampaignProgress.GetPoints();
            pointsText = GameLiterals.ShopPointsText + ImmediateLayout.Number(shownPoints);
        }
        if (money != null) money.text = moneyText;
        if (points != null) points.text = pointsText;
        for (int i = 0; i < Entries.Length; i++)
            if (GUI.Button(RectOf(Entries[i]), Caption(i)))
                TryBuy(Entries[i]);
        if (GUI.Button(ImmediateLayout.AtPixel(0.2f * Screen.width, 0.8f, 0.15f, 0.1f),
                       GameLiterals.ShopOtherSceneCaption))
        {
            ImmediateLayout.Open(GameLiterals.BarracksSceneName);
            return;
        }
        ImmediateLayout.BackButton();
    }
}
