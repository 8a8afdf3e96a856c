// Starts its object's default animation after a random delay of up to a second, so that identical
// objects do not move in step.
using System.Collections;
using KorvaEngine;

public class RandomIdleAnimator : MonoBehaviour
{
    public const float MaxDelay = 1.0f;

    void Start()
    {
        if (animation != null) StartCoroutine(PlayAfter(Random.Range(0f, MaxDelay)));
    }

    public IEnumerator PlayAfter(float seconds)
    {
        yield return new WaitForSeconds(seconds);
        Animation clips = animation;
        if (clips != null) clips.Play();
    }
}
