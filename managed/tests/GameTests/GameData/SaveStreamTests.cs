// The roster stream and the main stream's pinned fields, byte for byte against the Python
// oracle both ways, and the readers on truncated, inconsistent and hostile streams: they load
// nothing they have not fully read and checked, and log one error naming the problem.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Linq;
using System.Text;
using NUnit.Framework;
using ItemType = PlayerPurchasedStuff.ItemType;
using SoldierData = SoldierStorage.SoldierData;

namespace GameDataTests
{
    [TestFixture]
    public class SaveStreamTests
    {
        [SetUp]
        [TearDown]
        public void FreshData()
        {
            GameDataState.Fresh();
        }

        static readonly string[] kNames = {
            "Ada", "Renée Müller", "山田 太郎", "", new string('é', 100), new string('x', 127), new string('y', 128),
            string.Concat(Enumerable.Repeat("兵士", 3000)),
        };

        static SoldierData Soldier(int index, bool dead)
        {
            SoldierData soldier = new SoldierData();
            soldier.id = index * 1000 - 7;
            soldier.dead = dead;
            soldier.name = kNames[index % kNames.Length];
            soldier.experience = index * 4321.25f + 0.55f;
            SoldierStorage.ApplyRankValues(ref soldier);
            soldier.kills = index * 3 - 1;
            soldier.look = index % 31 + 1;
            return soldier;
        }

        static void FillRoster(int reserve, int fallen, int nextLook)
        {
            for (int i = 0; i < reserve; i++) SoldierStorage.Reserve.Add(Soldier(i, false));
            for (int i = 0; i < fallen; i++) SoldierStorage.Fallen.Add(Soldier(reserve + i, true));
            GameSettings.NextLook = nextLook;
        }

        static string Float(float value)
        {
            return value.ToString("R", CultureInfo.InvariantCulture);
        }

        static string Describe(List<SoldierData> soldiers, string name)
        {
            StringBuilder text = new StringBuilder("list " + name + "\n");
            foreach (SoldierData s in soldiers)
            {
                // "-" stands for the empty name, so that every field is a word.
                string hex =
                    s.name.Length == 0
                        ? "-"
                        : BitConverter.ToString(Encoding.UTF8.GetBytes(s.name)).Replace("-", "").ToLowerInvariant();
                text.Append(string.Join(" ", new[] { "soldier", s.id.ToString(), s.dead ? "1" : "0", hex,
                                                     Float(s.experience), s.burstSize.ToString(), Float(s.shotInterval),
                                                     Float(s.health), s.kills.ToString(), s.look.ToString() }))
                    .Append('\n');
            }
            return text.ToString();
        }

        static string DescribeRoster()
        {
            return "nextlook " + GameSettings.NextLook + "\n" + Describe(SoldierStorage.Reserve, "reserve") +
                   Describe(SoldierStorage.Fallen, "fallen");
        }

        // The oracle prints floats as Python does; each is compared as the float it stands for.
        static string[] Normalized(string description)
        {
            return description.Split(new[] { '\n' }, StringSplitOptions.RemoveEmptyEntries).Select(line => {
                string[] f = line.Split(' ');
                if (f[0] != "soldier") return line;
                foreach (int column in new[] { 4, 6, 7 })
                    f[column] = Float((float)double.Parse(f[column], CultureInfo.InvariantCulture));
                return string.Join(" ", f);
            }).ToArray();
        }

        static byte[] WriteRoster()
        {
            MemoryStream stream = new MemoryStream();
            using (BinaryWriter writer = new BinaryWriter(stream))
                SoldierStorage.WriteRosterStream(writer);
            return stream.ToArray();
        }

        static bool ReadRoster(byte[] bytes)
        {
            using (BinaryReader reader = new BinaryReader(new MemoryStream(bytes)))
                return SoldierStorage.ReadRosterStream(reader);
        }

        // The main stream's pinned fields as the save manager places them: the format number, the
        // money fields, the inventory arrays and the campaign fields (the fields between them are
        // the save manager's own).
        static byte[] WriteMain()
        {
            MemoryStream stream = new MemoryStream();
            using (BinaryWriter writer = new BinaryWriter(stream))
            {
                writer.Write(SaveStreamFields.FormatNumber);
                PlayerMoney.WriteSaveFields(writer);
                PlayerPurchasedStuff.WriteInventory(writer);
                CampaignProgress.WriteSaveFields(writer);
            }
            return stream.ToArray();
        }

