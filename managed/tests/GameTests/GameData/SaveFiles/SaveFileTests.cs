// The progress and roster files: their bytes against python3's encoder of the format, a fresh
// install, damaged files, failed writes, the inventory across resets and the cloud copies.
using System;
using System.Collections.Generic;
using System.IO;
using System.Linq;
using System.Runtime.InteropServices;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using PlatformServices;

namespace SaveFileTests
{
    [TestFixture]
    public class SaveFileTests
    {
        [DllImport("__Internal")] static extern void _korvaCloudReset();
        [DllImport("__Internal")] static extern int _korvaCloudConfigure(string script);
        [DllImport("__Internal")] static extern void _korvaPluginsReset();
        [DllImport("__Internal")] static extern int _korvaPluginsJournalCount();
        [DllImport("__Internal")] static extern string _korvaPluginsJournalName(int index);
        [DllImport("__Internal")] static extern string _korvaPluginsJournalArgument(int index, int argument);

        static string Folder { get { return Application.persistentDataPath; } }

        [SetUp]
        public void NoSaveAndNoCloud()
        {
            EngineHost.SetReportedPlatform(RuntimePlatform.IPhonePlayer);
            _korvaCloudReset();
            _korvaPluginsReset();
            ForgetStores();
            foreach (string file in Directory.GetFiles(Folder)) File.Delete(file);
            CloudSaveManager.ResetProgress();
            CloudSaveManager.ResetRoster();
            foreach (string file in Directory.GetFiles(Folder)) File.Delete(file);
            EngineHost.ClearLog();
        }

        static void ForgetStores()
        {
            System.Reflection.BindingFlags statics =
                System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Static;
            typeof(CloudKeyValueStore).GetField("initialised", statics).SetValue(null, false);
            typeof(CloudFileStore).GetField("backend", statics).SetValue(null, null);
        }

        static string Python(string description)
        {
            return PythonOracle.Run(SaveState.Encoder, description)[0];
        }

        static int Count(string log, string line)
        {
            return log.Split(new[] { line }, StringSplitOptions.None).Length - 1;
        }

        [Test]
        public void ANewGameIsWrittenAsTheFormatSays()
        {
            CloudSaveManager.Save();
            CloudSaveManager.SaveRoster();
            byte[] progress = File.ReadAllBytes(CloudSaveManager.ProgressPath());
            byte[] roster = File.ReadAllBytes(CloudSaveManager.RosterPath());
            int rewardBytes = System.Text.Encoding.UTF8.GetByteCount(SessionOptions.RewardCode);
            // The inventory registers 21 item types (0 to 20): 2106 + 8 * 21 + L bytes.
            Assert.AreEqual(21, PlayerPurchasedStuff.RegisteredTypes.Count);
            Assert.AreEqual(2274 + rewardBytes, progress.Length);
            Assert.AreEqual(new byte[] { 0x29, 0, 0, 0 }, progress.Take(4).ToArray());
            Assert.AreEqual(80, roster.Length);
            Assert.AreEqual(Python(SaveState.ProgressDescription()), SaveState.Hex(progress));
            Assert.AreEqual(Python(SaveState.RosterDescription()), SaveState.Hex(roster));
        }

        [Test]
        public void AStateAwayFromTheDefaultsIsWrittenAsTheFormatSays()
        {
            SaveState.SetAwayFromDefaults();
            SoldierStorage.Fallen.Clear();
            SoldierStorage.Reserve[1] = SaveState.Soldier(2, "Bob", false);
            CloudSaveManager.Save();
            CloudSaveManager.SaveRoster();
            byte[] progress = File.ReadAllBytes(CloudSaveManager.ProgressPath());
            byte[] roster = File.ReadAllBytes(CloudSaveManager.RosterPath());
            Assert.AreEqual(146, roster.Length, "Ann and Bob living, nobody fallen");
            Assert.AreEqual(Python(SaveState.ProgressDescription()), SaveState.Hex(progress));
            Assert.AreEqual(Python(SaveState.RosterDescription()), SaveState.Hex(roster));
            // The 207-byte reward code's length in two 7-bit groups.
            int code = SaveState.Hex(progress).IndexOf("cf016bc3b6727661", StringComparison.Ordinal);
            Assert.That(code, Is.GreaterThan(0));
            string text = new string('x', 200);
            using (MemoryStream stream = new MemoryStream())
            using (BinaryWriter writer = new BinaryWriter(stream))
            {
                writer.Write(text);
                writer.Flush();
                Assert.AreEqual(new byte[] { 0xC8, 0x01 }, stream.ToArray().Take(2).ToArray());
                stream.SetLength(0);
                CampaignProgress.WriteSaveFields(writer);
                writer.Flush();
                Assert.AreEqual(8 + 8 + 90, stream.Length, "two counters, then a 30 x 3 table of 8 + 90 bytes");
            }
        }

