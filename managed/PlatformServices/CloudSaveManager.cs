// The player's progress and soldier roster on disk: the progress file and the roster file in the
// documents folder, each beginning with the format number 41 and written whole, and with iCloud
// in use a scrambled copy of each in the cloud file store.
//
// Nothing a player has saved may be lost: a file is written beside itself, flushed and renamed
// over the old one; a file that cannot be read whole is kept under a backup name and nothing is
// taken from it (a damaged one leaves the data as it was; one of another format starts the new
// game, written locally only, so it never reaches the player's other devices); and a cloud copy
// is taken only when it is at least as new as the local file.
//
// Progress file (little-endian; texts as a 7-bit-group length and UTF-8; lists as an Int32 count
// and the elements): 1 Int32 41; 2 Int32 money, 3 Int64 lifetime money, 4 Int32 kept money;
// 5 Int32 current level, 6 highest level, 7 campaign step; 8 flag external link opened; 9 flag
// list of collected set A; 10-12 flags reward registered, own code bonus received, friend code
// redeemed; 13 text reward code; 14 flag pending reward bonus; 15-20 the six notice flags;
// 21 Int32 attempts; 22 Int32 list of the best missions; 23 the inventory (item types, then
// counts); 24 Int32 points, 25 kept points; 26 flag table of the collected level slots (Int32
// rows, Int32 columns, the flags row by row); 27-29 flag lists of collected sets C, E and D;
// 30 Int32 list of the Game Center state; 31 flag tutorial completed; 32 flag list of the story
// scenes seen. Roster file: 1 Int32 41; 2 living and 3 fallen soldiers, nine lists each; 4 Int32
// next recruit number.
using System;
using System.IO;
using System.Text;
using KorvaEngine;
using PlatformServices;

public static class CloudSaveManager
{
    public const int SaveFormatVersion = SaveStreamFields.FormatNumber;
    public const string progressCloudName = "progress.cloud";
    public const string rosterCloudName = "roster.cloud";
    public const string RosterSaveFile = "roster.sav";
    public const string UnreadableSuffix = ".unreadable";

    static byte[] scrambleKey { get { return GameSettings.SaveScrambleKey; } }

    public static string progressPath;
    public static string rosterPath;

    // Counts beyond these are corrupt, whatever bytes follow.
    const int MaxListLength = 1 << 20;

    // The largest save file read or written: a progress file holds a few kilobytes and a roster
    // tens of them, so 8 MiB is a wide margin that a read at start still gets through at once.
    public const int MaxSaveFileBytes = 8 << 20;

    // The documents folder beside the application: on the device the data path is
    // <home>/<name>.app/Data, so two steps up is the home, whose documents folder is the one the
    // engine's persistent data path names (the test host lays its bundles out the same way).
    public const string DocumentsFolderSuffix = "/Documents/";

    // Made when missing, as the persistent data path is.
    public static string SaveFolder()
    {
        string folder = SaveFolderOf(Application.dataPath);
        try
        {
            Directory.CreateDirectory(folder);
        }
        catch (Exception e)
        {
            Debug.LogError(string.Format(GameLiterals.SaveFolderFailed, folder, e.Message));
        }
        return folder;
    }

    // Whatever the data path ends in; one without two folders above it falls back to the
    // persistent data path rather than to a folder of the working directory.
    public static string SaveFolderOf(string dataPath)
    {
        string data = (dataPath ?? "").TrimEnd('/');
        string application = data.Length > 0 ? Path.GetDirectoryName(data) : null;
        string home = !string.IsNullOrEmpty(application) ? Path.GetDirectoryName(application) : null;
        home = home == null ? "" : home.TrimEnd('/');
        if (home.Length == 0) return Application.persistentDataPath + "/";
        return home + DocumentsFolderSuffix;
    }

    public static string ProgressPath()
    {
        return SaveFolder() + GameLiterals.ProgressSaveFile;
    }

    public static string RosterPath()
    {
        return SaveFolder() + RosterSaveFile;
    }

    // The service's container, and the file store on it: a store that chose the local folder at
    // its first use would stage the cloud copies among the local files.
    static bool CloudInUse()
    {
        string folder = iCloudBinding.DocumentsDirectory();
        return folder != null && folder.Length > 4 && CloudFileStore.usesCloud;
    }

    // The same operation scrambles and unscrambles.
    public static byte[] Scramble(byte[] bytes)
    {
        byte[] result = new byte[bytes.Length];
        for (int i = 0; i < bytes.Length; i++) result[i] = (byte)(bytes[i] ^ scrambleKey[i % scrambleKey.Length]);
        return result;
    }

    // ---- Saving

