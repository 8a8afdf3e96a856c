// The base of every enemy type: the candidate targets (the squad and the followers), the choice by
// close range and line of sight, the reaction to an attack and the alarm of nearby enemies, the
// patrol step, the difficulty scaling at start-up, and the death path that counts the kill once
// and may drop loot. A plain enemy has no decision step of its own: it idles and fights only the
// target something else gives it.
using System.Collections;
using KorvaEngine;

public class EnemyUnit : UnitBase
{
    public const float TargetingDelay = 0.5f;

    public GameObject[] targets = new GameObject[0];
    public Transform chosenTarget;
    public bool aiActive;
    public bool reactive;
    public bool alerted;
    public bool targetForced;
    public float closeRange = 10.0f;
    // The squad controller's attack order alarms enemies within this range (its "alert radius").
    public float spareRange = 35.0f;
    public float sightRange = 35.0f;
    public float sightAngle = 45.0f;
    public float retargetInterval = 0.5f;
    public float retargetTimer;
    public bool targetsReady;
    public bool ignoresDistanceSwitch;
    public float engageRange = 50.0f;
    public float alertRadius = 15.0f;
    public float bonusValue;
    public int bonusKind;
    public bool dropsLoot;
    public bool lootDropped;
    public int lootKind;
    public Vector3 lootOffset = new Vector3(0, 2, 0);
    public bool deathCounted;

    // Written by the squad controller's attack order: the soldier whose order alarmed this enemy.
    public bool alertPending;
    public Transform alerter;

    // Slot 7.
    protected override void Start()
    {
        StartCoroutine(ActivateTargetingAfter(TargetingDelay));
        bonusValue = GameSettings.GetExperienceValue(bonusKind);
        retargetTimer = Random.value;
        fireDelay = 0;
        base.Start();
        ScaleForDifficulty(LevelStats.Difficulty, ref engageRange);
    }

    public IEnumerator ActivateTargetingAfter(float seconds)
    {
        yield return new WaitForSeconds(seconds);
        RebuildTargets();
        targetsReady = true;
    }

    // Slot 5.
    protected override void Tick()
    {
        if (!dead && !moving)
        {
            Animation clips = animation;
            if (clips != null && clips[idleClip] != null) clips.CrossFade(idleClip);
        }
        base.Tick();
    }

    // The squad and the followers as targets again, in a new random order.
    public void RebuildTargets()
    {
        targets = ShuffledFoes();
    }

    public Transform FindTarget()
    {
        if (targetForced)
        {
            // A unit that does not react drops a handed-over target instead of waiting on it for
            // good, which would leave it never choosing again.
            targetForced = false;
            if (reactive) return chosenTarget;
        }
        if (!targetsReady || targets == null || targets.Length == 0)
        {
            RebuildTargets();
            return null;
        }
        Vector3 own = transform.position;
        for (int i = 0; i < targets.Length; ++i)
        {
            engaged = false;
            GameObject entry = targets[i];
            if (entry == null) continue;
            UnitBase unit = entry.GetComponent<UnitBase>();
            if (unit == null || unit.dead) continue;
            if (health == null || !(health.Current > 0)) continue;
            Transform seen = entry.transform;
            if (!(Vector3.Distance(seen.position, own) < closeRange) && !CanSee(seen, sightAngle, sightRange)) continue;
            ScriptedUnit follower = entry.GetComponent<ScriptedUnit>();
            if (follower != null && !follower.activated) continue;
            if (reactive) chosenTarget = seen;
            return seen;
        }
        return null;
    }

    public void AddTarget(GameObject added)
    {
        targets = WithTarget(targets, added);
    }

    // Every copy goes: the index is tested again after a removal, so a duplicate right behind
    // a removed entry is not skipped.
    public void RemoveTarget(GameObject gone)
    {
        if (targets == null) return;
        int i = 0;
        while (i < targets.Length)
        {
            if (targets[i] == gone) targets = GameUtility.RemoveAt(targets, i);
            else ++i;
        }
    }

    public void ForceTarget(Transform handedOver)
    {
        targetForced = true;
        chosenTarget = handedOver;
    }

