// Removes a particle effect's object once the effect has had time to finish: a one-shot system's
// duration and particle lifetime and a second more, or a fixed wait for a legacy emitter. An
// effect of looping systems only is left to whoever made it.
using System.Collections;
using KorvaEngine;

public class ParticleAutoDestroy : MonoBehaviour
{
    const float kSettleTime = 1.0f;  // seconds after the last particle could have died

    public Transform cachedTransform;
    public float fallbackDelay = 10.0f;

    void Awake()
    {
        cachedTransform = transform;
    }

    void Start()
    {
        float delay;
        if (!ChooseDelay(out delay)) return;
        StartCoroutine(DestroyAfter(delay));
    }

    bool ChooseDelay(out float delay)
    {
        delay = 0f;
        ParticleSystem own = GetComponent<ParticleSystem>();
        if (own != null && !own.loop)
        {
            delay = own.duration + own.startLifetime + kSettleTime;
            return true;
        }
        Transform first = cachedTransform.childCount > 0 ? cachedTransform.GetChild(0) : null;
        ParticleSystem child = first != null ? first.GetComponent<ParticleSystem>() : null;
        if (child != null && !child.loop)
        {
            delay = child.duration + child.startLifetime + kSettleTime;
            return true;
        }
        if ((first != null && first.particleEmitter != null) || particleEmitter != null)
        {
            delay = fallbackDelay;
            return true;
        }
        return false;
    }

    IEnumerator DestroyAfter(float delay)
    {
        yield return new WaitForSeconds(delay);
        Object.Destroy(gameObject);
    }
}
