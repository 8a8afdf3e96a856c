// The game's save file. Only the progress file's parts that the scenes' shared state needs are
// here yet: the format number, the campaign position with the reward exchange, the money, the
// attempts with the best missions and the story flags, in the file's order; loading hands them
// over and then holds the campaign position to its ranges.
using System.IO;
using KorvaEngine;

public static class CloudSaveManager
{
    public static string ProgressPath()
    {
        return Path.Combine(Application.persistentDataPath, GameLiterals.ProgressSaveFile);
    }

    // Written beside the file and moved over it, so that a failed write keeps the last save.
    public static void Save()
    {
        string path = ProgressPath();
        string written = path + ".new";
        using (BinaryWriter writer = new BinaryWriter(File.Create(written)))
        {
            writer.Write(SaveStreamFields.FormatNumber);
            SceneNavigator.WriteCampaignFields(writer);
            PlayerMoney.WriteSaveFields(writer);
            SceneNavigator.WriteAttemptFields(writer);
            SceneNavigator.WriteStoryFields(writer);
        }
        if (File.Exists(path)) File.Delete(path);
        File.Move(written, path);
    }

    // False when nothing is saved or the file is malformed (each failing part logged); the parts
    // read before a malformed one are kept.
    public static bool Load()
    {
        string path = ProgressPath();
        if (!File.Exists(path))
        {
            Debug.Log(GameLiterals.NothingSavedMessage);
            return false;
        }
        bool whole;
        using (BinaryReader reader = new BinaryReader(File.OpenRead(path)))
        {
            whole = SaveStreamFields.TryRead(GameLiterals.ProgressStreamError, () => SaveStreamFields.CheckFormatNumber(reader)) &&
                    SceneNavigator.ReadCampaignFields(reader) && PlayerMoney.ReadSaveFields(reader) &&
                    SceneNavigator.ReadAttemptFields(reader) && SceneNavigator.ReadStoryFields(reader);
        }
        SceneNavigator.ClampLoadedValues();
        return whole;
    }

    // The progress back at a new game's values, saved and loaded again.
    public static void ResetProgress()
    {
        SceneNavigator.ResetProgress();
        Save();
        Load();
    }
}
