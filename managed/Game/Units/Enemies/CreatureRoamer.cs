// A suicide creature: it picks a random squad soldier, follows a found path toward it, and as
// soon as any soldier is within its attack distance it stops, faces its target and blows itself
// up with a blast that hurts only the squad. Its arrival sound is louder the nearer the squad is;
// killed instead, it drops one health pickup.
using System.Collections;
using KorvaEngine;
using Pathfinding;

public class CreatureRoamer : CreatureBase
{
    public const int FollowState = 3;
    public const int AttackState = 4;
    public const float EffectCleanupSlack = 1.0f;

    public Transform blastEffectPrefab;
    public GameObject target;
    public Transform[] squadTransforms = new Transform[0];
    public PathRequester pathRequester;
    public Path path;
    public Transform dropPrefab;
    public Transform arrivalSound;
    public int attackBlock;
    public float attackDistance = 6.0f;
    public float blastInnerRadius = 4.0f;
    public float blastMaxDamage = 10.0f;
    public float blastFalloffWidth = 4.0f;
    public float blastKnockbackBack = 2000.0f;
    public float blastKnockbackUp = 200.0f;
    public int blastDamageKind = AreaDamage.SquadOnlyKind;
    public float speed = 300.0f;
    public float waypointReach = 3.0f;
    public int waypointIndex;
    public float turnFactor = 0.3f;
    public float repathInterval = 1.0f;
    public float repathTimer;
    public bool dropped;
    public Vector3 dropOffset = new Vector3(0, 2, 0);
    public float soundVolume = 1.0f;
    public float soundRange = 75.0f;

    protected override void Start()
    {
        RefreshTargets();
        pathRequester = GetComponent<PathRequester>();
        repathTimer = repathInterval;
        base.Start();
        RequestPath();
        roamState = FollowState;
        if (arrivalSound == null) return;
        AudioSource sound = arrivalSound.audio;
        if (sound != null)
        {
            GameObject soldier = UnitBase.FindTagged(GameLiterals.SquadTag);
            sound.volume =
                soldier != null
                    ? Mathf.Max(0, soundVolume * (1 - Vector3.Distance(soldier.transform.position, transform.position) /
                                                          soundRange))
                    : soundVolume * 0.5f;
            if (sound.clip != null) Object.Destroy(arrivalSound.gameObject, sound.clip.length);
        }
    }

    public void RefreshTargets()
    {
        GameObject[] squad = UnitBase.FindAllTagged(GameLiterals.SquadTag);
        if (squad.Length == 0) return;
        int r = Random.Range(0, squad.Length);
        squadTransforms = new Transform[squad.Length];
        for (int i = 0; i < squad.Length; ++i) squadTransforms[i] = squad[i].transform;
        target = squad[r];
    }

    public void RequestPath()
    {
        if (target == null || pathRequester == null) return;
        pathRequester.RequestPath(transform.position, target.transform.position, OnPathComplete, -1);
    }

    public void OnPathComplete(Path found)
    {
        if (found == null || found.failed) return;
        path = found;
        waypointIndex = 0;
    }

    protected override void FrameTick()
    {
        if (target == null) RefreshTargets();
        if (target == null || !roams) return;
        if (repathTimer > 0)
        {
            repathTimer -= Time.deltaTime;
        }
        else
        {
            repathTimer = repathInterval;
            RequestPath();
        }
        if (roamState == FollowState)
        {
            if (animation != null && animation[GameLiterals.RunAnimation] != null)
                animation.CrossFade(GameLiterals.RunAnimation);
            FollowPath();
        }
        else if (roamState == AttackState)
        {
            Attack();
        }
    }

    // The roaming of the base does not apply.
    protected override void Tick() { }

    public void FollowPath()
    {
        if (path == null || path.points == null) return;
        Transform self = transform;
        foreach (Transform soldier in squadTransforms)
        {
            if (soldier == null) continue;
            if (Vector3.Distance(soldier.position, self.position) <= attackDistance)
            {
                roamState = AttackState;
                return;
            }
        }
        Vector3[] points = path.points;
        if (waypointIndex >= points.Length)
        {
            waypointIndex = 0;
            RequestPath();
            if (points.Length == 0) return;
        }
        Vector3 w = points[waypointIndex];
        // By the frame time, so the creature keeps its pace whatever the frame rate (7.5 units a
        // second with the defaults, as at 50 steps a second).
        Vector3 step = (w - self.position).normalized * (speed * Time.deltaTime);
        if (waypointIndex + 1 < points.Length)
        {
            Vector3 next = points[waypointIndex + 1];
            next.y = self.position.y;
            float a = GameUtility.SignedAngle(self.forward, (next - self.position).normalized, Vector3.up);
            self.Rotate(Vector3.up, a * turnFactor, TransformSpace.World);
        }
        self.Translate(step * UnitBase.SpeedScale, TransformSpace.World);
        if (Vector3.Distance(self.position, w) < waypointReach) waypointIndex += 1;
    }

    public void Attack()
    {
        if (attackBlock != 0) return;
        roams = false;
        if (target != null) transform.LookAt(target.transform);
        StartCoroutine(SelfDestructAfter(0));
    }

    public IEnumerator SelfDestructAfter(float delay)
    {
        yield return new WaitForSeconds(delay);
        Transform self = transform;
        if (blastEffectPrefab != null)
        {
            Transform effect =
                (Transform)Object.Instantiate(blastEffectPrefab, self.position, blastEffectPrefab.rotation);
            ParticleSystem system = effect.GetComponent<ParticleSystem>();
            if (effect.GetComponent<ParticleAutoDestroy>() == null && system != null)
                // On the effect, which outlives the creature that goes below.
                effect.gameObject.AddComponent<EmissionTimer>().StartCoroutine(
                    DestroyEffectAfter(system.duration + system.startLifetime + EffectCleanupSlack, effect));
            if (effect.audio != null) effect.audio.Play();
        }
        GameObject controller = UnitBase.FindTagged(GameLiterals.ControllerTag);
        AreaDamage area = controller != null ? controller.GetComponent<AreaDamage>() : null;
        if (area != null)
            area.Apply(self, self, blastInnerRadius, blastMaxDamage, blastFalloffWidth, blastKnockbackBack,
                       blastKnockbackUp, false, blastDamageKind);
        Object.Destroy(gameObject);
    }

    public static IEnumerator DestroyEffectAfter(float delay, Transform effect)
    {
        yield return new WaitForSeconds(delay);
        if (effect != null) Object.Destroy(effect.gameObject);
    }

    public override void TakeDamage(float damage, object source, bool showHit, object extra)
    {
        base.TakeDamage(damage, source, showHit, extra);
        if (!dead || dropPrefab == null || dropped) return;
        dropped = true;
        Transform self = transform;
        dropPrefab = (Transform)Object.Instantiate(dropPrefab, self.position + dropOffset, self.rotation);
        HealthPickup pickup = dropPrefab.GetComponent<HealthPickup>();
        if (pickup != null) pickup.Activate(false);
    }
}