        // Reads the parts in order as the save manager does; false at the first part refused.
        static bool ReadMain(byte[] bytes)
        {
            using (BinaryReader reader = new BinaryReader(new MemoryStream(bytes)))
            {
                Assert.AreEqual(SaveStreamFields.FormatNumber, reader.ReadInt32());
                return PlayerMoney.ReadSaveFields(reader) && PlayerPurchasedStuff.ReadInventory(reader) &&
                       CampaignProgress.ReadSaveFields(reader);
            }
        }

        static string DescribeMain()
        {
            StringBuilder table = new StringBuilder();
            foreach (bool cell in CampaignProgress.Collected) table.Append(cell ? '1' : '0');
            List<ItemType> types = PlayerPurchasedStuff.RegisteredTypes;
            return "money " + PlayerMoney.Money + " " + PlayerMoney.LifetimeMoney + " " + PlayerMoney.KeptMoney + "\n" +
                   "types " + string.Join(" ", types.Select(t => ((int)t).ToString()).ToArray()) + "\n" + "counts " +
                   string.Join(" ", types.Select(t => PlayerPurchasedStuff.GetCount(t).ToString()).ToArray()) + "\n" +
                   "points " + CampaignProgress.Points + " " + CampaignProgress.KeptPoints + "\n" + "table " +
                   CampaignProgress.Collected.GetLength(0) + " " + CampaignProgress.Collected.GetLength(1) + " " +
                   table + "\n";
        }

        static void FillMain()
        {
            PlayerMoney.Money = -1234;
            PlayerMoney.LifetimeMoney = 9876543210L;
            PlayerMoney.KeptMoney = 50000;
            PlayerPurchasedStuff.AddItems(ItemType.BaseItem, 4);
            PlayerPurchasedStuff.AddOne(ItemType.SpecialUnitE);
            PlayerPurchasedStuff.AddItems(ItemType.EquipmentC, 2);
            PlayerPurchasedStuff.AddOne(ItemType.Training1);
            PlayerPurchasedStuff.AddOne(ItemType.Training2);
            PlayerPurchasedStuff.AddOne(ItemType.ExperienceDoubler);
            CampaignProgress.Points = 321;
            CampaignProgress.KeptPoints = -5;
            CampaignProgress.SetCollected(1, 0);
            CampaignProgress.SetCollected(17, 2);
            CampaignProgress.SetCollected(30, 1);
        }

        [Test]
        public void TheRosterStreamAgreesWithPythonBothWays()
        {
            FillRoster(8, 3, 17);
            string description = DescribeRoster();
            byte[] ours = WriteRoster();
            byte[] python = StreamOracle.Write("write-roster", description);
            Assert.AreEqual(python, ours, "byte for byte");
            Assert.AreEqual(Normalized(description), Normalized(StreamOracle.Read("read-roster", ours)));

            List<SoldierData> reserve = SoldierStorage.Reserve.ToList();
            List<SoldierData> fallen = SoldierStorage.Fallen.ToList();
            List<SoldierData> reserveList = SoldierStorage.Reserve;
            GameDataState.Fresh();
            Assert.IsTrue(ReadRoster(python));
            Assert.AreEqual(reserve, SoldierStorage.Reserve);
            Assert.AreEqual(fallen, SoldierStorage.Fallen);
            Assert.AreSame(reserveList, SoldierStorage.Reserve, "the lists' contents are replaced");
            Assert.AreEqual(17, GameSettings.NextLook);
            // Names of 127, 128, 200 and 18000 bytes: prefixes of one, two, two and three bytes.
            Assert.AreEqual(new[] { 127, 128, 200, 18000 },
                            new[] { 5, 6, 4, 7 }.Select(i => Encoding.UTF8.GetByteCount(kNames[i])).ToArray());
            byte[] prefixed = new byte[] { 0xd0, 0x8c, 0x01 }.Concat(Encoding.UTF8.GetBytes("兵")).ToArray();
            Assert.IsTrue(Enumerable.Range(0, ours.Length - prefixed.Length)
                              .Any(i => ours.Skip(i).Take(prefixed.Length).SequenceEqual(prefixed)));
        }

