// A prop that explodes when hit. Stand-in: only its damage operation is here yet, keeping the
// hits asked for with their damage; its owner builds the explosion.
using KorvaEngine;

public class ExplosiveProp : MonoBehaviour
{
    public int hitCount;
    public float lastDamage;

    public void TakeDamage(float damage, object source)
    {
        hitCount++;
        lastDamage = damage;
    }
}
