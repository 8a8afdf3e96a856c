// Named byte counters over a stream's advance. Only clearing is here until the profilers are
// built; the graph store clears the counters at the start of every save.
using System.Collections.Generic;

public class SizeProfiler
{
    public struct ProfileSizePoint
    {
        public long startPosition;
        public long totalBytes;
        public bool open;
    }

    public static Dictionary<string, ProfileSizePoint> sizePoints = new Dictionary<string, ProfileSizePoint>();

    public static void Clear()
    {
        sizePoints.Clear();
    }
}
