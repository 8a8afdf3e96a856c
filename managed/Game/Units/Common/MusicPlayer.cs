// The level's music on the controller object. Only its cue is here yet: it plays the source's
// clip unless the source already plays.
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