        [Test]
        public void AFreshInstallKeepsTheDefaultsAndWritesNothing()
        {
            SaveState.SetAwayFromDefaults();
            string before = SaveState.ProgressDescription();
            Assert.IsFalse(CloudSaveManager.Load());
            Assert.IsFalse(CloudSaveManager.LoadRoster());
            string log = EngineHost.ReadLog();
            StringAssert.Contains(GameLiterals.NothingSavedMessage, log);
            StringAssert.Contains(GameLiterals.NothingSavedRosterMessage, log);
            Assert.AreEqual(before, SaveState.ProgressDescription(), "every value keeps what it holds");
            Assert.AreEqual(0, Directory.GetFiles(Folder).Length, "no file until the first save");
        }

        // A file that lists an item type this build does not register (a 22nd, type 21) loads
        // whole: that pair is granted to nobody, every other field is taken.
        [Test]
        public void AFileWithAnItemTypeThisBuildDoesNotRegisterLoadsTheRest()
        {
            SaveState.SetAwayFromDefaults();
            string expected = SaveState.ProgressDescription();
            System.Collections.Hashtable file = JsonTextParser.DecodeDictionary(expected);
            ((System.Collections.ArrayList)file["types"]).Add(21.0);
            ((System.Collections.ArrayList)file["counts"]).Add(4.0);
            string hex = Python(JsonTextParser.Encode(file));
            byte[] bytes =
                Enumerable.Range(0, hex.Length / 2).Select(i => Convert.ToByte(hex.Substring(2 * i, 2), 16)).ToArray();
            File.WriteAllBytes(CloudSaveManager.ProgressPath(), bytes);
            PlayerMoney.Money = 1;
            PlayerPurchasedStuff.Counts[PlayerPurchasedStuff.ItemType.BaseItem] = 0;
            Assert.IsTrue(CloudSaveManager.Load());
            SaveState.AssertSameState(expected, SaveState.ProgressDescription());
            Assert.IsFalse(PlayerPurchasedStuff.Counts.ContainsKey((PlayerPurchasedStuff.ItemType)21));
        }

        // The documents folder is two folders above the data path, as on the device, and the
        // test host lays its bundle out so that it is the persistent data path.
        [Test]
        public void TheSaveFolderIsTheHomesDocumentsFolder()
        {
            Assert.AreEqual(Application.persistentDataPath + "/", CloudSaveManager.SaveFolder());
            Assert.AreEqual(Application.persistentDataPath + "/" + GameLiterals.ProgressSaveFile,
                            CloudSaveManager.ProgressPath());
            string fallback = Application.persistentDataPath + "/";
            string[,] cases = {
                { "/var/mobile/Applications/A1/Game.app/Data", "/var/mobile/Applications/A1/Documents/" },
                { "/home/u/Game.app/Data/", "/home/u/Documents/" },
                { "/home/u/Game.app/Resources", "/home/u/Documents/" },   // not five characters
                { "/Game.app/Data", fallback },                          // no home above
                { "Data", fallback },
                { "", fallback },
                { null, fallback },
            };
            for (int i = 0; i < cases.GetLength(0); i++)
                Assert.AreEqual(cases[i, 1], CloudSaveManager.SaveFolderOf(cases[i, 0]), cases[i, 0] ?? "null");
        }

        // Recruits count on from the roster: after a reset from 0, after a load from its size.
        [Test]
        public void TheRecruitNamesCountOnFromTheRoster()
        {
            SaveState.SetAwayFromDefaults();
            CloudSaveManager.SaveRoster();
            CloudSaveManager.ResetRoster();
            Assert.AreEqual(0, SquadDeathVoice.RecruitNameCounter());
            SaveState.SetAwayFromDefaults();
            CloudSaveManager.SaveRoster();
            SoldierStorage.Reserve.Clear();
            Assert.IsTrue(CloudSaveManager.LoadRoster());
            Assert.AreEqual(3, SquadDeathVoice.RecruitNameCounter(), "two living soldiers and one fallen");
        }

