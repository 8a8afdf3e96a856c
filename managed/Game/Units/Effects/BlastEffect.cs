// A one-shot explosion placed or spawned in a scene: its sound at the camera, one or two particle
// effects above it, a camera shake and a navigation graph update over its collider. It deals no
// damage itself; the second effect is left out on low-end devices.
using System.Collections;
using KorvaEngine;

public class BlastEffect : MonoBehaviour
{
    public Transform cachedTransform;
    public AudioClip clip;
    public Transform effectA;
    public Transform effectB;
    public float lifetimeA = 2.0f;
    public float offsetA = 8.0f;
    public float lifetimeB = 4.0f;
    public float offsetB = 8.0f;

    void Awake()
    {
        cachedTransform = transform;
    }

    void Start()
    {
        Camera main = Camera.main;
        if (clip != null && main != null) AudioSource.PlayClipAtPosition(clip, main.transform.position);
        if (effectA != null) Spawn(effectA, offsetA, lifetimeA);
        BattleCamera follow = main != null ? main.GetComponent<BattleCamera>() : null;
        if (follow != null) follow.Shake();
        if (!GameSettings.IsLowEndDevice() && effectB != null) Spawn(effectB, offsetB, lifetimeB);
        Collider own = collider;
        if (own != null && PathFinder.current != null) PathFinder.current.RequestGraphUpdate(own.bounds);
    }

    void Spawn(Transform prefab, float offset, float lifetime)
    {
        Transform effect = (Transform)Object.Instantiate(prefab, cachedTransform.position + new Vector3(0, offset, 0),
                                                         cachedTransform.rotation);
        if (effect.particleEmitter != null) effect.particleEmitter.emit = true;
        ParticleAnimator animator = effect.GetComponent<ParticleAnimator>();
        if (animator != null) animator.autodestruct = true;
        StartCoroutine(EmissionOffAfter(lifetime, effect));
    }

    public IEnumerator EmissionOffAfter(float delay, Transform effect)
    {
        yield return new WaitForSeconds(delay);
        if (effect != null && effect.particleEmitter != null) effect.particleEmitter.emit = false;
    }
}
