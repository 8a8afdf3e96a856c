// Shortly after a level starts, moves the walk clip speed of every heavy enemy then present a
// little, so the heavies do not walk in step.
using System.Collections;
using KorvaEngine;

public class CoroutineStarterB : MonoBehaviour
{
    public const float JitterDelay = 1.4f;
    public const float JitterRange = 0.07f;

    void Start()
    {
        StartCoroutine(JitterHeavyWalkAfter(JitterDelay));
    }

    public IEnumerator JitterHeavyWalkAfter(float seconds)
    {
        yield return new WaitForSeconds(seconds);
        foreach (GameObject o in UnitBase.FindAllTagged(GameLiterals.EnemySoldierTag))
        {
            if (o.transform.GetComponent<EnemyHeavyUnit>() == null) continue;
            Animation clips = o.animation;
            AnimationState walk = clips != null ? clips[GameLiterals.HeavyWalkClip] : null;
            if (walk != null) walk.speed = walk.speed + Random.Range(-JitterRange, JitterRange);
        }
    }
}