        // The keyed form of the roster: the format number under its key, nine columns under the
        // caller's prefix, read back record by record; unequal columns leave the target alone.
        [Test]
        public void TheKeyedRosterFormRoundTripsAndRefusesUnequalColumns()
        {
            SaveState.SetAwayFromDefaults();
            var info = new System.Runtime.Serialization.SerializationInfo(
                typeof(RosterSerializer), new System.Runtime.Serialization.FormatterConverter());
            new RosterSerializer().GetObjectData(info, new System.Runtime.Serialization.StreamingContext());
            Assert.AreEqual(41, info.GetInt32(RosterSerializer.VersionKey));
            RosterSerializer.AddSoldierList(info, "living.", SoldierStorage.Reserve);
            RosterSerializer.AddSoldierList(info, "fallen.", SoldierStorage.Fallen);
            Assert.AreEqual(new[] { 1, 2 }, (int[])info.GetValue("living." + RosterSerializer.IdColumn, typeof(int[])));
            var living = new List<SoldierStorage.SoldierData>();
            var fallen = new List<SoldierStorage.SoldierData> { SaveState.Soldier(9, "old", false) };
            RosterSerializer.GetSoldierList(info, "living.", living);
            RosterSerializer.GetSoldierList(info, "fallen.", fallen);
            Assert.AreEqual(SoldierStorage.Reserve, living);
            Assert.AreEqual(SoldierStorage.Fallen, fallen);

            var uneven = new System.Runtime.Serialization.SerializationInfo(
                typeof(RosterSerializer), new System.Runtime.Serialization.FormatterConverter());
            RosterSerializer.AddSoldierList(uneven, "", SoldierStorage.Reserve);
            uneven.AddValue("x" + RosterSerializer.IdColumn, new int[0]);
            foreach (string column in new[] { RosterSerializer.DeadColumn, RosterSerializer.NameColumn,
                                              RosterSerializer.ExperienceColumn, RosterSerializer.BurstSizeColumn,
                                              RosterSerializer.ShotIntervalColumn, RosterSerializer.HealthColumn,
                                              RosterSerializer.KillsColumn, RosterSerializer.LookColumn })
                uneven.AddValue("x" + column, uneven.GetValue(column, typeof(object)));
            var kept = new List<SoldierStorage.SoldierData> { SaveState.Soldier(9, "kept", false) };
            Assert.Throws<System.Runtime.Serialization.SerializationException>(
                () => RosterSerializer.GetSoldierList(uneven, "x", kept));
            Assert.AreEqual(1, kept.Count);
            Assert.AreEqual("kept", kept[0].name);
        }

        [Test]
        public void TheInventoryHoldsItsKeptTypesOnceAfterAnyNumberOfResets()
        {
            PlayerPurchasedStuff.Init();
            PlayerPurchasedStuff.Counts[PlayerPurchasedStuff.ItemType.BaseItem] = 3;
            PlayerPurchasedStuff.Counts[PlayerPurchasedStuff.ItemType.RewardDoubler] = 2;
            PlayerPurchasedStuff.Counts[PlayerPurchasedStuff.ItemType.EquipmentA] = 1;
            for (int i = 0; i < 3; i++) CloudSaveManager.ResetProgress();
            Assert.AreEqual(3, PlayerPurchasedStuff.Counts[PlayerPurchasedStuff.ItemType.BaseItem]);
            Assert.AreEqual(2, PlayerPurchasedStuff.Counts[PlayerPurchasedStuff.ItemType.RewardDoubler]);
            Assert.AreEqual(0, PlayerPurchasedStuff.Counts[PlayerPurchasedStuff.ItemType.EquipmentA]);
        }

        // A file that cannot be read whole: nothing of it is taken and it is kept under a backup
        // name; one of another format starts the new game, written locally.
        static void AssertRefused(string path, byte[] damaged, Func<bool> load, string what, bool otherFormat,
                                  Func<string> state, string expected)
        {
            File.WriteAllBytes(path, damaged);
            SaveState.SetAwayFromDefaults();
            EngineHost.ClearLog();
            Assert.IsFalse(load(), what);
            Assert.AreEqual(1, Count(EngineHost.ReadLog(), "cannot be read ("), what);
            Assert.AreEqual(damaged, File.ReadAllBytes(path + CloudSaveManager.UnreadableSuffix), "kept: " + what);
            Assert.AreEqual(otherFormat, File.Exists(path), "a new game is written only for another format: " + what);
            File.Delete(path + CloudSaveManager.UnreadableSuffix);
            if (File.Exists(path)) File.Delete(path);
            SaveState.AssertSameState(expected, state());
        }

