// A scene prop that blows up once at no health: a scorch mark under it, a camera shake, area
// damage around it, a sound and an effect; it then hides and goes 2 seconds later, when the
// sound has played.
using KorvaEngine;

public class ExplosiveProp : HitFlashBehaviour
{
    public const int BlastDamageKind = 7;
    const float kRemoveDelay = 2.0f;  // seconds

    public AudioClip[] explosionSounds;
    public Object explosionPrefab;
    public UnitHealth health;
    public bool exploded;
    public float fullDamageRadius = 4.0f;
    public float blastDamage = 10.0f;
    public float falloffWidth = 4.0f;
    public float pushForce = 1000.0f;
    public float liftForce = 600.0f;

    protected override void Start()
    {
        health = GetComponent<UnitHealth>();
        base.Start();
    }

    // source: the hitting object, not used.
    public void TakeDamage(float damage, object source)
    {
        if (health == null) return;
        health.Current -= damage;
        if (health.Current <= 0 && !exploded) Explode();
    }

    public void Explode()
    {
        if (exploded) return;
        exploded = true;
        Transform own = transform;
        // Each scene object the blast reaches for is looked up before its step, so a scene
        // without one loses only that step and the prop is still removed.
        SurfaceMarkSpawner marks = PropSceneObjects.MarkSpawner(this);
        if (marks != null) marks.SpawnMark(MarkKind.Scorch, own.position);
        BattleCamera camera = PropSceneObjects.BattleCamera(this);
        if (camera != null) camera.Shake();
        GameObject controller = GameObject.FindWithTag(GameLiterals.ControllerTag);
        AreaDamage area = controller != null ? controller.GetComponent<AreaDamage>() : null;
        if (area != null)
            area.Apply(own, null, fullDamageRadius, blastDamage, falloffWidth, pushForce, liftForce, false,
                       BlastDamageKind);
        AudioSource source = audio;
        if (source != null)
        {
            if (explosionSounds != null && explosionSounds.Length > 0)
                source.clip = GameUtility.PickClip(explosionSounds);
            source.Play();
        }
        if (explosionPrefab != null) Object.Instantiate(explosionPrefab, own.position, own.rotation);
        Renderer shown = renderer;
        if (shown != null) shown.enabled = false;
        Collider body = collider;
        if (body != null) Object.Destroy(body);
        if (own.childCount > 0) Object.Destroy(own.GetChild(0).gameObject);
        Object.Destroy(gameObject, kRemoveDelay);
    }
}
