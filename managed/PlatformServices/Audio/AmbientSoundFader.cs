// A looping ambience whose volume rises while any enemy of the level is engaged and falls back
// to a quiet level otherwise; the enemies are those tagged at start, scanned twice a second.
using KorvaEngine;

public class AmbientSoundFader : MonoBehaviour
{
    public Transform soundPrefab;
    public AudioClip clip;
    public GameObject[] enemies = new GameObject[0];
    public float fullVolume = 1.0f;
    public float quietFactor = 0.5f;
    public float quietVolume;
    public float checkInterval = 0.5f;
    public float checkTimer;
    public float riseRate = 0.8f;
    public float fallRate = 0.2f;
    public bool rising;
    public bool falling;
    AudioSource sound;

    void Start()
    {
        quietVolume = fullVolume * quietFactor;
        if (soundPrefab == null) return;
        soundPrefab = (Transform)Object.Instantiate(soundPrefab, Vector3.zero, soundPrefab.rotation);
        sound = soundPrefab.audio;
        if (sound != null)
        {
            if (clip != null) sound.clip = clip;
            sound.playOnAwake = true;
            sound.loop = true;
            sound.volume = quietVolume;
        }
        enemies = GameObject.FindGameObjectsWithTag(GameLiterals.EnemySoldierTag);
    }

    void Update()
    {
        // The pause holds the music silent: a fall that had not reached the quiet level would
        // otherwise set it back to that level under the paused game.
        if (PauseController.paused) return;
        float dt = Time.deltaTime;
        if (checkTimer <= 0)
        {
            checkTimer = checkInterval;
            rising = falling = false;
            if (AnyEngaged()) rising = true;
            else falling = true;
        }
        else
        {
            checkTimer -= dt;
        }
        if (soundPrefab == null || sound == null || !(rising || falling)) return;
        if (rising && sound.volume < fullVolume)
        {
            sound.volume += dt * riseRate;
            return;
        }
        if (!falling) return;
        if (sound.volume <= quietVolume)
        {
            sound.volume = quietVolume;
            falling = false;
        }
        else
        {
            sound.volume -= dt * fallRate;
        }
    }

    bool AnyEngaged()
    {
        for (int i = 0; i < enemies.Length; ++i)
        {
            GameObject enemy = enemies[i];
            if (enemy == null) continue;
            EnemyUnit unit = enemy.transform.GetComponent<EnemyUnit>();
            if (unit != null && !unit.dead && unit.engaged) return true;
        }
        return false;
    }
}
