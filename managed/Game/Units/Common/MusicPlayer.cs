// The mission's music cue on the controller object: a squad soldier's death plays the source's
// clip (the fallen soldier's sting) unless the source already plays. The mission's loop itself
// is its music object's, which the pause finds by its tag.
using KorvaEngine;

public class MusicPlayer : MonoBehaviour
{
    public int cuesPlayed;

    public void PlayCue()
    {
        cuesPlayed++;
        AudioSource source = audio;
        if (source != null && !source.isPlaying) source.Play();
    }
}
