// The roster stream of n soldiers written and read by the roster's codec (ours) and by a raw
// BinaryWriter/BinaryReader loop over the same nine arrays (the reference), on one memory stream
// each. Each loop returns a value so that nothing is optimised away.
using System.IO;
using SoldierData = SoldierStorage.SoldierData;

namespace KorvaGameDataBench
{
    public static class RosterStreamLoops
    {
        static SoldierData[] s_Soldiers;
        static MemoryStream s_Stream;
        static BinaryWriter s_Writer;
        static byte[] s_Bytes;
        static SoldierData[][] s_Kept =
            new SoldierData[2][]; // the reference's result, kept as the roster keeps its own

        // n reserve soldiers with names of 6 to 20 bytes, some of them not ASCII.
        public static int Setup(int n)
        {
            s_Soldiers = new SoldierData[n];
            SoldierStorage.Reserve.Clear();
            SoldierStorage.Fallen.Clear();
            for (int i = 0; i < n; i++)
            {
                SoldierData soldier = new SoldierData();
                soldier.id = i + 1;
                soldier.dead = i % 7 == 0;
                soldier.name = (i % 3 == 0 ? "Müller " : "Private ") + i;
                soldier.experience = i * 13.5f;
                SoldierStorage.ApplyRankValues(ref soldier);
                soldier.kills = i % 50;
                soldier.look = 1 + i % 31;
                s_Soldiers[i] = soldier;
                SoldierStorage.Reserve.Add(soldier);
            }
            s_Stream = new MemoryStream(n * 64);
            s_Writer = new BinaryWriter(s_Stream);
            SoldierStorage.WriteRosterStream(s_Writer);
            s_Bytes = s_Stream.ToArray();
            return s_Bytes.Length;
        }

        static void Rewind()
        {
            s_Stream.Position = 0;
            s_Stream.SetLength(0);
        }

        public static int WriteOurs(int n)
        {
            Rewind();
            SoldierStorage.WriteRosterStream(s_Writer);
            return (int)s_Stream.Length;
        }

        public static int WriteReference(int n)
        {
            Rewind();
            BinaryWriter writer = s_Writer;
            SoldierData[] soldiers = s_Soldiers;
            writer.Write(41);
            for (int block = 0; block < 2; block++)
            {
                int count = block == 0 ? soldiers.Length : 0;
                writer.Write(count);
                for (int i = 0; i < count; i++) writer.Write(soldiers[i].id);
                writer.Write(count);
                for (int i = 0; i < count; i++) writer.Write(soldiers[i].dead);
                writer.Write(count);
                for (int i = 0; i < count; i++) writer.Write(soldiers[i].name);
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
            writer.Write(1);
            return (int)s_Stream.Length;
        }

        public static int ReadOurs(int n)
        {
            using (BinaryReader reader = new BinaryReader(new MemoryStream(s_Bytes, false)))
                SoldierStorage.ReadRosterStream(reader);
            return SoldierStorage.Reserve.Count;
        }

        // The same fields into new arrays, kept until the next read, with no checks.
        public static int ReadReference(int n)
        {
            int total = 0;
            using (BinaryReader reader = new BinaryReader(new MemoryStream(s_Bytes, false)))
            {
                reader.ReadInt32();
                for (int block = 0; block < 2; block++)
                {
                    int count = reader.ReadInt32();
                    SoldierData[] soldiers = new SoldierData[count];
                    for (int i = 0; i < count; i++) soldiers[i].id = reader.ReadInt32();
                    reader.ReadInt32();
                    for (int i = 0; i < count; i++) soldiers[i].dead = reader.ReadBoolean();
                    reader.ReadInt32();
                    for (int i = 0; i < count; i++) soldiers[i].name = reader.ReadString();
                    reader.ReadInt32();
                    for (int i = 0; i < count; i++) soldiers[i].experience = reader.ReadSingle();
                    reader.ReadInt32();
                    for (int i = 0; i < count; i++) soldiers[i].burstSize = reader.ReadInt32();
                    reader.ReadInt32();
                    for (int i = 0; i < count; i++) soldiers[i].shotInterval = reader.ReadSingle();
                    reader.ReadInt32();
                    for (int i = 0; i < count; i++) soldiers[i].health = reader.ReadSingle();
                    reader.ReadInt32();
                    for (int i = 0; i < count; i++) soldiers[i].kills = reader.ReadInt32();
                    reader.ReadInt32();
                    for (int i = 0; i < count; i++) soldiers[i].look = reader.ReadInt32();
                    s_Kept[block] = soldiers;
                    total += soldiers.Length;
                }
                reader.ReadInt32();
            }
            return total;
        }
    }
}
