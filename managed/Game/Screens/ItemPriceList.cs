// The money price of every item and mission support, keyed by its name text, and the money
// purchase: the price leaves the player's money and, unless the caller asks for silence, one
// analytics event names the item, the level and the level's band.
using System.Collections.Generic;
using System.Globalization;

public static class ItemPriceList
{
    public const int LevelsPerBand = 5;
    public const int BandCount = 6;

    // Null until Build.
    static Dictionary<string, int> prices;

    static readonly string[] BandKeys = {
        GameLiterals.PurchaseBand1Key, GameLiterals.PurchaseBand2Key, GameLiterals.PurchaseBand3Key,
        GameLiterals.PurchaseBand4Key, GameLiterals.PurchaseBand5Key, GameLiterals.PurchaseBand6Key,
    };

    // A new table with every price, in this order.
    public static void Build()
    {
        Dictionary<string, int> table = new Dictionary<string, int>();
        table.Add(GameLiterals.EquipmentAItem, 5000);
        table.Add(GameLiterals.EquipmentBItem, 3000);
        table.Add(GameLiterals.EquipmentCItem, 6000);
        table.Add(GameLiterals.EquipmentDItem, 3000);
        table.Add(GameLiterals.EquipmentEItem, 6000);
        table.Add(GameLiterals.FurtherItem1, 100000);
        table.Add(GameLiterals.FurtherItem2, 150000);
        table.Add(GameLiterals.FurtherItem3, 200000);
        table.Add(GameLiterals.FurtherItem4, 100000);
        table.Add(GameLiterals.FurtherItem5, 200000);
        table.Add(GameLiterals.SpecialUnitDItem, 30000);
        table.Add(GameLiterals.SpecialUnitBItem, 15000);
        table.Add(GameLiterals.SpecialUnitCItem, 25000);
        table.Add(GameLiterals.SpecialUnitAItem, 40000);
        table.Add(GameLiterals.Support4Item, 15000);
        table.Add(GameLiterals.ExtraSoldierItem, 20000);
        table.Add(GameLiterals.SpecialUnitEItem, 20000);
        table.Add(GameLiterals.FurtherItem6, 15000);
        table.Add(GameLiterals.Support0Item, 10000);
        table.Add(GameLiterals.Support2Item, 5000);
        table.Add(GameLiterals.Support1Item, 8000);
        table.Add(GameLiterals.Support3Item, 12000);
        table.Add(GameLiterals.Support5Item, 2500);
        prices = table;
    }

    // The names in the table's order; empty before Build.
    public static IEnumerable<string> Names()
    {
        if (prices == null) yield break;
        foreach (KeyValuePair<string, int> entry in prices)
            yield return entry.Key;
    }

    // -1 before Build and for a name without a price.
    public static int GetPrice(string name)
    {
        int price;
        if (prices == null || name == null || !prices.TryGetValue(name, out price)) return -1;
        return price;
    }

    public static bool CanAfford(string name)
    {
        int price = GetPrice(name);
        return price >= 0 && PlayerMoney.Get() >= price;
    }

    public static void Refund(string name)
    {
        int price = GetPrice(name);
        if (price > 0) PlayerMoney.Add(price);
    }

    public static bool Buy(string name, bool silent)
    {
        if (!CanAfford(name)) return false;
        PlayerMoney.Spend(GetPrice(name));
        if (!silent) SendPurchaseEvent(name);
        return true;
    }

    // The level's band key (levels 1-5 the first, ... 26-30 the sixth), or null outside them.
    public static string BandKey(int level)
    {
        if (level < 1 || level > LevelsPerBand * BandCount) return null;
        return BandKeys[(level - 1) / LevelsPerBand];
    }

    // The level's text in the purchase events: the level label prefix and its number.
    public static string LevelText()
    {
        return GameLiterals.LevelLabelPrefix + SceneNavigator.CurrentLevel.ToString(CultureInfo.InvariantCulture);
    }

    static void SendPurchaseEvent(string name)
    {
        Dictionary<string, string> parameters = new Dictionary<string, string>();
        parameters.Add(GameLiterals.PurchaseItemKey, name);
        parameters.Add(GameLiterals.PurchaseLevelKey, LevelText());
        string band = BandKey(SceneNavigator.CurrentLevel);
        if (band != null) parameters.Add(band, name);
        FlurryBinding.LogEventWithParameters(GameLiterals.MoneyPurchaseEvent, parameters, false);
    }
}
