// A scene prop that can be shot to pieces: it flashes and shows its health bar when hit, and at
// no health breaks once: its trigger fires, a break sound plays from a detached sound object, an
// effect bursts above it, its collider and path-blocking child go and the path graph is re-scanned
// where it stood.
using KorvaEngine;

public class DestructibleProp : HitFlashBehaviour
{
    const float kSoundObjectLifetime = 2.0f;  // seconds

    public UnitHealth health;
    public Transform effectPrefab;
    public AudioClip[] breakSounds;
    public HealthBar healthBar;
    public Transform soundObject;
    public GameObject destructionTrigger;
    public float effectHeight = 3.0f;
    // Set at the break: a second damage call in the same frame (its object is destroyed only at
    // the frame's end) finds it and breaks nothing again.
    public bool broken;

    protected override void Start()
    {
        health = GetComponent<UnitHealth>();
        Transform barChild = transform.Find(GameLiterals.HealthBarChildName);
        if (barChild != null) healthBar = barChild.GetComponent<HealthBar>();
        base.Start();
    }

    // source: the hitting object, not used.
    public void TakeDamage(float damage, object source)
    {
        if (health == null) return;
        if (health.Current > 0) Flash();
        health.Current -= damage;
        if (healthBar != null)
        {
            if (health.Current > 0) healthBar.Show();
            else healthBar.ShowFinal();
            healthBar.SetFill(health.Current / health.Maximum);
        }
        if (health.Current <= 0 && !broken) Break();
    }

    void Break()
    {
        broken = true;
        Transform own = transform;
        if (destructionTrigger != null)
        {
            OneShotEventRelay relay = destructionTrigger.GetComponent<OneShotEventRelay>();
            if (relay != null) relay.Fire();
        }
        if (breakSounds != null && breakSounds.Length > 0)
        {
            AudioClip clip = GameUtility.PickClip(breakSounds);
            AudioSource source = soundObject != null ? soundObject.audio : null;
            if (source != null) source.clip = clip;
        }
        if (soundObject != null)
        {
            soundObject.parent = null;
            soundObject.position = own.position;
            AudioSource source = soundObject.audio;
            if (source != null) source.Play();
            Object.Destroy(soundObject.gameObject, kSoundObjectLifetime);
        }
        if (effectPrefab != null)
        {
            Transform effect = (Transform)Object.Instantiate(
                effectPrefab, own.position + new Vector3(0, effectHeight, 0), own.rotation);
            StartEmitting(effect);
        }
        Collider body = collider;
        if (body != null)
        {
            Bounds bounds = body.bounds;
            Object.Destroy(body);
            Transform blocker = own.Find(GameLiterals.PropBlockerChildName);
            if (blocker != null) Object.Destroy(blocker.gameObject);
            PropSceneObjects.RequestGraphUpdate(bounds, this);
        }
        Object.Destroy(gameObject);
    }

    // Switches a fresh effect copy's emitter on and lets its animator remove it once its
    // particles are gone.
    public static void StartEmitting(Transform effect)
    {
        ParticleEmitter emitter = effect.particleEmitter;
        if (emitter != null) emitter.emit = true;
        ParticleAnimator animator = effect.GetComponent<ParticleAnimator>();
        if (animator != null) animator.autodestruct = true;
    }
}
