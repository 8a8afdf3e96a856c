// A flame effect's contact check: it hurts the squad members its particles come near on behalf
// of its owner. Only the owner the heavy hands it is here yet.
using KorvaEngine;

public class ParticleProximityTrigger : MonoBehaviour
{
    public EnemyHeavyUnit owner;
}
