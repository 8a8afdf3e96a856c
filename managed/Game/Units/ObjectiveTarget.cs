// A target with health that an objective names. Stand-in: only its statistics kind and its
// damage operation, which keeps the hits it took, are here yet; its owner builds the target.
using KorvaEngine;

public class ObjectiveTarget : MonoBehaviour
{
    public const int MarkedKind = 19;  // the statistics kind of an objective's marked targets

    public int statKind;
    public int hitCount;
    public float damageTaken;

    public virtual void TakeHit(float damage, Transform source, int damageKind)
    {
        hitCount++;
        damageTaken += damage;
    }
}