        [Test]
        public void DamagedProgressFilesAreKeptAndNeverHalfRestored()
        {
            string reset = SaveState.ProgressDescription();
            SaveState.SetAwayFromDefaults();
            string away = SaveState.ProgressDescription();
            CloudSaveManager.Save();
            byte[] good = File.ReadAllBytes(CloudSaveManager.ProgressPath());
            string path = CloudSaveManager.ProgressPath();

            List<KeyValuePair<string, byte[]>> cases = new List<KeyValuePair<string, byte[]>>();
            foreach (int version in new[] { 40, 42, 0, -1 })
            {
                byte[] other = (byte[])good.Clone();
                BitConverter.GetBytes(version).CopyTo(other, 0);
                cases.Add(new KeyValuePair<string, byte[]>("version " + version, other));
            }
            // Truncated at every byte up to the end of the reward text, and at every field boundary
            // after it (and one byte either side).
            int textEnd = SaveState.Hex(good).IndexOf("cf016bc3b6727661", StringComparison.Ordinal) / 2 + 2 + 207;
            int types = PlayerPurchasedStuff.RegisteredTypes.Count;
            int[] sizes = { 1, 6,  4,   4 + 4 * 30, 4 + 4 * types, 4 + 4 * types, 4, 4,    4,
                            4, 90, 516, 516,        516,           4 + 4 * 51,    1, 4 + 3 };
            List<int> cuts = Enumerable.Range(0, textEnd + 1).ToList();
            int boundary = textEnd;
            foreach (int size in sizes)
            {
                boundary += size;
                cuts.AddRange(new[] { boundary - 1, boundary, boundary + 1 });
            }
            Assert.AreEqual(good.Length, boundary, "the boundaries add up to the file");
            cuts = cuts.Where(n => n < good.Length).Distinct().ToList();
            foreach (int cut in cuts)
                cases.Add(new KeyValuePair<string, byte[]>("cut at " + cut, good.Take(cut).ToArray()));
            // Counts that are negative or beyond the rest of the file: collected set A's at 33.
            foreach (int count in new[] { -1, int.MinValue, 100000, int.MaxValue })
            {
                byte[] counted = (byte[])good.Clone();
                BitConverter.GetBytes(count).CopyTo(counted, 33);
                cases.Add(new KeyValuePair<string, byte[]>("count " + count, counted));
            }
            foreach (KeyValuePair<string, byte[]> row in cases)
            {
                bool otherFormat = row.Key.StartsWith("version") ||
                                   (row.Key.StartsWith("cut at ") && int.Parse(row.Key.Substring(7)) < 4);
                AssertRefused(path, row.Value, CloudSaveManager.Load, row.Key, otherFormat,
                              SaveState.ProgressDescription, otherFormat ? reset : away);
            }

            // A backup is never written over: the second failure keeps its own.
            File.WriteAllBytes(path, cases[0].Value);
            CloudSaveManager.Load();
            File.WriteAllBytes(path, cases[1].Value);
            CloudSaveManager.Load();
            Assert.AreEqual(cases[0].Value, File.ReadAllBytes(path + CloudSaveManager.UnreadableSuffix));
            Assert.AreEqual(cases[1].Value, File.ReadAllBytes(path + CloudSaveManager.UnreadableSuffix + "-2"));
        }

        [DllImport("libc")] static extern int mkfifo(string path, uint mode);
        [DllImport("libc")] static extern int symlink(string target, string path);
        [DllImport("libc")] static extern int open(string path, int flags);
        [DllImport("libc")] static extern int close(int fd);

        // Everything at the path gone, whatever it is (a link is removed, never followed).
        static void Remove(string path)
        {
            if (Directory.Exists(path) && (File.GetAttributes(path) & FileAttributes.ReparsePoint) == 0)
                Directory.Delete(path, true);
            else if (OwnFile.AnythingAt(path))
                File.Delete(path);
        }

        // Runs the load; one still waiting after ten seconds (on a pipe no one writes) is let go by
        // opening the pipe's other end, and fails the test.
        static bool LoadPromptly(Func<bool> load, string path)
        {
            const int O_WRONLY = 1, O_NONBLOCK = 0x800;
            bool loaded = false;
            System.Threading.ManualResetEvent done = new System.Threading.ManualResetEvent(false);
            System.Threading.Thread release = new System.Threading.Thread(() => {
                if (done.WaitOne(10000)) return;
                int fd = open(path, O_WRONLY | O_NONBLOCK);
                if (fd >= 0) close(fd);
            });
            release.Start();
            DateTime start = DateTime.UtcNow;
            try
            {
                loaded = load();
            }
            finally
            {
                done.Set();
                release.Join();
            }
            Assert.Less((DateTime.UtcNow - start).TotalSeconds, 5, "the load waited on " + path);
            return loaded;
        }

