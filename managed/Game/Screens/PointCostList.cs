// The campaign-point cost of every training item, keyed by its name text, and the points
// purchase, which always sends its analytics event.
using System.Collections.Generic;

public static class PointCostList
{
    // Null until Build.
    static Dictionary<string, int> costs;

    public static void Build()
    {
        Dictionary<string, int> table = new Dictionary<string, int>();
        table.Add(GameLiterals.Training1Item, 3);
        table.Add(GameLiterals.Training2Item, 4);
        table.Add(GameLiterals.Training3Item, 5);
        table.Add(GameLiterals.Training4Item, 6);
        table.Add(GameLiterals.Training5Item, 7);
        table.Add(GameLiterals.Training6Item, 10);
        table.Add(GameLiterals.Training7Item, 15);
        costs = table;
    }

    public static IEnumerable<string> Names()
    {
        if (costs == null) yield break;
        foreach (KeyValuePair<string, int> entry in costs)
            yield return entry.Key;
    }

    // -1 before Build and for a name without a cost.
    public static int GetCost(string name)
    {
        int cost;
        if (costs == null || name == null || !costs.TryGetValue(name, out cost)) return -1;
        return cost;
    }

    public static bool CanAfford(string name)
    {
        int cost = GetCost(name);
        return cost >= 0 && CampaignProgress.GetPoints() >= cost;
    }

    // The cost leaves the active campaign's points.
    public static bool Buy(string name)
    {
        if (!CanAfford(name)) return false;
        CampaignProgress.AddPoints(-GetCost(name));
        Dictionary<string, string> parameters = new Dictionary<string, string>();
        parameters.Add(GameLiterals.PointsItemKey, name);
        parameters.Add(name, ItemPriceList.LevelText());
        FlurryBinding.LogEventWithParameters(GameLiterals.PointsPurchaseEvent, parameters, false);
        return true;
    }
}