        [Test]
        public void TheEmptyRosterStreamIsEightyBytes()
        {
            GameSettings.NextLook = 5;
            byte[] ours = WriteRoster();
            Assert.AreEqual(80, ours.Length);
            byte[] expected = new byte[80];
            expected[0] = 41;
            expected[76] = 5;
            Assert.AreEqual(expected, ours);
            Assert.AreEqual(expected, StreamOracle.Write("write-roster", "nextlook 5\nlist reserve\nlist fallen\n"));
            SoldierStorage.Reserve.Add(Soldier(1, false));
            Assert.IsTrue(ReadRoster(ours));
            Assert.AreEqual(0, SoldierStorage.Reserve.Count);
            Assert.AreEqual(0, SoldierStorage.Fallen.Count);
        }

        [Test]
        public void TheMainStreamFieldsAgreeWithPythonBothWays()
        {
            FillMain();
            string description = DescribeMain();
            byte[] ours = WriteMain();
            byte[] python = StreamOracle.Write("write-main", description);
            Assert.AreEqual(python, ours, "byte for byte");
            Assert.AreEqual(description, StreamOracle.Read("read-main", ours));
            Assert.AreEqual(4 + 16 + 2 * (4 + 21 * 4) + 16 + 90, ours.Length);

            GameDataState.Fresh();
            PlayerPurchasedStuff.AddItems(ItemType.EquipmentA, 9);
            Assert.IsTrue(ReadMain(python));
            Assert.AreEqual(description, DescribeMain());
            Assert.AreEqual(0, PlayerPurchasedStuff.GetCount(ItemType.EquipmentA), "the load replaces the counts");
            Assert.AreEqual(1, PlayerPurchasedStuff.SpecialsHeld);
            Assert.AreEqual(GameSettings.TrainingLevel2.health, GameSettings.TrainingHealthBonus);
        }

        [Test]
        public void LoadingTheSameInventoryTwiceGivesTheSameInventory()
        {
            FillMain();
            PlayerPurchasedStuff.AddOne(ItemType.RewardDoubler);
            byte[] saved = WriteMain();
            string description = DescribeMain();
            Assert.IsTrue(ReadMain(saved));
            Assert.IsTrue(ReadMain(saved), "a progress reset saves and loads again in the same process");
            Assert.AreEqual(description, DescribeMain());
            Assert.AreEqual(1, PlayerPurchasedStuff.GetCount(ItemType.RewardDoubler));
            Assert.AreEqual(1, PlayerPurchasedStuff.SpecialsHeld);
        }

        [Test]
        public void TrainingBonusesAfterALoadAreThoseOfTheHighestLevelHeld()
        {
            // Training6 is registered before Training4: pairs come in that order.
            for (ItemType type = ItemType.Training1; type <= ItemType.Training6; type++)
                PlayerPurchasedStuff.AddOne(type);
            byte[] saved = WriteMain();
            GameDataState.Fresh();
            SoldierStorage.Reserve.Add(GameDataState.Soldier(1, 0));
            Assert.IsTrue(ReadMain(saved));
            Assert.AreEqual(6, PlayerPurchasedStuff.MinimumRank());
            Assert.AreEqual(new[] { 0.15f, 0.1f, 0.1f, -0.15f, -0.15f },
                            new[] { GameSettings.TrainingHealthBonus, GameSettings.TrainingDamageBonus,
                                    GameSettings.TrainingShotFactorBonus, GameSettings.TrainingShotIntervalBonus,
                                    GameSettings.TrainingLootBonus });
            Assert.AreEqual(60000f, SoldierStorage.Reserve[0].experience, "the training raised the reserve");
            Assert.AreEqual(680, LootTable.noLootCount);
        }

        static void AssertOneError(LogCapture log, string prefix, string problem)
        {
            Assert.AreEqual(1, log.errors.Count, string.Join(" | ", log.errors.ToArray()));
            StringAssert.StartsWith(prefix, log.errors[0]);
            StringAssert.Contains(problem, log.errors[0]);
        }

        [Test]
        public void ATruncatedRosterStreamGivesTheFreshRoster()
        {
            FillRoster(2, 1, 9);
            byte[] whole = WriteRoster();
            for (int length = 0; length < whole.Length; length++)
            {
                GameDataState.Fresh();
                FillRoster(1, 1, 9);
                using (LogCapture log = new LogCapture())
                {
                    Assert.IsFalse(ReadRoster(whole.Take(length).ToArray()), "length " + length);
                    AssertOneError(log, GameLiterals.RosterStreamError, "the stream ends inside");
                }
                Assert.AreEqual(0, SoldierStorage.Reserve.Count);
                Assert.AreEqual(0, SoldierStorage.Fallen.Count);
                Assert.AreEqual(1, GameSettings.NextLook);
            }
        }

