// Named and numbered timers of the path search, each summing the time between its begins and
// ends; one log message reports them all. Intervals come from a monotonic clock, so a change of
// the system clock cannot make a total negative or huge.
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.Globalization;
using System.Text;
using KorvaEngine;
using Debug = KorvaEngine.Debug;

public class PathProfiler
{
    public struct ProfilePoint
    {
        // Clock ticks (100 ns) at the last begin.
        public long lastStart;
        public TimeSpan totalTime;
        public int callCount;
    }

    public static Dictionary<string, ProfilePoint> timingPoints = new Dictionary<string, ProfilePoint>();
    // The wall time of the run's start; the footer's seconds are measured on the clock below.
    public static DateTime runStart = DateTime.UtcNow;
    public static ProfilePoint[] slots;
    public static string[] slotNames;

    // Tests replace the clock (ticks of 100 ns); null reads the monotonic stopwatch.
    public static Func<long> clock;
    static long runStartTicks = Now();

    static long Now()
    {
        if (clock != null)
            return clock();
        return (long)(Stopwatch.GetTimestamp() * (10000000.0 / Stopwatch.Frequency));
    }

    public static void DefineSlots(string[] names)
    {
        slotNames = names;
        slots = new ProfilePoint[names.Length];
    }

    public static void BeginSlot(int index)
    {
        slots[index].lastStart = Now();
    }

    public static void EndSlot(int index)
    {
        long now = Now();
        slots[index].totalTime += TimeSpan.FromTicks(now - slots[index].lastStart);
        slots[index].callCount++;
    }

    public static void Begin(string name)
    {
        ProfilePoint point;
        timingPoints.TryGetValue(name, out point);
        point.lastStart = Now();
        timingPoints[name] = point;
    }

    public static void End(string name)
    {
        if (!timingPoints.ContainsKey(name))
        {
            Debug.LogError(GameLiterals.ProfileNoTimer + name + GameLiterals.PathMessageEnd);
            return;
        }
        long now = Now();
        ProfilePoint point = timingPoints[name];
        point.totalTime += TimeSpan.FromTicks(now - point.lastStart);
        point.callCount++;
        timingPoints[name] = point;
    }

    public static void Restart()
    {
        timingPoints.Clear();
        runStart = DateTime.UtcNow;
        runStartTicks = Now();
        if (slots != null)
            for (int i = 0; i < slots.Length; i++)
                slots[i] = new ProfilePoint();
    }

    public static void LogSlotResults()
    {
        long elapsed = Now() - runStartTicks;
        StringBuilder text = new StringBuilder(GameLiterals.ProfileHeader);
        for (int i = 0; i < slots.Length; i++)
            AppendPoint(text, slotNames[i], slots[i], GameLiterals.ProfileSlotTookLabel,
                        GameLiterals.ProfileSlotTotalFormat, GameLiterals.ProfileSlotAverageLabel,
                        GameLiterals.ProfileSlotAverageFormat);
        AppendFooter(text, elapsed);
        Debug.Log(text.ToString());
    }

    public static void LogResults()
    {
        long elapsed = Now() - runStartTicks;
        StringBuilder text = new StringBuilder(GameLiterals.ProfileHeader);
        foreach (KeyValuePair<string, ProfilePoint> entry in timingPoints)
            AppendPoint(text, entry.Key, entry.Value, GameLiterals.ProfileTookLabel, GameLiterals.ProfileTotalFormat,
                        GameLiterals.ProfileAverageLabel, GameLiterals.ProfileAverageFormat);
        AppendFooter(text, elapsed);
        Debug.Log(text.ToString());
    }

    static void AppendPoint(StringBuilder text, string name, ProfilePoint point, string tookLabel, string totalFormat,
                            string averageLabel, string averageFormat)
    {
        if (point.callCount < 1)
            return;
        CultureInfo c = CultureInfo.InvariantCulture;
        double total = point.totalTime.TotalMilliseconds;
        text.Append(GameLiterals.ProfileLineLead).Append(name).Append(tookLabel).Append(total.ToString(totalFormat, c));
        text.Append(GameLiterals.ProfileCountLabel)
            .Append(point.callCount.ToString(c))
            .Append(GameLiterals.ProfileCallsLabel);
        if (point.callCount != 1)
            text.Append(GameLiterals.ProfilePluralSuffix);
        text.Append(averageLabel).Append((total / point.callCount).ToString(averageFormat, c));
        text.Append(GameLiterals.ProfilePerCallSuffix);
    }

    static void AppendFooter(StringBuilder text, long elapsedTicks)
    {
        double seconds = elapsedTicks / 10000000.0;
        text.Append(GameLiterals.ProfileFooterLabel)
            .Append(seconds.ToString(GameLiterals.ProfileSecondsFormat, CultureInfo.InvariantCulture))
            .Append(GameLiterals.ProfileSecondsSuffix);
    }
}
