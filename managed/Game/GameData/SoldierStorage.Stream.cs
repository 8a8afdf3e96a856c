// The roster save stream: Int32 format number 41, the Reserve block, the Fallen block, Int32
// NextLook. A block of n soldiers is nine arrays, one per SoldierData field in field order, each
// an Int32 count n and n elements.
using System.Collections.Generic;
using System.IO;

public static partial class SoldierStorage
{
    // More soldiers than a player could ever recruit: a count above it is corrupt.
    public const int MaxSavedSoldiers = 1 << 20;

    public static void WriteRosterStream(BinaryWriter writer)
    {
        writer.Write(SaveStreamFields.FormatNumber);
        WriteSoldierList(Reserve, writer);
        WriteSoldierList(Fallen, writer);
        writer.Write(GameSettings.NextLook);
    }

    // Replaces Reserve, Fallen and NextLook with the stream's. A stream that is not a whole
    // roster of this format is refused with one error, and the fresh roster (both lists empty,
    // NextLook 1) takes the place of the old.
    public static bool ReadRosterStream(BinaryReader reader)
    {
        SoldierData[] reserve = null;
        SoldierData[] fallen = null;
        int nextLook = 0;
        bool read = SaveStreamFields.TryRead(GameLiterals.RosterStreamError, () => {
            SaveStreamFields.CheckFormatNumber(reader);
            reserve = ReadSoldierList(reader, GameLiterals.ReserveBlock);
            fallen = ReadSoldierList(reader, GameLiterals.FallenBlock);
            SaveStreamFields.BeginPart(GameLiterals.NextLookField);
            nextLook = reader.ReadInt32();
        });
        if (!read)
        {
            reserve = new SoldierData[0];
            fallen = reserve;
            nextLook = 1;
        }
        Replace(Reserve, reserve);
        Replace(Fallen, fallen);
        GameSettings.NextLook = nextLook;
        return read;
    }

    static void Replace(List<SoldierData> target, SoldierData[] source)
    {
        target.Clear();
        target.AddRange(source);
    }

    public static void WriteSoldierList(List<SoldierData> soldiers, BinaryWriter writer)
    {
        int count = soldiers.Count;
        writer.Write(count);
        for (int i = 0; i < count; i++) writer.Write(soldiers[i].id);
        writer.Write(count);
        for (int i = 0; i < count; i++) writer.Write(soldiers[i].dead);
        writer.Write(count);
        for (int i = 0; i < count; i++) writer.Write(soldiers[i].name ?? "");
        writer.Write(count);
        for (int i = 0; i < count; i++) writer.Write(soldiers[i].experience);
        writer.Write(count);
        for (int i = 0; i < count; i++) writer.Write(soldiers[i].burstSize);
        writer.Write(count);
        for (int i = 0; i < count; i++) writer.Write(soldiers[i].shotInterval);
        writer.Write(count);
        for (int i = 0; i < count; i++) writer.Write(soldiers[i].health);
        writer.Write(count);
        for (int i = 0; i < count; i++) writer.Write(soldiers[i].kills);
        writer.Write(count);
        for (int i = 0; i < count; i++) writer.Write(soldiers[i].look);
    }

    // One block's records; all nine counts must be equal and within MaxSavedSoldiers.
    static SoldierData[] ReadSoldierList(BinaryReader reader, string block)
    {
        SaveStreamFields.BeginPart(block);
        int count = SaveStreamFields.ReadCount(reader, block, MaxSavedSoldiers, 4);
        SoldierData[] soldiers = new SoldierData[count];
        for (int i = 0; i < count; i++) soldiers[i].id = reader.ReadInt32();
        ReadEqualCount(reader, block, count, 1);
        for (int i = 0; i < count; i++) soldiers[i].dead = reader.ReadBoolean();
        ReadEqualCount(reader, block, count, 1);
        for (int i = 0; i < count; i++) soldiers[i].name = SaveStreamFields.ReadString(reader);
        ReadEqualCount(reader, block, count, 4);
        for (int i = 0; i < count; i++) soldiers[i].experience = reader.ReadSingle();
        ReadEqualCount(reader, block, count, 4);
        for (int i = 0; i < count; i++) soldiers[i].burstSize = reader.ReadInt32();
        ReadEqualCount(reader, block, count, 4);
        for (int i = 0; i < count; i++) soldiers[i].shotInterval = reader.ReadSingle();
        ReadEqualCount(reader, block, count, 4);
        for (int i = 0; i < count; i++) soldiers[i].health = reader.ReadSingle();
        ReadEqualCount(reader, block, count, 4);
        for (int i = 0; i < count; i++) soldiers[i].kills = reader.ReadInt32();
        ReadEqualCount(reader, block, count, 4);
        for (int i = 0; i < count; i++) soldiers[i].look = reader.ReadInt32();
        return soldiers;
    }

    static void ReadEqualCount(BinaryReader reader, string block, int first, int elementSize)
    {
        int count = reader.ReadInt32();
        if (count != first)
            throw new SaveStreamFields.Problem(string.Format(GameLiterals.StreamCountsDifferProblem, block,
                                                             first + ", " + count));
        SaveStreamFields.CheckRemaining(reader, (long)count * elementSize);
    }
}