        // A pipe, a link to a device, a folder or a file beyond the bound at a save's path: the load
        // ends at once with nothing taken and one line saying why, the thing is set aside, and the
        // next save is written and read back.
        [Test]
        public void WhatIsNotASaveFileIsSetAsideAndNeverWaitedOn()
        {
            string[][] found = {
                new[] { "pipe", "a named pipe" },
                new[] { "zero", "a character device" },
                new[] { "folder", "a folder" },
                new[] { "dangling", "a link to nothing" },
                new[] { "large", "larger than " + CloudSaveManager.MaxSaveFileBytes + " bytes" },
            };
            foreach (bool roster in new[] { false, true })
                foreach (string[] row in found)
                {
                    string path = roster ? CloudSaveManager.RosterPath() : CloudSaveManager.ProgressPath();
                    string what = (roster ? "roster: " : "progress: ") + row[0];
                    string kept = path + CloudSaveManager.UnreadableSuffix;
                    if (row[0] == "pipe") Assert.AreEqual(0, mkfifo(path, 384), what);
                    if (row[0] == "zero") Assert.AreEqual(0, symlink("/dev/zero", path), what);
                    if (row[0] == "folder") Directory.CreateDirectory(path);
                    if (row[0] == "dangling") Assert.AreEqual(0, symlink("nowhere", path), what);
                    if (row[0] == "large")
                    {
                        if (roster)
                            CloudSaveManager.SaveRoster();
                        else
                            CloudSaveManager.Save();
                        using (FileStream file = new FileStream(path, FileMode.Append))
                            file.SetLength(CloudSaveManager.MaxSaveFileBytes + 1);
                    }
                    SaveState.SetAwayFromDefaults();
                    string before = roster ? SaveState.RosterDescription() : SaveState.ProgressDescription();
                    EngineHost.ClearLog();
                    Assert.IsFalse(
                        LoadPromptly(roster ? (Func<bool>)CloudSaveManager.LoadRoster : CloudSaveManager.Load, path),
                        what);
                    string log = EngineHost.ReadLog();
                    Assert.AreEqual(1, Count(log, "cannot be read ("), what + "\n" + log);
                    StringAssert.Contains("The save file cannot be read (" + row[1] + "); it is kept as " + kept, log,
                                          what);
                    Assert.IsTrue(OwnFile.AnythingAt(kept), what);
                    Assert.IsFalse(OwnFile.AnythingAt(path), what);
                    SaveState.AssertSameState(before,
                                              roster ? SaveState.RosterDescription() : SaveState.ProgressDescription());
                    if (roster)
                        CloudSaveManager.SaveRoster();
                    else
                        CloudSaveManager.Save();
                    Assert.IsTrue(roster ? CloudSaveManager.LoadRoster() : CloudSaveManager.Load(), what);
                    Remove(kept);
                    Remove(path);
                }
        }

        // A damaged file is kept under the first name that nothing has, however the earlier names
        // are taken (a folder, a file, a link to nowhere), and the saves that follow never reach it.
        [Test]
        public void ADamagedSaveIsKeptBesideWhatHasTheOldNames()
        {
            CloudSaveManager.Save();
            string path = CloudSaveManager.ProgressPath();
            byte[] damaged = File.ReadAllBytes(path).Take(40).ToArray();
            string kept = path + CloudSaveManager.UnreadableSuffix;
            Directory.CreateDirectory(kept);
            File.WriteAllBytes(kept + "-2", new byte[] { 1, 2, 3 });
            Assert.AreEqual(0, symlink("nowhere", kept + "-3"));
            File.WriteAllBytes(path, damaged);
            EngineHost.ClearLog();
            Assert.IsFalse(CloudSaveManager.Load());
            StringAssert.Contains("it is kept as " + kept + "-4", EngineHost.ReadLog());
            CloudSaveManager.Save();
            CloudSaveManager.Save();
            Assert.AreEqual(damaged, File.ReadAllBytes(kept + "-4"));
            Assert.AreEqual(new byte[] { 1, 2, 3 }, File.ReadAllBytes(kept + "-2"));
            Assert.IsTrue(Directory.Exists(kept));
            Assert.IsTrue(CloudSaveManager.Load(), "the save after it reads");
            foreach (string name in new[] { kept, kept + "-2", kept + "-3", kept + "-4" }) Remove(name);
        }

