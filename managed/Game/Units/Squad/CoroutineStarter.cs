// Shortly after a level starts, gives the second and third follower slightly different walking
// speeds, so that the followers do not walk in step.
using System.Collections;
using KorvaEngine;

public class CoroutineStarter : MonoBehaviour
{
    public const float GaitDelay = 0.8f;
    public const float GaitOffset = 0.07f;

    void Start()
    {
        StartCoroutine(VaryGaitsAfter(GaitDelay));
    }

    public IEnumerator VaryGaitsAfter(float seconds)
    {
        yield return new WaitForSeconds(seconds);
        GameObject[] followers = UnitBase.FindAllTagged(GameLiterals.SecondScriptedUnitTag);
        for (int i = 0; i < followers.Length; ++i)
        {
            GameObject follower = followers[i];
            if (follower == null || follower.GetComponent<ScriptedUnit>() == null) continue;
            float offset = i == 1 ? -GaitOffset : i == 2 ? GaitOffset : 0f;
            Animation clips = follower.animation;
            if (clips == null) continue;
            AnimationState gait = clips[GameLiterals.FirstWalkClip];
            if (gait == null) gait = clips[GameLiterals.RunAnimation];
            if (gait != null) gait.speed += offset;
        }
    }
}