    public static void Save()
    {
        SaveProgress(true);
    }

    public static void SaveRoster()
    {
        SaveRosterFile(true);
    }

    static void SaveProgress(bool toCloud)
    {
        progressPath = ProgressPath();
        bool cloud = toCloud && CloudInUse();
        byte[] bytes = EncodeProgress();
        if (WriteLocal(progressPath, bytes) && cloud) WriteCloud(progressCloudName, bytes);
    }

    static void SaveRosterFile(bool toCloud)
    {
        rosterPath = RosterPath();
        bool cloud = toCloud && CloudInUse();
        byte[] bytes = EncodeRoster();
        if (WriteLocal(rosterPath, bytes) && cloud) WriteCloud(rosterCloudName, bytes);
    }

    static bool WriteLocal(string path, byte[] bytes)
    {
        // What would not be read back is not written: the last save stays.
        if (bytes.Length > MaxSaveFileBytes)
        {
            Debug.LogError(string.Format(GameLiterals.SaveWriteFailed, path,
                                         bytes.Length + " bytes, more than the " + MaxSaveFileBytes +
                                             " a save file may hold"));
            return false;
        }
        try
        {
            CloudFileStore.WriteReplacing(path, bytes);
            return true;
        }
        catch (Exception e)
        {
            Debug.LogError(string.Format(GameLiterals.SaveWriteFailed, path, e.Message));
            return false;
        }
    }

    static void WriteCloud(string name, byte[] bytes)
    {
        try
        {
            if (!CloudFileStore.WriteBytes(name, Scramble(bytes)))
                Debug.LogError(
                    string.Format(GameLiterals.SaveCloudWriteFailed, name, "the move into the container failed"));
        }
        catch (Exception e)
        {
            Debug.LogError(string.Format(GameLiterals.SaveCloudWriteFailed, name, e.Message));
        }
    }

    public static byte[] EncodeProgress()
    {
        MemoryStream stream = new MemoryStream(4096);
        BinaryWriter writer = new BinaryWriter(stream);
        writer.Write(SaveFormatVersion);
        PlayerMoney.WriteSaveFields(writer);
        writer.Write(SceneNavigator.CurrentLevel);
        writer.Write(SceneNavigator.HighestLevel);
        writer.Write(SceneNavigator.CampaignStep);
        writer.Write(SceneNavigator.ExternalLinkOpened);
        WriteFlagList(CollectedSetA.GetFlags(), writer);
        writer.Write(SessionOptions.RewardRegistered);
        writer.Write(SessionOptions.OwnCodeBonusReceived);
        writer.Write(SessionOptions.FriendCodeRedeemed);
        writer.Write(SessionOptions.RewardCode ?? "");
        writer.Write(SessionOptions.PendingRewardBonus);
        writer.Write(NoticeFlags.IntroShown);
        writer.Write(NoticeFlags.Type20Shown);
        writer.Write(NoticeFlags.Type1Shown);
        writer.Write(NoticeFlags.Type2Shown);
        writer.Write(NoticeFlags.Type3Shown);
        writer.Write(NoticeFlags.Type4Shown);
        writer.Write(SceneNavigator.AttemptCount);
        WriteIntList(SceneNavigator.BestMission, writer);
        WriteInventory(writer);
        CampaignProgress.WriteSaveFields(writer);
        WriteFlagList(CollectedSetC.GetFlags(), writer);
        WriteFlagList(CollectedSetE.GetFlags(), writer);
        WriteFlagList(CollectedSetD.GetFlags(), writer);
        WriteIntList(GameCenterController.GetCounters(), writer);
        writer.Write(SceneNavigator.TutorialCompleted);
        WriteFlagList(SceneNavigator.StorySeen, writer);
        writer.Flush();
        return stream.ToArray();
    }

    public static byte[] EncodeRoster()
    {
        MemoryStream stream = new MemoryStream(1024);
        BinaryWriter writer = new BinaryWriter(stream);
        SoldierStorage.WriteRosterStream(writer);
        writer.Flush();
        return stream.ToArray();
    }

    // ---- Loading

