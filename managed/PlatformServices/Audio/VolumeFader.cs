// Fades its audio source in from silence to the volume it was given, over four seconds.
using KorvaEngine;

public class VolumeFader : MonoBehaviour
{
    public AudioSource audioSource;
    public float fadeDuration = 4.0f;
    public float targetVolume;

    void Start()
    {
        audioSource = audio;
        if (audioSource == null) return;
        targetVolume = audioSource.volume;
        audioSource.volume = 0f;
        StartCoroutine(VolumeRamp.Run(audioSource, 0f, targetVolume, fadeDuration));
    }
}
