// What the item shops need of the inventory: which items cost money and which campaign points,
// whether the player can pay for one, the purchase through the price lists, and the refund of
// the mission items when a prepared mission is not played.
public static partial class PlayerPurchasedStuff
{
    static readonly ItemType[] RefundedTypes = {
        ItemType.SpecialUnitA, ItemType.SpecialUnitB, ItemType.SpecialUnitC, ItemType.SpecialUnitD,
        ItemType.ExtraSoldier, ItemType.SpecialUnitE, ItemType.EquipmentA, ItemType.EquipmentB,
        ItemType.EquipmentC, ItemType.EquipmentD, ItemType.EquipmentE,
    };

    // Training items are paid with campaign points, every other class with money.
    public static bool IsMoneyItem(ItemType type)
    {
        return GetItemClass(type) != ItemClass.Training;
    }

    public static bool CanAfford(ItemType type)
    {
        string name = GetItemName(type);
        return IsMoneyItem(type) ? ItemPriceList.CanAfford(name) : PointCostList.CanAfford(name);
    }

    // Pays the price only; the caller adds the item. False and nothing spent when the price
    // cannot be paid.
    public static bool Buy(ItemType type, bool silent)
    {
        string name = GetItemName(type);
        return IsMoneyItem(type) ? ItemPriceList.Buy(name, silent) : PointCostList.Buy(name);
    }

    // One price back per held mission item type, whatever the count, then the items are cleared.
    public static void RefundAll()
    {
        foreach (ItemType type in RefundedTypes)
            if (Has(type)) ItemPriceList.Refund(GetItemName(type));
        ClearMissionItems();
    }
}