    // False when nothing is saved or the file could not be read (then the new game's values,
    // written locally); true when the saved progress was taken.
    public static bool Load()
    {
        progressPath = ProgressPath();
        bool cloud = CloudInUse();
        Debug.Log(string.Format(GameLiterals.SaveCloudState, iCloudBinding.IsiCloudAvailable(),
                                iCloudBinding.DocumentsDirectory(), cloud));
        byte[] bytes;
        string unreadablePath;
        if (!ReadSource(progressPath, progressCloudName, cloud, GameLiterals.NothingSavedMessage, out bytes,
                        out unreadablePath))
            return false;
        ProgressSnapshot snapshot = new ProgressSnapshot();
        string problem = snapshot.Read(bytes);
        if (problem != null)
        {
            KeepUnreadable(unreadablePath, bytes, problem);
            // A file of another format starts a new game; a damaged one leaves the data as it
            // was. Either way nothing of it reaches the cloud copy.
            if (IsFormat(bytes)) return false;
            ResetProgressValues();
            SaveProgress(false);
            return false;
        }
        snapshot.Apply(bytes);
        SceneNavigator.ClampLoadedValues();
        return true;
    }

    public static bool LoadRoster()
    {
        rosterPath = RosterPath();
        Debug.Log(string.Format(GameLiterals.SaveRosterPathLine, rosterPath));
        bool cloud = CloudInUse();
        byte[] bytes;
        string unreadablePath;
        if (!ReadSource(rosterPath, rosterCloudName, cloud, GameLiterals.NothingSavedRosterMessage, out bytes,
                        out unreadablePath))
            return false;
        SoldierStorage.SoldierData[] reserve = SoldierStorage.Reserve.ToArray(),
                                     fallen = SoldierStorage.Fallen.ToArray();
        int nextLook = GameSettings.NextLook;
        using (BinaryReader reader = new BinaryReader(new MemoryStream(bytes)))
        {
            if (SoldierStorage.ReadRosterStream(reader))
            {
                // New recruits count on from the loaded roster.
                SquadDeathVoice.InitRecruitNames();
                return true;
            }
        }
        KeepUnreadable(unreadablePath, bytes, GameLiterals.SaveRosterUnreadable);
        if (IsFormat(bytes))
        {
            // Damaged: the roster stays as it was.
            SoldierStorage.Reserve.Clear();
            SoldierStorage.Reserve.AddRange(reserve);
            SoldierStorage.Fallen.Clear();
            SoldierStorage.Fallen.AddRange(fallen);
            GameSettings.NextLook = nextLook;
            return false;
        }
        ResetRosterValues();
        SaveRosterFile(false);
        return false;
    }

    // The bytes to read: the downloaded cloud copy when it is at least as new as the local file,
    // else the local file. False (logged) when there is neither.
    static bool ReadSource(string path, string cloudName, bool cloud, string nothingSaved, out byte[] bytes,
                           out string unreadablePath)
    {
        bytes = null;
        unreadablePath = path;
        // Anything at the path counts (a folder or a pipe too): what is not a file is set aside
        // below, so that the next save can be written.
        bool local = OwnFile.AnythingAt(path);
        bool downloaded = cloud && iCloudBinding.IsFileDownloaded(cloudName);
        if (!local && !downloaded)
        {
            Debug.Log(nothingSaved);
            return false;
        }
        Debug.Log(string.Format(GameLiterals.SaveLoadingLine, path));
        if (downloaded)
        {
            byte[] copy = null;
            try
            {
                copy = CloudFileStore.ReadBytes(cloudName);
            }
            catch (Exception e)
            {
                Debug.LogError(string.Format(GameLiterals.SaveCloudReadFailed, cloudName, e.Message));
            }
            string cloudPath = Path.Combine(CloudFileStore.root, cloudName);
            if (copy != null && (!local || File.GetLastWriteTimeUtc(cloudPath) >= File.GetLastWriteTimeUtc(path)))
            {
                Debug.Log(string.Format(GameLiterals.SaveSourceLine, "cloud copy " + cloudName));
                bytes = Scramble(copy);
                unreadablePath = null;
                return true;
            }
        }
        if (!local)
        {
            Debug.Log(nothingSaved);
            return false;
        }
        Debug.Log(string.Format(GameLiterals.SaveSourceLine, "local file"));
        string problem;
        OwnFile.Read read = OwnFile.ReadAll(path, MaxSaveFileBytes, out bytes, out problem);
        if (read == OwnFile.Read.Done) return true;
        // A link to nothing is set aside too: a save could not be written through it.
        if (read == OwnFile.Read.Missing && OwnFile.AnythingAt(path)) problem = "a link to nothing";
        if (problem == null)
            Debug.Log(nothingSaved);
        else
            KeepUnreadable(path, null, problem);
        bytes = null;
        return false;
    }

    // The file begins with this build's format number (and so is damaged, not of another build).
    static bool IsFormat(byte[] bytes)
    {
        return bytes.Length >= 4 && BitConverter.ToInt32(bytes, 0) == SaveFormatVersion;
    }

