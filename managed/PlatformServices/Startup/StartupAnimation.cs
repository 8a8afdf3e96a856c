// What the start-up loaders wait for: the animation of their animated object.
using KorvaEngine;

public static class StartupAnimation
{
    // False, so that the loader goes on, when the object or its animation is missing.
    public static bool IsPlaying(GameObject animatedObject)
    {
        if (animatedObject == null) return false;
        Animation clips = animatedObject.animation;
        return clips != null && clips.isPlaying;
    }
}
