// The inventory in the main save stream: an Int32 count and the item types, then an Int32 count
// and their counts, in registration order.
using System.IO;

public static partial class PlayerPurchasedStuff
{
    // More item types than the game could ever register: a count above it is corrupt.
    public const int MaxSavedItemTypes = 1024;

    // In RegisteredTypes order, so the stored order never depends on a dictionary's.
    public static void WriteInventory(BinaryWriter writer)
    {
        writer.Write(RegisteredTypes.Count);
        foreach (ItemType type in RegisteredTypes)
            writer.Write((int)type);
        writer.Write(RegisteredTypes.Count);
        foreach (ItemType type in RegisteredTypes)
            writer.Write(Counts[type]);
    }

    // Replaces the inventory with the stream's: every count and SpecialsHeld start from 0 and
    // each saved pair is added, so that training items take effect again; the training bonuses
    // are then those of the highest level held, whatever
    // order the pairs came in. A malformed stream changes nothing.
    public static bool ReadInventory(BinaryReader reader)
    {
        int[] types = null;
        int[] counts = null;
        if (!SaveStreamFields.TryRead(GameLiterals.InventoryStreamError, () => {
                SaveStreamFields.BeginPart(GameLiterals.InventoryArrays);
                int typeCount = SaveStreamFields.ReadCount(reader, GameLiterals.InventoryArrays, MaxSavedItemTypes, 4);
                types = new int[typeCount];
                for (int i = 0; i < typeCount; i++) types[i] = reader.ReadInt32();
                int countCount = reader.ReadInt32();
                if (countCount != typeCount)
                    throw new SaveStreamFields.Problem(string.Format(GameLiterals.StreamCountsDifferProblem,
                                                                     GameLiterals.InventoryArrays,
                                                                     typeCount + ", " + countCount));
                SaveStreamFields.CheckRemaining(reader, 4L * countCount);
                counts = new int[countCount];
                for (int i = 0; i < countCount; i++) counts[i] = reader.ReadInt32();
            }))
            return false;
        Init();
        foreach (ItemType type in RegisteredTypes)
            Counts[type] = 0;
        SpecialsHeld = 0;
        for (int i = 0; i < types.Length; i++)
            AddItems((ItemType)types[i], counts[i]);
        int trainingLevel = MinimumRank();
        GameSettings.SetTrainingBonuses(TrainingRecordOfLevel(trainingLevel));
        if (trainingLevel > 0) LootTable.Refill();
        return true;
    }

    static GameSettings.TrainingUpgradeValues TrainingRecordOfLevel(int level)
    {
        return level == 0 ? GameSettings.TrainingLevel0 : TrainingRecord(ItemType.Training1 + (level - 1));
    }
}