        [Test]
        public void DamagedRosterFilesAreKeptAndTheRosterStartsEmpty()
        {
            SaveState.SetAwayFromDefaults();
            CloudSaveManager.SaveRoster();
            byte[] good = File.ReadAllBytes(CloudSaveManager.RosterPath());
            string path = CloudSaveManager.RosterPath();
            byte[] unequal = (byte[])good.Clone();
            BitConverter.GetBytes(1).CopyTo(unequal, 4 + 4 + 8);  // the dead flags' count: 1, not 2
            byte[] absurd = (byte[])good.Clone();
            BitConverter.GetBytes(int.MaxValue).CopyTo(absurd, 4);
            byte[] version = (byte[])good.Clone();
            version[0] = 42;
            SoldierStorage.Reserve.Clear();
            SoldierStorage.Fallen.Clear();
            GameSettings.NextLook = 1;
            string reset = SaveState.RosterDescription();
            SaveState.SetAwayFromDefaults();
            string away = SaveState.RosterDescription();
            foreach (byte[] damaged in new[] { unequal, absurd, good.Take(good.Length - 1).ToArray(),
                                               good.Take(30).ToArray() })
                AssertRefused(path, damaged, CloudSaveManager.LoadRoster, "roster of " + damaged.Length + " bytes",
                              false, SaveState.RosterDescription, away);
            foreach (byte[] damaged in new[] { version, new byte[0], new byte[] { 41, 0 } })
                AssertRefused(path, damaged, CloudSaveManager.LoadRoster,
                              "roster of another format, " + damaged.Length + " bytes", true,
                              SaveState.RosterDescription, reset);
        }

        [Test]
        public void InvalidUtf8InATextReadsAsTheReplacementCharacter()
        {
            SessionOptions.RewardCode = "abc";
            CloudSaveManager.Save();
            string path = CloudSaveManager.ProgressPath();
            byte[] bytes = File.ReadAllBytes(path);
            int at = SaveState.Hex(bytes).IndexOf("03616263", StringComparison.Ordinal) / 2;
            bytes[at + 2] = 0xFF;
            File.WriteAllBytes(path, bytes);
            Assert.IsTrue(CloudSaveManager.Load());
            Assert.AreEqual("a\uFFFDc", SessionOptions.RewardCode);
        }

        [Test]
        public void AWriteThatFailsKeepsTheLastSave()
        {
            CloudSaveManager.Save();
            string path = CloudSaveManager.ProgressPath();
            byte[] last = File.ReadAllBytes(path);
            string temporary = CloudFileStore.TemporaryPathOf(path);
            Directory.CreateDirectory(temporary);  // the temporary file cannot be made
            try
            {
                SaveState.SetAwayFromDefaults();
                EngineHost.ClearLog();
                CloudSaveManager.Save();
                Assert.AreEqual(1, Count(EngineHost.ReadLog(), "was not written"));
                Assert.AreEqual(last, File.ReadAllBytes(path));
            }
            finally
            {
                Directory.Delete(temporary);
            }
        }

        // A documents folder that cannot be made is named as the folder, and the save that
        // could not go into it as the file.
        [Test]
        public void ASaveFolderThatCannotBeMadeIsNamedAsTheFolder()
        {
            string folder = CloudSaveManager.SaveFolder();
            string documents = Folder;  // (the engine makes its folder again each time it is asked)
            string away = documents + ".away";
            Directory.Move(documents, away);
            File.WriteAllText(documents, "");  // a file where the folder would be
            try
            {
                EngineHost.ClearLog();
                CloudSaveManager.Save();
                string log = EngineHost.ReadLog();
                StringAssert.Contains("The save folder " + folder + " could not be made (", log);
                string file = folder + GameLiterals.ProgressSaveFile;
                StringAssert.Contains("The save file " + file + " was not written", log);
                Assert.AreEqual(0, Count(log, "The save file " + folder + " "), log);
            }
            finally
            {
                File.Delete(documents);
                Directory.Move(away, documents);
            }
        }

        [DllImport("libc")] static extern IntPtr signal(int signum, IntPtr handler);
        [DllImport("libc")] static extern int setrlimit(int resource, ulong[] limit);

        [Test]
        public void AWriteCutShortByTheFileSizeLimitKeepsTheLastSave()
        {
            CloudSaveManager.Save();
            string path = CloudSaveManager.ProgressPath();
            byte[] last = File.ReadAllBytes(path);
            const int SIGXFSZ = 25, RLIMIT_FSIZE = 1;
            IntPtr previous = signal(SIGXFSZ, new IntPtr(1));  // ignored: the write fails instead
            SaveState.SetAwayFromDefaults();
            EngineHost.ClearLog();
            Assert.AreEqual(0, setrlimit(RLIMIT_FSIZE, new ulong[] { 1000, ulong.MaxValue }));
            try
            {
                CloudSaveManager.Save();
            }
            finally
            {
                setrlimit(RLIMIT_FSIZE, new ulong[] { ulong.MaxValue, ulong.MaxValue });
                signal(SIGXFSZ, previous);
            }
            Assert.AreEqual(1, Count(EngineHost.ReadLog(), "was not written"));
            Assert.AreEqual(last, File.ReadAllBytes(path), "the last save is whole");
            Assert.IsFalse(File.Exists(CloudFileStore.TemporaryPathOf(path)), "the part written is removed");
        }

