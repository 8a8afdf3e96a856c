// Music kept for the whole run that follows the scenes loaded: it fades out, mutes and fades
// back in by each scene's name. Its fades run one after another.
using System.Collections;
using KorvaEngine;

public class PersistentAudioC : MonoBehaviour
{
    public AudioSource audioSource;
    public float slowFade = 4.0f;
    public float quickFade = 1.0f;
    public bool fadeOutOnNextLoad;
    public bool muted;
    public float startVolume;
    public bool busy;

    void Awake()
    {
        DontDestroyOnLoad(gameObject);
    }

    void Start()
    {
        audioSource = audio;
        if (audioSource == null) return;
        startVolume = audioSource.volume;
        audioSource.Play();
    }

    void OnLevelWasLoaded(int level)
    {
        string scene = Application.loadedLevelName;
        bool quiet = scene.Contains(GameLiterals.QuietSceneText) || scene.Contains(GameLiterals.KeepMusicSceneName);
        if (fadeOutOnNextLoad)
        {
            fadeOutOnNextLoad = false;
            StartCoroutine(Fade(slowFade, true));
        }
        else if (muted)
        {
            if (quiet || scene == GameLiterals.StayQuietSceneName) return;
            muted = false;
            StartCoroutine(Fade(slowFade, false));
        }
        else if (scene == GameLiterals.FadeOutSceneName)
        {
            StartCoroutine(Fade(slowFade, true));
        }
        else if (quiet)
        {
            StartCoroutine(Fade(quickFade, true));
            muted = true;
        }
        else if (scene == GameLiterals.MuteSceneName || scene == GameLiterals.SpecialLevelSceneName ||
                 scene == GameLiterals.StayQuietSceneName)
        {
            muted = true;
        }
    }

    IEnumerator Fade(float duration, bool fadeOut)
    {
        while (busy) yield return null;
        busy = true;
        if (audioSource != null)
        {
            if (fadeOut)
            {
                yield return StartCoroutine(VolumeRamp.Run(audioSource, startVolume, 0f, duration));
                audioSource.Pause();
            }
            else
            {
                audioSource.Play();
                yield return StartCoroutine(VolumeRamp.Run(audioSource, 0f, startVolume, duration));
            }
        }
        busy = false;
    }
}
