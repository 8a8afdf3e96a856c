// Fills the shop's scrolling list two items a row: each slot shows the item's icon, its money
// price or its campaign-point cost, and markers for an owned item and for one that can no longer
// be bought.
using System.Globalization;
using KorvaEngine;

public class ListPopulator : MonoBehaviour
{
    public static readonly Vector3 HiddenMarkerScale = new Vector3(0.001f, 0.001f, 0.001f);

    public UIListEntryContainer CurrentRow;
    // Element 0 is the row of two slots, element 1 the row of one.
    public UIListEntryContainer[] RowPrefabs = new UIListEntryContainer[6];
    public int EntryCounter;

    public void Reset(UIItemList list)
    {
        EntryCounter = 0;
        if (list != null) list.ClearList(true);
    }

    static string WithoutSuffix(string name)
    {
        return name == null ? "" : name.Replace(GameLiterals.InstanceSuffix, "");
    }

    public static bool IsOwned(string name)
    {
        return PlayerPurchasedStuff.HasByName(WithoutSuffix(name));
    }

    public static bool IsUnavailable(string name)
    {
        return !PlayerPurchasedStuff.CanAdd(WithoutSuffix(name));
    }

    static SpriteText TextOf(Transform slot, string childName)
    {
        Transform child = slot.Find(childName);
        return child != null ? child.GetComponent<SpriteText>() : null;
    }

    static void SetText(SpriteText text, string value)
    {
        if (text != null) text.SetText(value);
    }

    public void AddItem(UIItemList list, string itemName, Material icon, int entryCount)
    {
        int n = EntryCounter;
        if (n % 2 == 0)
        {
            UIListEntryContainer prefab = RowPrefabs[n == entryCount - 1 ? 1 : 0];
            GameObject row = (GameObject)Object.Instantiate(prefab.gameObject);
            CurrentRow = row.GetComponent<UIListEntryContainer>();
        }
        Transform slot =
            CurrentRow.transform.Find(n % 2 == 0 ? GameLiterals.ShopLeftSlotName : GameLiterals.ShopRightSlotName);
        Transform button = slot.Find(GameLiterals.ShopButtonChildName);
        BriefingStoreButton entry = button != null ? button.GetComponent<BriefingStoreButton>() : null;
        if (entry != null) entry.ItemIndex = n;
        // The slot's button presses its own entry (both slots' entries share one child name, so
        // the row's content cannot tell them apart).
        UIPushButton press = slot.GetComponent<UIPushButton>();
        if (press != null && entry != null)
        {
            press.targetScript = entry;
            press.targetMethod = BriefingStoreButton.PressMethod;
        }
        if (slot.renderer != null) slot.renderer.material = icon;

        int price = ItemPriceList.GetPrice(itemName);
        if (price == -1)
        {
            SetText(TextOf(slot, GameLiterals.ShopPriceTextName), "");
            SetText(TextOf(slot, GameLiterals.ShopSecondTextName),
                    PointCostList.GetCost(itemName).ToString(CultureInfo.InvariantCulture));
        }
        else
        {
            SetText(TextOf(slot, GameLiterals.ShopPriceTextName),
                    GameUtility.GroupThousands(price.ToString(CultureInfo.InvariantCulture)));
            SetText(TextOf(slot, GameLiterals.ShopSecondTextName), "");
        }

        string iconName = icon != null ? icon.name : "";
        Transform owned = slot.Find(GameLiterals.ShopOwnedMarkerName);
        Transform unavailable = slot.Find(GameLiterals.IconUnavailableChildName);
        if (!IsOwned(iconName))
        {
            if (owned != null) owned.localScale = HiddenMarkerScale;
            if (IsUnavailable(iconName) && unavailable != null)
                unavailable.localScale = InventoryPanel.UnavailableScale;
        }
        else if (owned != null)
        {
            owned.localScale = Vector3.one;
        }
        if (owned != null) owned.gameObject.tag = GameLiterals.ItemIconTag;

        if (slot.parent != CurrentRow.transform) slot.parent = CurrentRow.transform;
        if (n % 2 == 1 || n == entryCount - 1) list.AddItem(CurrentRow);
        EntryCounter = n + 1;
    }
}
