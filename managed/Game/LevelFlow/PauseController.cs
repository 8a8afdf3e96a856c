// Freezes and resumes the running game: game time, the playing sound effects, the moving rigid
// bodies (their velocities kept), the music's volume and the main camera's zoom behaviour.
using System.Collections.Generic;
using KorvaEngine;

public static class PauseController
{
    public static bool paused;
    public static float savedMusicVolume;
    public static bool musicVolumeSaved;   // taken at the very first pause of the run
    public static float pauseMusicVolume = 0f;
    static HashSet<AudioSource> pausedSources = new HashSet<AudioSource>();
    static List<Rigidbody> frozenBodies = new List<Rigidbody>();
    static List<Vector3> frozenVelocities = new List<Vector3>();

    const float FixedStep = 0.02f;  // seconds at time scale 1

    public static bool IsPaused()
    {
        return paused;
    }

    public static void Pause()
    {
        if (paused) return;
        paused = true;
        Time.timeScale = 0f;
        // The fixed step stays at its running value: at 0 the engine would take its smallest
        // step instead and catch the fixed clock up to the frame in hundreds of steps at once;
        // at this step and a stopped clock no fixed step runs.

        pausedSources = new HashSet<AudioSource>();
        foreach (Object found in Object.FindObjectsOfType(typeof(AudioSource)))
        {
            AudioSource source = found as AudioSource;
            if (source == null || source.gameObject.name.Contains(GameLiterals.MusicMarker)) continue;
            if (!source.enabled || !source.isPlaying) continue;
            pausedSources.Add(source);
            source.Pause();
        }

        frozenBodies = new List<Rigidbody>();
        frozenVelocities = new List<Vector3>();
        foreach (Object found in Object.FindObjectsOfType(typeof(Rigidbody)))
        {
            Rigidbody body = found as Rigidbody;
            if (body == null || body.IsSleeping()) continue;
            frozenVelocities.Add(body.velocity);
            frozenBodies.Add(body);
            body.Sleep();
        }

        AudioSource music = MusicSource();
        if (music != null)
        {
            if (!musicVolumeSaved)
            {
                musicVolumeSaved = true;
                savedMusicVolume = music.volume;
            }
            music.volume = pauseMusicVolume;
        }
        SetCameraBehaviour(false);
    }

    public static void Resume()
    {
        if (!paused) return;
        paused = false;
        foreach (AudioSource source in pausedSources)
            if (source != null) source.Play();
        for (int i = 0; i < frozenBodies.Count; i++)
        {
            Rigidbody body = frozenBodies[i];
            if (body == null) continue;
            body.WakeUp();
            if (!body.isKinematic) body.velocity = frozenVelocities[i];
        }
        AudioSource music = MusicSource();
        if (music != null) music.volume = savedMusicVolume;
        Time.timeScale = 1f;
        Time.fixedDeltaTime = FixedStep * Time.timeScale;
        SetCameraBehaviour(true);
    }

    static AudioSource MusicSource()
    {
        GameObject music = GameObject.FindWithTag(GameLiterals.MusicTag);
        return music != null ? music.audio : null;
    }

    // The main camera's touch zoom stops while the game is paused.
    static void SetCameraBehaviour(bool on)
    {
        Camera main = Camera.main;
        if (main == null) return;
        CameraZoomControl zoom = main.GetComponent<CameraZoomControl>();
        if (zoom != null) zoom.enabled = on;
    }
}
