// A scene object that can be shot down for good (a wall, a crate, a barricade): at no health it
// records its id in the destroyed-object set, which the progress file keeps, leaves a
// replacement and a reward, frees the path graph where it stood and goes; on later loads of the
// level an object whose id is recorded removes itself at once.
using KorvaEngine;

public class DestroyedObjectRecorder : MonoBehaviour
{
    public const int RewardKind = 21;

    public Transform cachedTransform;
    public Object replacementPrefab;
    public UnitHealth health;
    public bool destroyed;
    public float rewardDisplayValue = 5.0f;
    public int objectId;

    void Awake()
    {
        cachedTransform = transform;
    }

    void Start()
    {
        health = GetComponent<UnitHealth>();
        if (CollectedSetD.IsCollected(objectId)) Object.Destroy(gameObject);
    }

    // source: the hitting object, not used.
    public void ApplyDamage(float damage, object source)
    {
        if (health == null) return;
        // Damage that is not a number would leave the health NaN, and such an object could never
        // be destroyed again: it is ignored.
        if (float.IsNaN(damage)) return;
        health.Current -= damage;
        if (health.Current > 0 || float.IsNaN(health.Current) || destroyed) return;
        destroyed = true;
        CollectedSetD.Mark(objectId);
        Vector3 position = cachedTransform.position;
        if (replacementPrefab != null) Object.Instantiate(replacementPrefab, position, cachedTransform.rotation);
        LevelStats.Add(GameSettings.GetReward(RewardKind), position, rewardDisplayValue, RewardKind);
        Collider body = collider;
        if (body != null)
        {
            Bounds bounds = body.bounds;
            // Off its layer first, so that the re-scan no longer sees the object as an obstacle.
            gameObject.layer = 0;
            PropSceneObjects.RequestGraphUpdate(bounds, this);
        }
        Object.Destroy(gameObject);
    }
}
