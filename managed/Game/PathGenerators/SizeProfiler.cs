// Named byte counters, each summing how far a stream advanced between its begins and ends; one
// log message reports them all. The graph store clears them at the start of every save.
using System.Collections.Generic;
using System.IO;
using System.Text;
using KorvaEngine;

public class SizeProfiler
{
    public struct ProfileSizePoint
    {
        public long startPosition;
        public long totalBytes;
        public bool open;
    }

    public static Dictionary<string, ProfileSizePoint> sizePoints = new Dictionary<string, ProfileSizePoint>();
    public static string lastName = "";
    public static bool lastClosed;

    public static void Clear()
    {
        sizePoints.Clear();
    }

    public static void Begin(string name, Stream stream, bool remember)
    {
        ProfileSizePoint point;
        if (!sizePoints.TryGetValue(name, out point))
            sizePoints[name] = point;
        if (point.open)
            Debug.LogWarning(GameLiterals.SizeAlreadyOpen + name + GameLiterals.PathMessageEnd);
        point.startPosition = stream.Position;
        point.open = true;
        if (remember)
        {
            lastClosed = false;
            lastName = name;
        }
        sizePoints[name] = point;
    }

    public static void End(string name, Stream stream)
    {
        ProfileSizePoint point;
        if (!sizePoints.TryGetValue(name, out point))
        {
            Debug.LogError(GameLiterals.SizeUnknownCounter + name + GameLiterals.PathMessageEnd);
            return;
        }
        if (!point.open)
        {
            Debug.LogWarning(GameLiterals.SizeNotOpen + name + GameLiterals.PathMessageEnd);
            return;
        }
        lastClosed = true;
        point.totalBytes += stream.Position - point.startPosition;
        point.open = false;
        sizePoints[name] = point;
    }

    // Callers that count through a writer rather than a stream: nothing is measured.
    public static void Begin(string name, BinaryWriter writer)
    {
    }

    public static void Begin(string name, BinaryWriter writer, bool remember)
    {
    }

    public static void End(string name, BinaryWriter writer)
    {
    }

    public static void Log()
    {
        StringBuilder text = new StringBuilder(GameLiterals.SizeHeader);
        foreach (KeyValuePair<string, ProfileSizePoint> entry in sizePoints)
            text.Append(entry.Key)
                .Append(GameLiterals.SizeSeparator)
                .Append(PathGeometry.FormatByteCount((int)entry.Value.totalBytes))
                .Append(GameLiterals.SizeLineEnd);
        Debug.Log(text.ToString());
    }
}
