// The path searcher's mark in the engine's frame profile: its main-thread slices count to the
// frame's path search instead of the scripts that run them. Main thread only.
using System.Runtime.CompilerServices;

public static class PathSearchStage
{
    // Switches the frame profile to the path search; answers the stage that ran until now.
    [MethodImpl(MethodImplOptions.InternalCall)]
    public static extern int Enter();

    // Back to the stage Enter answered.
    [MethodImpl(MethodImplOptions.InternalCall)]
    public static extern void Leave(int stage);
}
