// An object whose destruction the level keeps a record of. Stand-in: only its damage operation
// is here yet, keeping the hits it took; its owner builds the record.
using KorvaEngine;

public class DestroyedObjectRecorder : MonoBehaviour
{
    public int hitCount;
    public float damageTaken;

    public void ApplyDamage(float damage, Object source)
    {
        hitCount++;
        damageTaken += damage;
    }
}