        // Offsets in a roster stream of two reserve soldiers named "Ada" and "Renée Müller" and
        // one fallen: the Reserve block starts at 4, its counts sit before each array.
        static byte[] HostileRoster(Action<BinaryWriter, MemoryStream> patch)
        {
            GameDataState.Fresh();
            FillRoster(2, 1, 9);
            MemoryStream stream = new MemoryStream(WriteRoster());
            using (BinaryWriter writer = new BinaryWriter(stream))
            {
                patch(writer, stream);
                return stream.ToArray();
            }
        }

        static void Patch(BinaryWriter writer, MemoryStream stream, long offset, int value)
        {
            stream.Position = offset;
            writer.Write(value);
        }

        [Test]
        public void HostileRosterStreamsAreRefusedWithTheirProblemNamed()
        {
            // Reserve block: count 4, ids 8 bytes, count 16, dead 2 bytes, count 22, names.
            var cases = new List<KeyValuePair<string, byte[]>> {
                new KeyValuePair<string, byte[]>("format number 40, not 41",
                                                 HostileRoster((w, s) => Patch(w, s, 0, 40))),
                new KeyValuePair<string, byte[]>("the Reserve block count -1 outside 0 to",
                                                 HostileRoster((w, s) => Patch(w, s, 4, -1))),
                new KeyValuePair<string, byte[]>("the stream ends inside the Reserve block",
                                                 HostileRoster((w, s) => Patch(w, s, 4, 100000))),
                new KeyValuePair<string, byte[]>("the Reserve block count 2147483647 outside",
                                                 HostileRoster((w, s) => Patch(w, s, 4, int.MaxValue))),
                new KeyValuePair<string, byte[]>("the Reserve block arrays hold different counts (2, 3)",
                                                 HostileRoster((w, s) => Patch(w, s, 16, 3))),
                new KeyValuePair<string, byte[]>("the Reserve block arrays hold different counts (2, 1)",
                                                 HostileRoster((w, s) => Patch(w, s, 22, 1))),
                new KeyValuePair<string, byte[]>("the Fallen block arrays hold different counts (1, 0)",
                                                 HostileRoster((w, s) => Patch(w, s, s.Length - 4 - 8, 0))),
                new KeyValuePair<string, byte[]>("unreadable text in the Reserve block: " +
                                                     GameLiterals.TextLengthPrefix,
                                                 HostileRoster((w, s) =>
                                                               {
                                                                   s.Position = 26;
                                                                   w.Write(new byte[] { 0xff, 0xff, 0xff, 0xff, 0x7f });
                                                               })),
                new KeyValuePair<string, byte[]>("the stream ends inside the Reserve block",
                                                 HostileRoster((w, s) =>
                                                               {
                                                                   s.Position = 26;
                                                                   w.Write(new byte[] { 0xff, 0xff, 0xff, 0xff, 0x07 });
                                                               })),
            };
            foreach (var hostile in cases)
            {
                GameDataState.Fresh();
                FillRoster(1, 1, 9);
                using (LogCapture log = new LogCapture())
                {
                    Assert.IsFalse(ReadRoster(hostile.Value), hostile.Key);
                    AssertOneError(log, GameLiterals.RosterStreamError, hostile.Key);
                }
                Assert.AreEqual(0, SoldierStorage.Reserve.Count + SoldierStorage.Fallen.Count, hostile.Key);
                Assert.AreEqual(1, GameSettings.NextLook);
            }
            // A dead flag other than 0 reads as true.
            byte[] flagged = HostileRoster((w, s) => { s.Position = 20; w.Write((byte)7); });
            Assert.IsTrue(ReadRoster(flagged));
            Assert.IsTrue(SoldierStorage.Reserve[0].dead);
        }

