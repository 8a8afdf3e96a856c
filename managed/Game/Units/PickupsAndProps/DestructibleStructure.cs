// A scene structure with an animation of its own (a moving gate, a crushing or swinging part)
// that units can also shoot and blow up. While its animation plays it is active: the kill zone on
// its child is armed, the sound child's particles run, and the navigation graph over its collider
// is rebuilt 2.5 s after it started moving and again when it stops. At zero health it is retagged
// as destroyed, counted in the level statistics once and gives the squad experience.
using System.Collections;
using KorvaEngine;

public class DestructibleStructure : HitFlashBehaviour
{
    public const float GraphUpdateDelay = 2.5f;

    public UnitHealth health;
    public Transform wreckPrefab;
    public Transform soundChild;
    public HealthBar healthBar;
    public bool active;
    public bool activatedOnce;
    public bool destroyed;
    public float wreckDelay;
    public int reward;
    public float statsAmount = 10.0f;
    public int statsKind;
    public float experienceAmount;
    public int experienceKind;

    protected override void Start()
    {
        health = GetComponent<UnitHealth>();
        reward = GameSettings.GetReward(statsKind);
        experienceAmount = GameSettings.GetExperienceValue(experienceKind);
        soundChild = transform.Find(GameLiterals.SoundChildName);
        if (soundChild != null && soundChild.audio != null)
        {
            AudioSource source = soundChild.audio;
            source.playOnAwake = false;
            source.loop = true;
            source.Pause();
        }
        Transform bar = transform.Find(GameLiterals.HealthBarChildName);
        if (bar != null) healthBar = bar.GetComponent<HealthBar>();
        CollectRenderers();
    }

    protected override void FrameTick()
    {
        Animation clips = animation;
        if (clips != null && clips.isPlaying)
            Activate();
        else
            Deactivate();
    }

    public void Activate()
    {
        if (active) return;
        active = true;
        activatedOnce = true;
        SetKillZone(true);
        SetSound(true);
        Collider own = collider;
        if (own == null) return;
        own.enabled = true;
        StartCoroutine(UpdateGraphAfter(GraphUpdateDelay, own.bounds));
    }

    public void Deactivate()
    {
        if (!active) return;
        active = false;
        SetKillZone(false);
        SetSound(false);
        Collider own = collider;
        if (own == null) return;
        own.enabled = true;
        RequestGraphUpdate(own.bounds);
    }

    void SetKillZone(bool armed)
    {
        Transform child = transform.Find(GameLiterals.KillZoneChildName);
        KillZone zone = child != null ? child.GetComponent<KillZone>() : null;
        if (zone != null) zone.armed = armed;
    }

    // The loop stays paused either way: only the particles follow the activity.
    void SetSound(bool on)
    {
        if (soundChild == null) return;
        if (soundChild.audio != null) soundChild.audio.Pause();
        ParticleEmitter emitter = soundChild.particleEmitter;
        if (emitter != null) emitter.emit = on;
    }

    public bool WasActivated()
    {
        return activatedOnce;
    }

    public IEnumerator UpdateGraphAfter(float delay, Bounds bounds)
    {
        yield return new WaitForSeconds(delay);
        RequestGraphUpdate(bounds);
    }

    static void RequestGraphUpdate(Bounds bounds)
    {
        if (PathFinder.current != null) PathFinder.current.RequestGraphUpdate(bounds);
    }

    // True exactly when this hit destroyed the structure; the source is not used.
    public virtual bool TakeHit(float damage, Transform source, int damageKind)
    {
        if (health == null) return false;
        if (health.Current > 0) Flash();
        health.Current -= damage;
        if (healthBar != null)
        {
            if (health.Current > 0)
                healthBar.Show();
            else
                healthBar.ShowFinal();
            healthBar.SetFill(health.Current / health.Maximum);
        }
        if (health.Current > 0 || destroyed) return false;
        destroyed = true;
        gameObject.tag = GameLiterals.DestroyedTag;
        if (UnitBase.FindTagged(GameLiterals.ControllerTag) != null)
            LevelStats.Add(reward, transform.position, statsAmount, statsKind);
        if (experienceKind != 0)
            foreach (GameObject soldier in UnitBase.FindAllTagged(GameLiterals.SquadTag))
            {
                SoldierIdentity identity = soldier.GetComponent<SoldierIdentity>();
                if (identity != null) identity.experience += experienceAmount;
            }
        return true;
    }

    // The variants' removal: the wreck in the structure's place, its moving part in the pose the
    // structure's had, then the structure goes (with or without a wreck).
    protected IEnumerator RemoveWith(float delay, string partName, string wreckPartName)
    {
        yield return new WaitForSeconds(delay);
        Transform self = transform;
        if (wreckPrefab != null)
        {
            Transform wreck = (Transform)Object.Instantiate(wreckPrefab, self.position, self.rotation);
            Transform part = self.Find(partName);
            Transform wreckPart = wreck.Find(wreckPartName);
            if (part != null && wreckPart != null) wreckPart.rotation = part.rotation;
        }
        Object.Destroy(gameObject);
    }
}
