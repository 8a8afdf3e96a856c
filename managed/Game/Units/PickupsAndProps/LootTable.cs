// The level's shared bag of loot kinds: 0 no loot, 1-4 the loot marker's pickup slots. Each
// refill builds a fresh bag whose no-loot share follows the training's loot bonus.
public static class LootTable
{
    public static ShuffleBag bag;
    public static readonly int baseNoLootCount = 800;
    public static int noLootCount;

    public static void Refill()
    {
        if (bag != null) bag.Clear();
        noLootCount = baseNoLootCount;
        bag = new ShuffleBag();
        float multiplier = 1.0f + PlayerPurchasedStuff.GetUpgradeBonus(3);
        noLootCount = (int)(float)(noLootCount * multiplier);  // single precision, truncated
        bag.Add(0, noLootCount);
        bag.Add(1, 20);
        bag.Add(2, 40);
        bag.Add(3, 20);
        bag.Add(4, 20);
    }

    public static void Reset()
    {
        Refill();
    }

    // A draw before any level's marker filled the bag fills it first.
    public static int NextKind()
    {
        if (bag == null) Refill();
        return bag.Next();
    }
}
