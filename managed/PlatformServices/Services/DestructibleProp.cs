// A prop that breaks under fire. Stand-in: only its damage operation is here yet, and it keeps
// the hits it took so the blasts and bullets that reach it can be seen; its owner builds the prop.
using KorvaEngine;

public class DestructibleProp : MonoBehaviour
{
    public int hitCount;
    public float damageTaken;

    public void TakeDamage(float damage, object source)
    {
        hitCount++;
        damageTaken += damage;
    }
}