        static string[] Journal()
        {
            int count = _korvaPluginsJournalCount();
            string[] calls = new string[count];
            for (int i = 0; i < count; ++i)
                calls[i] = _korvaPluginsJournalName(i) + "(" + (_korvaPluginsJournalArgument(i, 0) ?? "") + ")";
            return calls;
        }

        [Test]
        public void WithTheDocumentStoreEachSaveWritesAScrambledCloudCopy()
        {
            Assert.AreEqual(1, _korvaCloudConfigure("{\"key_value_store\": true, \"container\": true}"));
            ForgetStores();
            SaveState.SetAwayFromDefaults();
            CloudSaveManager.Save();
            CloudSaveManager.SaveRoster();
            foreach (string[] pair in new[] {
                         new[] { CloudSaveManager.ProgressPath(), CloudSaveManager.progressCloudName },
                         new[] { CloudSaveManager.RosterPath(), CloudSaveManager.rosterCloudName }
                     })
            {
                byte[] local = File.ReadAllBytes(pair[0]);
                byte[] cloud = File.ReadAllBytes(Path.Combine(iCloudBinding.DocumentsDirectory(), pair[1]));
                Assert.AreEqual(local.Length, cloud.Length);
                byte[] key = local.Zip(cloud, (a, b) => (byte)(a ^ b)).ToArray();
                for (int i = 12; i < key.Length; i++) Assert.AreEqual(key[i % 12], key[i], "period 12 at " + i);
                Assert.AreEqual(local, CloudSaveManager.Scramble(cloud));
            }

            // The cloud copy is at least as new: it is the one loaded.
            string cloudPath = Path.Combine(iCloudBinding.DocumentsDirectory(), CloudSaveManager.progressCloudName);
            string expected = SaveState.ProgressDescription();
            EngineHost.ClearLog();
            Assert.IsTrue(CloudSaveManager.Load());
            StringAssert.Contains("from the cloud copy", EngineHost.ReadLog());
            SaveState.AssertSameState(expected, SaveState.ProgressDescription());

            // A stale cloud copy (another device's older save) loses to the local file.
            PlayerMoney.Money = 5;
            CloudSaveManager.Save();
            File.SetLastWriteTimeUtc(cloudPath, DateTime.UtcNow.AddHours(-1));
            File.WriteAllBytes(cloudPath, CloudSaveManager.Scramble(File.ReadAllBytes(CloudSaveManager.ProgressPath())
                                                                        .Select((b, i) => i == 5 ? (byte)0 : b)
                                                                        .ToArray()));
            File.SetLastWriteTimeUtc(cloudPath, DateTime.UtcNow.AddHours(-1));
            PlayerMoney.Money = 1;
            EngineHost.ClearLog();
            Assert.IsTrue(CloudSaveManager.Load());
            StringAssert.Contains("from the local file", EngineHost.ReadLog());
            Assert.AreEqual(5, PlayerMoney.Money);

            // Evicted (not downloaded): the local file, and the download starts.
            iCloudBinding.EvictFile(CloudSaveManager.progressCloudName);
            EngineHost.ClearLog();
            Assert.IsTrue(CloudSaveManager.Load());
            StringAssert.Contains("from the local file", EngineHost.ReadLog());

            // An unreadable file found while the cloud is in use: the new game goes to this
            // device only, the cloud copy stays the player's last save.
            byte[] cloudBefore = File.ReadAllBytes(cloudPath);
            byte[] other = File.ReadAllBytes(CloudSaveManager.ProgressPath());
            other[0] = 40;
            File.WriteAllBytes(CloudSaveManager.ProgressPath(), other);
            iCloudBinding.EvictFile(CloudSaveManager.progressCloudName);
            Assert.IsFalse(CloudSaveManager.Load());
            Assert.AreEqual(1, SceneNavigator.CurrentLevel, "the reset values");
            EngineHost.StepFrames(1);
            Assert.IsTrue(File.Exists(cloudPath), "downloaded again");
            Assert.AreEqual(cloudBefore, File.ReadAllBytes(cloudPath), "the cloud copy was not written over");
        }

