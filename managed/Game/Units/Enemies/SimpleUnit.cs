// A simple enemy: half a second after start it collects the squad and the followers, then, while
// the level runs and it is not fighting, looks for the first of them it can see once a scan
// interval, engages it when it is in range and alarms the enemies around it. Its difficulty
// scaling is the enemy family's.
using System.Collections;
using KorvaEngine;

public class SimpleUnit : UnitBase
{
    public const float ReadyDelay = 0.5f;
    public const float FirstShotSpread = 2.5f;

    public GameObject[] targets = new GameObject[0];
    public Transform lastTarget;
    public bool canAcquire;
    public float sightRange = 35.0f;
    public float sightAngle = 45.0f;
    public float scanInterval = 0.5f;
    public float scanTimer;
    public bool targetsReady;
    public float engageRange = 50.0f;
    public float alertRadius = 15.0f;

    // Slot 7.
    protected override void Start()
    {
        StartCoroutine(GetReadyAfter(ReadyDelay));
        base.Start();
        ScaleForDifficulty(LevelStats.Difficulty, ref engageRange);
    }

    public IEnumerator GetReadyAfter(float seconds)
    {
        yield return new WaitForSeconds(seconds);
        RebuildTargets();
        targetsReady = true;
    }

    // Slot 5.
    protected override void Tick()
    {
        if (!dead && !dying && LevelStats.MissionRunning)
        {
            if (scanTimer > 0)
            {
                scanTimer -= Time.deltaTime;
            }
            else if (!engaged)
            {
                scanTimer = scanInterval;
                FindTarget();
            }
        }
        base.Tick();
    }

    public void FindTarget()
    {
        if (!targetsReady || targets == null || targets.Length == 0)
        {
            RebuildTargets();
            return;
        }
        GameObject chosen = null;
        foreach (GameObject entry in targets)
        {
            engaged = false;
            if (entry == null || entry.GetComponent<UnitBase>() == null) continue;
            if (health == null || !(health.Current > 0)) continue;
            if (CanSee(entry.transform, sightAngle, sightRange) && canAcquire)
            {
                chosen = entry;
                break;
            }
        }
        if (chosen == null) return;
        lastTarget = chosen.transform;
        if (lastTarget != target) shotTimer = Random.value * FirstShotSpread;
        target = lastTarget;
        if (InEngageRange(Vector3.Distance(target.position, transform.position))) engaged = true;
        shotsLeft = burstSize;
        AlertAllies();
    }

    public bool InEngageRange(float distance)
    {
        return distance < engageRange;
    }

    // The squad first, then the followers, in a random order; also asked for by the deployment
    // once the squad is placed.
    public void RebuildTargets()
    {
        targets = ShuffledFoes();
    }

    public bool GetTargetsReady() { return targetsReady; }

    // The enemies of the three enemy tags within the alert radius join in: a firing enemy not yet
    // fighting takes this unit's target, an exploder charges at it.
    public void AlertAllies()
    {
        Vector3 own = transform.position;
        double limit = SquaredDistanceLimit(alertRadius);
        foreach (string enemyTag in new[] { GameLiterals.EnemySoldierTag, GameLiterals.SecondEnemyTag,
                                            GameLiterals.SimpleUnitTag })
        {
            foreach (GameObject o in FindAllTagged(enemyTag))
            {
                if (o == null) continue;
                if (!WithinLimit(o.transform.position, own, limit)) continue;
                EnemyUnit other = o.GetComponent<EnemyUnit>();
                if (other == null) continue;  // an exploder is an enemy unit: none here either
                if (!other.engaged && other.usesBaseFiring)
                {
                    other.target = lastTarget;
                    if (lastTarget != null && InEngageRange(Vector3.Distance(lastTarget.position, own)))
                        other.engaged = true;
                    other.shotTimer = Random.value;
                    other.alerted = true;
                    continue;
                }
                EnemyExploder exploder = o.GetComponent<EnemyExploder>();
                if (exploder != null)
                {
                    exploder.chargeTarget = lastTarget;
                    exploder.charging = true;
                }
            }
        }
    }

    public void ForgetTarget(GameObject gone)
    {
        targets = System.Array.FindAll(targets, o => o != gone);
    }

    public void AddTarget(GameObject added)
    {
        targets = WithTarget(targets, added);
    }
}
