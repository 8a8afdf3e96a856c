// Music that survives scene loads while the menu scene stays: any other scene, or its clip
// running into its last two seconds outside the menu scene, fades it out over a second and
// removes it.
using KorvaEngine;

public class PersistentAudioA : MonoBehaviour
{
    public const float EndMargin = 2.0f;  // seconds before the clip's end

    public AudioSource audioSource;
    public float fadeDuration = 1.0f;
    public float startVolume;
    public bool fading;

    void Awake()
    {
        DontDestroyOnLoad(gameObject);
    }

    void Start()
    {
        audioSource = audio;
        if (audioSource != null) startVolume = audioSource.volume;
    }

    void Update()
    {
        if (fading || Application.loadedLevelName == GameLiterals.KeepMusicSceneName) return;
        if (MusicFade.NearTheEnd(audioSource, EndMargin)) FadeOut();
    }

    void OnLevelWasLoaded(int level)
    {
        if (!fading && Application.loadedLevelName != GameLiterals.KeepMusicSceneName) FadeOut();
    }

    void FadeOut()
    {
        fading = true;
        StartCoroutine(MusicFade.OutAndDestroy(this, audioSource, startVolume, fadeDuration));
    }
}
