// The roster in a keyed serialization container, beside the save files' byte form: the format
// number under its own key, and a soldier list as the same nine columns, each under the caller's
// prefix followed by the column's name. The game itself saves through CloudSaveManager only.
using System;
using System.Collections.Generic;
using System.Runtime.Serialization;

[Serializable]
public class RosterSerializer : ISerializable
{
    public const string VersionKey = "SaveFormatVersion";
    public const string IdColumn = "ids";
    public const string DeadColumn = "dead";
    public const string NameColumn = "names";
    public const string ExperienceColumn = "experience";
    public const string BurstSizeColumn = "burstSizes";
    public const string ShotIntervalColumn = "shotIntervals";
    public const string HealthColumn = "health";
    public const string KillsColumn = "kills";
    public const string LookColumn = "looks";

    public RosterSerializer()
    {
    }

    protected RosterSerializer(SerializationInfo info, StreamingContext context)
    {
    }

    public virtual void GetObjectData(SerializationInfo info, StreamingContext context)
    {
        info.AddValue(VersionKey, CloudSaveManager.SaveFormatVersion);
    }

    public static void AddSoldierList(SerializationInfo info, string prefix, List<SoldierStorage.SoldierData> soldiers)
    {
        int count = soldiers.Count;
        int[] ids = new int[count], burstSizes = new int[count], kills = new int[count], looks = new int[count];
        bool[] dead = new bool[count];
        string[] names = new string[count];
        float[] experience = new float[count], shotIntervals = new float[count], health = new float[count];
        for (int i = 0; i < count; i++)
        {
            SoldierStorage.SoldierData soldier = soldiers[i];
            ids[i] = soldier.id;
            dead[i] = soldier.dead;
            names[i] = soldier.name ?? "";
            experience[i] = soldier.experience;
            burstSizes[i] = soldier.burstSize;
            shotIntervals[i] = soldier.shotInterval;
            health[i] = soldier.health;
            kills[i] = soldier.kills;
            looks[i] = soldier.look;
        }
        info.AddValue(prefix + IdColumn, ids);
        info.AddValue(prefix + DeadColumn, dead);
        info.AddValue(prefix + NameColumn, names);
        info.AddValue(prefix + ExperienceColumn, experience);
        info.AddValue(prefix + BurstSizeColumn, burstSizes);
        info.AddValue(prefix + ShotIntervalColumn, shotIntervals);
        info.AddValue(prefix + HealthColumn, health);
        info.AddValue(prefix + KillsColumn, kills);
        info.AddValue(prefix + LookColumn, looks);
    }

    // Fills the target with the container's soldiers. Columns of unequal length are refused
    // (SerializationException) before the target is touched, so a damaged container never
    // leaves a half-read roster.
    public static void GetSoldierList(SerializationInfo info, string prefix, List<SoldierStorage.SoldierData> target)
    {
        int[] ids = (int[])info.GetValue(prefix + IdColumn, typeof(int[]));
        bool[] dead = (bool[])info.GetValue(prefix + DeadColumn, typeof(bool[]));
        string[] names = (string[])info.GetValue(prefix + NameColumn, typeof(string[]));
        float[] experience = (float[])info.GetValue(prefix + ExperienceColumn, typeof(float[]));
        int[] burstSizes = (int[])info.GetValue(prefix + BurstSizeColumn, typeof(int[]));
        float[] shotIntervals = (float[])info.GetValue(prefix + ShotIntervalColumn, typeof(float[]));
        float[] health = (float[])info.GetValue(prefix + HealthColumn, typeof(float[]));
        int[] kills = (int[])info.GetValue(prefix + KillsColumn, typeof(int[]));
        int[] looks = (int[])info.GetValue(prefix + LookColumn, typeof(int[]));
        int count = ids.Length;
        Array[] columns = { dead, names, experience, burstSizes, shotIntervals, health, kills, looks };
        foreach (Array column in columns)
            if (column.Length != count)
                throw new SerializationException(
                    string.Format(GameLiterals.RosterColumnsDiffer, prefix, count, column.Length));
        target.Clear();
        for (int i = 0; i < count; i++)
        {
            SoldierStorage.SoldierData soldier;
            soldier.id = ids[i];
            soldier.dead = dead[i];
            soldier.name = names[i] ?? "";
            soldier.experience = experience[i];
            soldier.burstSize = burstSizes[i];
            soldier.shotInterval = shotIntervals[i];
            soldier.health = health[i];
            soldier.kills = kills[i];
            soldier.look = looks[i];
            target.Add(soldier);
        }
    }
}