    // The unreadable file (or bytes) under a name at which nothing exists yet, so that neither a
    // later failure nor a save can reach it: the file is moved there, or, when it cannot be moved,
    // its bytes are written there.
    static void KeepUnreadable(string path, byte[] bytes, string problem)
    {
        string basePath = (path ?? ProgressPath()) + UnreadableSuffix;
        string kept = null, failure = null;
        if (path != null && OwnFile.AnythingAt(path)) kept = OwnFile.SetAside(path, basePath, out failure);
        if (kept == null && bytes != null) kept = OwnFile.WriteAside(basePath, bytes, out failure);
        if (kept == null) kept = OwnFile.FreeName(basePath) + " (" + failure + ")";
        Debug.LogError(string.Format(GameLiterals.SaveUnreadable, problem, kept));
    }

    // ---- New game

    public static void ResetProgress()
    {
        ResetProgressValues();
        Save();
        Load();
    }

    public static void ResetRoster()
    {
        ResetRosterValues();
        SaveRoster();
        LoadRoster();
    }

    static void ResetProgressValues()
    {
        PlayerMoney.ResetToKept();
        SceneNavigator.ResetProgress();
        NoticeFlags.Reset();
        CollectedSetA.SetFlags(new bool[CollectedSetA.Count]);
        PlayerPurchasedStuff.ClearProgressItems();
        PopupRegistry.Shown = new bool[15];
        CampaignProgress.Points = CampaignProgress.KeptPoints;
        CampaignProgress.LoadCollected(new bool[0, 0]);
        CollectedSetC.Reset();
        CollectedSetE.Reset();
        CollectedSetD.Reset();
        GameCenterController.ResetCounters();
    }

    static void ResetRosterValues()
    {
        SoldierStorage.Reserve.Clear();
        SoldierStorage.Fallen.Clear();
        SquadDeathVoice.InitRecruitNames();
        GameSettings.NextLook = 1;
    }

    // At start-up: downloads of the cloud copies begin while the intro plays.
    public static void RequestCloudFiles()
    {
        if (!iCloudBinding.IsiCloudAvailable()) return;
        foreach (string name in new[] { progressCloudName, rosterCloudName })
            if (iCloudBinding.IsFileInCloud(name)) iCloudBinding.IsFileDownloaded(name);
    }

    // ---- The composite encodings

    public static void WriteIntList(int[] values, BinaryWriter writer)
    {
        writer.Write(values.Length);
        foreach (int value in values) writer.Write(value);
    }

    public static void WriteFlagList(bool[] values, BinaryWriter writer)
    {
        writer.Write(values.Length);
        foreach (bool value in values) writer.Write(value);
    }

    public static void WriteInventory(BinaryWriter writer)
    {
        PlayerPurchasedStuff.Init();
        PlayerPurchasedStuff.WriteInventory(writer);
    }

    public static int[] ReadIntList(BinaryReader reader)
    {
        int count = SaveStreamFields.ReadCount(reader, "int list", MaxListLength, 4);
        int[] values = new int[count];
        for (int i = 0; i < count; i++) values[i] = reader.ReadInt32();
        return values;
    }

    public static bool[] ReadFlagList(BinaryReader reader)
    {
        int count = SaveStreamFields.ReadCount(reader, "flag list", MaxListLength, 1);
        bool[] values = new bool[count];
        for (int i = 0; i < count; i++) values[i] = reader.ReadByte() != 0;
        return values;
    }

    // Every field of the progress file, read whole before any of it is taken.
    sealed class ProgressSnapshot
    {
        int money, keptMoney, currentLevel, highestLevel, campaignStep, attempts, points, keptPoints;
        long lifetimeMoney;
        bool linkOpened, registered, ownBonus, friendRedeemed, pendingBonus, tutorialCompleted;
        bool[] notices = new bool[6];
        string rewardCode;
        bool[] setA, setC, setE, setD, story;
        int[] best, gameCenter;
        bool[,] slots;
        int inventoryStart, inventoryLength;

