// An obstacle of the level that takes hits until its health is gone: it flashes on each hit, and
// at the end leaves debris, counts in the level statistics and asks the path finder to look at
// the graph again over the space it filled, so units can walk through the gap.
using KorvaEngine;

public class DestructibleObject : HitFlashBehaviour
{
    public const int StatKind = 5;

    public Transform debrisPrefab;
    public UnitHealth health;
    public bool destroyed;
    public float debrisHeight = 2.0f;
    public float statAmount = 5.0f;

    // Slot 7.
    protected override void Start()
    {
        CollectRenderers();
        Transform self = cachedTransform != null ? cachedTransform : transform;
        health = self.GetComponent<UnitHealth>();
    }

    // The kind is accepted for the callers' sake; every kind hurts alike.
    public void Demolish(float damage, int damageKind)
    {
        if (health == null) return;
        if (health.Current > 0) Flash();
        health.Current -= damage;
        if (!(health.Current <= 0) || destroyed) return;
        destroyed = true;
        Transform self = cachedTransform != null ? cachedTransform : transform;
        if (debrisPrefab != null)
            Object.Instantiate(debrisPrefab, self.position + new Vector3(0, debrisHeight, 0), self.rotation);
        LevelStats.Add(GameSettings.DestructibleReward, self.position, statAmount, StatKind);
        Collider shape = collider;
        if (shape != null)
        {
            // The bounds first: on layer 0 the box would still be the same, but the update must
            // not see the obstacle any more when it runs.
            Bounds filled = shape.bounds;
            gameObject.layer = 0;
            // A level without a path finder still loses the obstacle.
            PathFinder finder = PathFinder.current;
            if (finder != null) finder.RequestGraphUpdate(filled);
        }
        Object.Destroy(gameObject);
    }
}
