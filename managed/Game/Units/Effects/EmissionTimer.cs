// Switches an effect's emission off after a delay, from the effect itself, so the effect stops
// even when whoever spawned it is gone by then.
using KorvaEngine;

public class EmissionTimer : MonoBehaviour
{
    public void StopAfter(float seconds)
    {
        StartCoroutine(EnemyExploder.StopEffectAfter(seconds, transform));
    }
}
