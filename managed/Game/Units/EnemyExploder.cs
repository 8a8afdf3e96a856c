// An enemy that blows itself up. Only the delayed explosion that its death asks for is here yet
// (recorded; the body is removed when it goes off) and the charge target an alarm gives it.
using System.Collections;
using KorvaEngine;

public class EnemyExploder : EnemyUnit
{
    public bool exploded;
    public float explodeDelay = -1;  // the delay of the last ExplodeAfter; -1 before any
    public bool reportsDeath;
    public Transform chargeTarget;
    public bool charging;

    public void ExplodeAfter(bool reportDeath, float delay)
    {
        reportsDeath = reportDeath;
        explodeDelay = delay;
        StartCoroutine(Explode(delay));
    }

    IEnumerator Explode(float delay)
    {
        yield return new WaitForSeconds(delay);
        exploded = true;
        Destroy(gameObject);
    }
}