        // Null when the whole file was read, else what is wrong with it.
        public string Read(byte[] bytes)
        {
            string problem = null;
            using (BinaryReader reader = new BinaryReader(new MemoryStream(bytes)))
            {
                try
                {
                    int version = reader.ReadInt32();
                    if (version != SaveFormatVersion)
                        return string.Format(GameLiterals.StreamFormatProblem, version, SaveFormatVersion);
                    money = reader.ReadInt32();
                    lifetimeMoney = reader.ReadInt64();
                    keptMoney = reader.ReadInt32();
                    currentLevel = reader.ReadInt32();
                    highestLevel = reader.ReadInt32();
                    campaignStep = reader.ReadInt32();
                    linkOpened = reader.ReadByte() != 0;
                    setA = ReadFlagList(reader);
                    registered = reader.ReadByte() != 0;
                    ownBonus = reader.ReadByte() != 0;
                    friendRedeemed = reader.ReadByte() != 0;
                    rewardCode = SaveStreamFields.ReadString(reader);
                    pendingBonus = reader.ReadByte() != 0;
                    for (int i = 0; i < notices.Length; i++) notices[i] = reader.ReadByte() != 0;
                    attempts = reader.ReadInt32();
                    best = ReadIntList(reader);
                    inventoryStart = (int)reader.BaseStream.Position;
                    int types =
                        SaveStreamFields.ReadCount(reader, "inventory", PlayerPurchasedStuff.MaxSavedItemTypes, 4);
                    reader.BaseStream.Position += 4L * types;
                    int counts = reader.ReadInt32();
                    if (counts != types)
                        return string.Format(GameLiterals.StreamCountsDifferProblem, "inventory",
                                             types + ", " + counts);
                    SaveStreamFields.CheckRemaining(reader, 4L * counts);
                    reader.BaseStream.Position += 4L * counts;
                    inventoryLength = (int)reader.BaseStream.Position - inventoryStart;
                    points = reader.ReadInt32();
                    keptPoints = reader.ReadInt32();
                    int rows = reader.ReadInt32();
                    int columns = reader.ReadInt32();
                    if (rows < 0 || columns < 0 || rows > 4096 || columns > 4096)
                        return string.Format(GameLiterals.SaveTableProblem, rows, columns);
                    SaveStreamFields.CheckRemaining(reader, (long)rows * columns);
                    slots = new bool[rows, columns];
                    for (int r = 0; r < rows; r++)
                        for (int c = 0; c < columns; c++) slots[r, c] = reader.ReadByte() != 0;
                    setC = ReadFlagList(reader);
                    setE = ReadFlagList(reader);
                    setD = ReadFlagList(reader);
                    gameCenter = ReadIntList(reader);
                    tutorialCompleted = reader.ReadByte() != 0;
                    story = ReadFlagList(reader);
                }
                catch (SaveStreamFields.Problem malformed)
                {
                    problem = malformed.Message;
                }
                catch (EndOfStreamException)
                {
                    problem = GameLiterals.SaveEndsEarly;
                }
                catch (IOException error)
                {
                    problem = error.Message;
                }
            }
            return problem;
        }

        public void Apply(byte[] bytes)
        {
            PlayerMoney.Money = money;
            PlayerMoney.LifetimeMoney = lifetimeMoney;
            PlayerMoney.KeptMoney = keptMoney;
            SceneNavigator.CurrentLevel = currentLevel;
            SceneNavigator.HighestLevel = highestLevel;
            SceneNavigator.CampaignStep = campaignStep;
            SceneNavigator.ExternalLinkOpened = linkOpened;
            CollectedSetA.SetFlags(setA);
            SessionOptions.RewardRegistered = registered;
            SessionOptions.OwnCodeBonusReceived = ownBonus;
            SessionOptions.FriendCodeRedeemed = friendRedeemed;
            SessionOptions.RewardCode = rewardCode;
            SessionOptions.PendingRewardBonus = pendingBonus;
            NoticeFlags.IntroShown = notices[0];
            NoticeFlags.Type20Shown = notices[1];
            NoticeFlags.Type1Shown = notices[2];
            NoticeFlags.Type2Shown = notices[3];
            NoticeFlags.Type3Shown = notices[4];
            NoticeFlags.Type4Shown = notices[5];
            SceneNavigator.AttemptCount = attempts;
            CopyInto(best, SceneNavigator.BestMission);
            // The inventory's own reader, on the part read above: every count from 0, then each
            // saved pair granted, so the kept types are not counted twice after a reset.
            using (BinaryReader inventory = new BinaryReader(new MemoryStream(bytes, inventoryStart, inventoryLength)))
                PlayerPurchasedStuff.ReadInventory(inventory);
            CampaignProgress.Points = points;
            CampaignProgress.KeptPoints = keptPoints;
            CampaignProgress.LoadCollected(slots);
            CollectedSetC.SetFlags(setC);
            CollectedSetE.SetFlags(setE);
            CollectedSetD.SetFlags(setD);
            GameCenterController.SetCounters(gameCenter);
            SceneNavigator.TutorialCompleted = tutorialCompleted;
            CopyInto(story, SceneNavigator.StorySeen);
        }

        static void CopyInto<T>(T[] source, T[] target)
        {
            Array.Clear(target, 0, target.Length);
            Array.Copy(source, target, Math.Min(source.Length, target.Length));
        }
    }
}