    // Slot 12: the patrol step.
    public override void MoveToCurrentWaypoint()
    {
        if (waypoints == null || waypoints.Length <= waypointIndex || waypointIndex < 0) return;
        MarkWaypointVisited();
        destination = waypoints[waypointIndex].position;
        if (pathRequester != null) pathRequester.RequestPath(transform.position, destination, OnPathComplete, -1);
        moving = true;
    }

    // Slot 13.
    public override void TakeDamage(float damage, Transform attacker, bool showHit, Vector3 source, float pushBack,
                                    float pushUp, bool faceAttacker, int kind)
    {
        if (!dead && !dying && attacker != null && reactive && attacker.GetComponent<SquadSoldier>() != null)
        {
            chosenTarget = attacker;
            if (!usesBaseFiring)
            {
                EnemyExploder exploder = transform.GetComponent<EnemyExploder>();
                if (exploder != null)
                {
                    exploder.chargeTarget = chosenTarget;
                    exploder.charging = true;
                }
            }
            else
            {
                target = chosenTarget;
                if (InEngageRange(Vector3.Distance(attacker.position, transform.position))) engaged = true;
                alerted = true;
            }
            AlertAllies();
        }
        base.TakeDamage(damage, attacker, showHit, source, pushBack, pushUp, faceAttacker, kind);
        if (!dead) return;
        DropLoot();
        if (deathCounted) return;
        deathCounted = true;
        if (kind == 1) GameCenterController.CountKillKind1();
        else if (kind == 0) GameCenterController.CountKillKind0();
        else if (kind == 3) GameCenterController.CountKillKind3();
        SquadSoldier soldier = attacker != null ? attacker.GetComponent<SquadSoldier>() : null;
        if (soldier != null && soldier.special)
        {
            if (soldier.soldierClass == 1) GameCenterController.CountKillByKind1Attacker();
            else if (soldier.soldierClass == 4) GameCenterController.CountKillByKind4Attacker();
        }
        GameCenterController.CountEnemyKill();
    }

    // Enemies of the three enemy tags within the alert radius join in: a firing enemy that is
    // not yet busy takes this unit's chosen target, an exploder charges at it.
    public void AlertAllies()
    {
        GameObject[] first = FindAllTagged(GameLiterals.EnemySoldierTag);
        GameObject[] second = FindAllTagged(GameLiterals.SecondEnemyTag);
        GameObject[] third = FindAllTagged(GameLiterals.SimpleUnitTag);
        GameObject[] all = new GameObject[first.Length + second.Length + third.Length];
        first.CopyTo(all, 0);
        second.CopyTo(all, first.Length);
        third.CopyTo(all, first.Length + second.Length);
        Vector3 own = transform.position;
        double limit = SquaredDistanceLimit(alertRadius);
        foreach (GameObject o in all)
        {
            if (!WithinLimit(o.transform.position, own, limit)) continue;
            EnemyUnit other = o.GetComponent<EnemyUnit>();
            if (other == null) continue;  // an exploder is an enemy unit: none here either
            if (!other.engaged && other.usesBaseFiring && !other.alerted)
            {
                other.target = chosenTarget;
                if (chosenTarget != null && InEngageRange(Vector3.Distance(chosenTarget.position, own)))
                    other.engaged = true;
                other.shotTimer = Random.value;
                other.alerted = true;
                continue;
            }
            EnemyExploder exploder = o.GetComponent<EnemyExploder>();
            if (exploder != null)
            {
                exploder.chargeTarget = chosenTarget;
                exploder.charging = true;
            }
        }
    }

    public bool InEngageRange(float distance)
    {
        return distance < engageRange;
    }

    public void TickRetargetTimer()
    {
        retargetTimer -= Time.deltaTime;
    }

    // Once per unit, whatever came out of the bag.
    public void DropLoot()
    {
        if (lootDropped || !dropsLoot) return;
        lootDropped = true;
        lootKind = LootTable.NextKind();
        LootMarker.Place(lootKind, transform.position + lootOffset, transform.rotation);
    }

    public bool IsAlerted() { return alerted; }
    public bool GetAlerted() { return alerted; }
    public void SetAlerted(bool value) { alerted = value; }
    public void SetDropsLoot(bool value) { dropsLoot = value; }
    public void SetRetargetTimer(float value) { retargetTimer = value; }
    public bool TargetsReady() { return targetsReady; }
    public int GetBonusValue() { return (int)bonusValue; }
}
