// An explosive charge: a mortar shell, a thrown or launched charge. Armed on its first frame, it
// goes off on contact (when allowed), when its fuse runs out or when a blast in reach sets it off:
// the explosion effect, the area blast, a camera shake, the ground mark, and the charge is gone.
// The effect's emission stop and removal run on the effect itself, which outlives the charge.
using System.Collections;
using KorvaEngine;

public class StrikeEffect : MonoBehaviour
{
    public const MarkKind ScorchMarkKind = MarkKind.Scorch;
    public static readonly Vector3 EffectLift = new Vector3(0, 0.5f, 0);

    public Transform cachedTransform;
    public Transform attacker;
    public Transform effectPrefab;
    public AudioClip[] clips = new AudioClip[0];
    public float effectLifetime = 2.0f;
    public float fuseTime = 2.0f;
    public float innerRadius = 4.0f;
    public float maxDamage = 10.0f;
    public float falloffWidth = 4.0f;
    public float knockbackBack = 2000.0f;
    public float knockbackUp = 200.0f;
    public bool armPending = true;
    public bool strikeOnContact = true;
    public bool struck;
    public bool fixedSelfDamage;
    public bool setDrag;
    public float drag = 4.0f;
    public int damageKind;

    void Awake()
    {
        cachedTransform = transform;
    }

    public void SetAttacker(Transform by)
    {
        attacker = by;
    }

    void Update()
    {
        if (!armPending) return;
        armPending = false;
        if (setDrag && rigidbody != null) rigidbody.drag = drag;
        StartCoroutine(FuseAfter(fuseTime));
    }

    public IEnumerator FuseAfter(float delay)
    {
        yield return new WaitForSeconds(delay);
        if (!struck) Strike();
    }

    void OnCollisionEnter(Collision collision)
    {
        if (strikeOnContact) Strike();
    }

    public void Strike()
    {
        struck = true;
        Transform self = cachedTransform != null ? cachedTransform : transform;
        if (effectPrefab != null)
        {
            Transform effect = (Transform)Object.Instantiate(effectPrefab, self.position + EffectLift, self.rotation);
            if (clips != null && clips.Length > 0 && effect.audio != null)
                effect.audio.clip = GameUtility.PickClip(clips);
            SetEmission(effect, true);
            effect.gameObject.AddComponent<EmissionTimer>().StartCoroutine(EffectOffAfter(effectLifetime, effect));
        }
        GameObject controller = UnitBase.FindTagged(GameLiterals.ControllerTag);
        AreaDamage area = controller != null ? controller.GetComponent<AreaDamage>() : null;
        if (area != null)
            area.Apply(self, attacker, innerRadius, maxDamage, falloffWidth, knockbackBack, knockbackUp,
                       fixedSelfDamage, damageKind);
        Camera main = Camera.main;
        BattleCamera follow = main != null ? main.GetComponent<BattleCamera>() : null;
        if (follow != null) follow.Shake();
        Transform trail = self.Find(GameLiterals.SmokeTrailChildName);
        if (trail != null && trail.particleEmitter != null) trail.particleEmitter.emit = false;
        SurfaceMarkSpawner marks = main != null ? main.GetComponent<SurfaceMarkSpawner>() : null;
        if (marks != null) marks.SpawnMark(ScorchMarkKind, self.position);
        Object.Destroy(gameObject);
    }

    // The effect's own emitter, or when it has none, each of its direct children's.
    public static void SetEmission(Transform effect, bool on)
    {
        ParticleEmitter emitter = effect.particleEmitter;
        if (emitter != null)
        {
            emitter.emit = on;
            return;
        }
        for (int i = 0; i < effect.childCount; ++i)
        {
            ParticleEmitter child = effect.GetChild(i).particleEmitter;
            if (child != null) child.emit = on;
        }
    }

    public IEnumerator EffectOffAfter(float delay, Transform effect)
    {
        yield return new WaitForSeconds(delay);
        if (effect == null) yield break;
        SetEmission(effect, false);
        Object.Destroy(effect.gameObject);
    }
}