        [Test]
        public void RequestCloudFilesAsksOnlyAboutFilesInTheCloud()
        {
            Assert.AreEqual(
                1, _korvaCloudConfigure(
                       "{\"key_value_store\": true, \"container\": true, \"remote\": {\"roster.cloud\": \"x\"}}"));
            List<iCloudDocument> seen = null;
            Action<List<iCloudDocument>> keep = list => seen = list;
            GameObject host = GameObject.Find("iCloudManager") ?? new GameObject("Cloud Host");
            if (host.GetComponent<iCloudManager>() == null) host.AddComponent<iCloudManager>();
            iCloudManager.documentStoreUpdatedEvent += keep;
            try
            {
                _korvaPluginsReset();
                CloudSaveManager.RequestCloudFiles();
                Assert.AreEqual(new[] { "_iCloudIsiCloudAvailable()", "_iCloudIsFileInCloud(progress.cloud)",
                                        "_iCloudIsFileInCloud(roster.cloud)", "_iCloudIsFileDownloaded(roster.cloud)" },
                                Journal());
                EngineHost.StepFrames(1);
                Assert.AreEqual(1, seen.Count);
                Assert.AreEqual("roster.cloud", seen[0].filename);
                Assert.IsTrue(seen[0].isDownloaded);
            }
            finally
            {
                iCloudManager.documentStoreUpdatedEvent -= keep;
            }
        }
    }

    // A state saved by one host process and loaded by the next in the same home folder.
    [TestFixture, Explicit("the first of two host processes; run by its own ctest")]
    public class TwoRunsFirst
    {
        [Test]
        public void SavesAStateAwayFromEveryDefault()
        {
            SaveState.SetAwayFromDefaults();
            CloudSaveManager.Save();
            CloudSaveManager.SaveRoster();
            File.WriteAllText(Path.Combine(Application.persistentDataPath, "expected-progress.json"),
                              SaveState.ProgressDescription());
            File.WriteAllText(Path.Combine(Application.persistentDataPath, "expected-roster.json"),
                              SaveState.RosterDescription());
        }
    }

    [TestFixture, Explicit("the second of two host processes; run by its own ctest")]
    public class TwoRunsSecond
    {
        [Test]
        public void LoadsItBackFieldByField()
        {
            Assert.IsTrue(CloudSaveManager.Load());
            Assert.IsTrue(CloudSaveManager.LoadRoster());
            SaveState.AssertSameState(
                File.ReadAllText(Path.Combine(Application.persistentDataPath, "expected-progress.json")),
                SaveState.ProgressDescription());
            SaveState.AssertSameState(
                File.ReadAllText(Path.Combine(Application.persistentDataPath, "expected-roster.json")),
                SaveState.RosterDescription());
            Assert.AreEqual("Bj\u00f6rn", SoldierStorage.Reserve[1].name);
            Assert.AreEqual(GameCenterController.AchievementState.Confirmed, GameCenterController.achievementStates[0]);
        }
    }
}

namespace SaveFileTests
{
    // The child of the kill test (kill_while_saving.py): saves two states in turn without end,
    // after leaving both files' bytes beside them for the parent's check and a mark of its own
    // ("saving-PID") once it saves.
    [TestFixture, Explicit("saves until it is killed; run by the kill test only")]
    public class KillWhileSaving
    {
        static void State(int which)
        {
            PlayerMoney.Money = which;
            SessionOptions.RewardCode = which == 0 ? "short" : new string('r', 300);
            GameSettings.NextLook = 10 + which;
            SoldierStorage.Reserve.Clear();
            for (int i = 0; i < 3 + 40 * which; i++)
                SoldierStorage.Reserve.Add(SaveState.Soldier(i, "Soldier " + i, false));
        }

        [Test]
        public void SaveUntilKilled()
        {
            string folder = Application.persistentDataPath;
            for (int which = 0; which < 2; which++)
            {
                State(which);
                File.WriteAllBytes(Path.Combine(folder, "state" + which + ".progress"),
                                   CloudSaveManager.EncodeProgress());
                File.WriteAllBytes(Path.Combine(folder, "state" + which + ".roster"), CloudSaveManager.EncodeRoster());
            }
            State(0);
            CloudSaveManager.Save();
            CloudSaveManager.SaveRoster();
            File.WriteAllText(Path.Combine(folder, "saving-" + System.Diagnostics.Process.GetCurrentProcess().Id), "");
            for (int n = 1;; n++)
            {
                State(n % 2);
                CloudSaveManager.Save();
                CloudSaveManager.SaveRoster();
            }
        }
    }
}
