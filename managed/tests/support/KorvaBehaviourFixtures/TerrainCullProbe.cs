// Stands in for a managed terrain culling method: records the culling mask it is given, or
// raises.
using System;

namespace KorvaBehaviourFixtures
{
    public static class TerrainCullProbe
    {
        public static void Record(int cullingMask)
        {
            Trace.Add("cull " + cullingMask);
        }

        public static void Raise(int cullingMask)
        {
            throw new InvalidOperationException("no terrains " + cullingMask);
        }
    }
}
