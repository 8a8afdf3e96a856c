// An impact, placed on a spawned impact object: as it starts it plays its sound at the camera and
// bursts one one-shot particle effect.
using System.Collections;
using KorvaEngine;

public class ImpactEffect : MonoBehaviour
{
    public Transform cachedTransform;
    public AudioClip impactSound;
    public Transform effectPrefab;
    public float effectStopDelay = 2.0f;
    public float effectHeight;

    void Start()
    {
        cachedTransform = transform;
        Camera main = Camera.main;
        if (impactSound != null && main != null) AudioSource.PlayClipAtPosition(impactSound, main.transform.position);
        if (effectPrefab != null)
        {
            Vector3 at = cachedTransform.position + new Vector3(0, effectHeight, 0);
            StartCoroutine(
                StopEmitterAfter(effectStopDelay, ExplosionEffect.OneShot(effectPrefab, at, cachedTransform)));
        }
    }

    public IEnumerator StopEmitterAfter(float seconds, Transform effect)
    {
        yield return new WaitForSeconds(seconds);
        ExplosionEffect.StopEmitter(effect);
    }
}
