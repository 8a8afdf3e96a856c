// The inventory's analytics events: one call per event, each sending the item's name (and for
// one form a flag byte) as an untimed event.
using System.Collections.Generic;

public static class AnalyticsEvents
{
    public static void ItemAdded(string itemName)
    {
        Send(GameLiterals.ItemAddedEvent, itemName);
    }

    public static void TrainingAdded(string itemName)
    {
        Send(GameLiterals.TrainingAddedEvent, itemName);
    }

    public static void ItemBought(string itemName, byte flag)
    {
        Dictionary<string, string> parameters = new Dictionary<string, string>();
        parameters.Add(GameLiterals.ItemNameKey, itemName);
        parameters.Add(GameLiterals.ItemFlagKey, flag.ToString());
        FlurryBinding.LogEventWithParameters(GameLiterals.ItemBoughtEvent, parameters, false);
    }

    public static void TrainingBought(string itemName)
    {
        Send(GameLiterals.TrainingBoughtEvent, itemName);
    }

    public static void ItemLost(string itemName)
    {
        Send(GameLiterals.ItemLostEvent, itemName);
    }

    static void Send(string eventName, string itemName)
    {
        Dictionary<string, string> parameters = new Dictionary<string, string>();
        parameters.Add(GameLiterals.ItemNameKey, itemName);
        FlurryBinding.LogEventWithParameters(eventName, parameters, false);
    }
}
