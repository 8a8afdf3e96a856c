// Music that survives one scene load: it fades out over a second at the second level load (the
// first when it started in the special level), near its clip's end, or when the level start asks.
using KorvaEngine;

public class PersistentAudioB : MonoBehaviour
{
    public AudioSource audioSource;
    public float fadeDuration = 1.0f;
    public float startVolume;
    public bool fading;
    public int levelLoads;

    void Awake()
    {
        DontDestroyOnLoad(gameObject);
    }

    void Start()
    {
        audioSource = audio;
        if (audioSource != null) startVolume = audioSource.volume;
        if (Application.loadedLevelName == GameLiterals.SpecialLevelSceneName) levelLoads += 1;
    }

    void Update()
    {
        if (!fading && MusicFade.NearTheEnd(audioSource, PersistentAudioA.EndMargin)) FadeOut();
    }

    void OnLevelWasLoaded(int level)
    {
        levelLoads += 1;
        if (!fading && levelLoads > 1) FadeOut();
    }

    public void FadeNow()
    {
        if (!fading) FadeOut();
    }

    void FadeOut()
    {
        fading = true;
        StartCoroutine(MusicFade.OutAndDestroy(this, audioSource, startVolume, fadeDuration));
    }
}