        [Test]
        public void TruncatedMainStreamFieldsChangeNothing()
        {
            FillMain();
            byte[] whole = WriteMain();
            for (int length = 4; length < whole.Length; length++)
            {
                GameDataState.Fresh();
                PlayerMoney.Money = 7;
                PlayerMoney.LifetimeMoney = 8;
                PlayerMoney.KeptMoney = 9;
                PlayerPurchasedStuff.Counts[ItemType.EquipmentA] = 3;
                CampaignProgress.Points = 1;
                CampaignProgress.KeptPoints = 2;
                string before = DescribeMain();
                using (LogCapture log = new LogCapture())
                {
                    Assert.IsFalse(ReadMain(whole.Take(length).ToArray()), "length " + length);
                    Assert.AreEqual(1, log.errors.Count, "length " + length);
                    StringAssert.Contains("the stream ends inside", log.errors[0]);
                }
                string after = DescribeMain();
                // Each part is taken whole or not at all: the parts before the cut are loaded.
                if (length < 20) Assert.AreEqual(before, after, "length " + length);
                else if (length < 20 + 2 * (4 + 21 * 4))
                    StringAssert.EndsWith(before.Substring(before.IndexOf("types")), after, "length " + length);
                else
                    StringAssert.EndsWith(before.Substring(before.IndexOf("points")), after, "length " + length);
            }
        }

        [Test]
        public void HostileMainStreamFieldsAreRefusedWithTheirProblemNamed()
        {
            int inventory = 20;
            int campaign = inventory + 2 * (4 + 21 * 4);
            string inventoryError = GameLiterals.InventoryStreamError;
            string campaignError = GameLiterals.CampaignStreamError;
            // offset, value, the error's start, the problem named.
            var cases = new object[,] {
                { inventory, -3, inventoryError, "the inventory count -3 outside 0 to 1024" },
                { inventory, 5000, inventoryError, "the inventory count 5000 outside 0 to 1024" },
                { inventory, 1000, inventoryError, "the stream ends inside the inventory" },
                { inventory + 4 + 21 * 4, 20, inventoryError, "the inventory arrays hold different counts (21, 20)" },
                { campaign + 8, 29, campaignError, "collectible table of 29 x 3" },
                { campaign + 12, 2, campaignError, "collectible table of 30 x 2" },
                { campaign + 8, 100000, campaignError, "collectible table of 100000 x 3" },
                { campaign + 8, 31, campaignError, "the stream ends inside the collectible table" },
            };
            for (int i = 0; i < cases.GetLength(0); i++)
            {
                GameDataState.Fresh();
                FillMain();
                MemoryStream stream = new MemoryStream(WriteMain());
                using (BinaryWriter writer = new BinaryWriter(stream))
                {
                    stream.Position = (int)cases[i, 0];
                    writer.Write((int)cases[i, 1]);
                }
                byte[] hostile = stream.ToArray();
                GameDataState.Fresh();
                PlayerPurchasedStuff.Counts[ItemType.EquipmentA] = 3;
                CampaignProgress.Points = 77;
                CampaignProgress.SetCollected(2, 2);
                using (LogCapture log = new LogCapture())
                {
                    Assert.IsFalse(ReadMain(hostile), (string)cases[i, 3]);
                    AssertOneError(log, (string)cases[i, 2], (string)cases[i, 3]);
                }
                if ((int)cases[i, 0] < campaign)
                {
                    Assert.AreEqual(3, PlayerPurchasedStuff.GetCount(ItemType.EquipmentA));
                    Assert.AreEqual(0, PlayerPurchasedStuff.GetCount(ItemType.Training1));
                }
                Assert.AreEqual(77, CampaignProgress.Points);
                Assert.IsTrue(CampaignProgress.IsCollected(2, 2));
                Assert.IsFalse(CampaignProgress.IsCollected(1, 0));
            }
            // A larger table is cut to 30 x 3.
            GameDataState.Fresh();
            CampaignProgress.Collected = new bool[31, 4];
            CampaignProgress.Collected[0, 0] = CampaignProgress.Collected[30, 0] = CampaignProgress.Collected[0, 3] =
                true;
            CampaignProgress.Points = 12;
            byte[] larger = WriteMain();
            GameDataState.Fresh();
            Assert.IsTrue(ReadMain(larger));
            Assert.AreEqual(12, CampaignProgress.Points);
            Assert.AreEqual(new[] { 30, 3 },
                            new[] { CampaignProgress.Collected.GetLength(0), CampaignProgress.Collected.GetLength(1) });
            Assert.AreEqual(1, CampaignProgress.Collected.Cast<bool>().Count(c => c));
        }
    }
}
