// A stationary enemy turret: it collects the squad and the second kind of scripted units as its
// targets half a second after start, picks the first of them in range, turns toward it with a
// tween and fires (the two kinds below). Its own audio source is its turning sound, its parent's
// the alarm that plays while targets are near but out of range, its muzzle's the shots.
using System.Collections;
using KorvaEngine;

public class TurretBase : MonoBehaviour
{
    public const float CollectDelay = 0.5f;
    public const float AlarmReach = 1.1f;  // share of the alarm source's maximum distance

    public Transform cachedTransform;
    public GameObject[] targets = new GameObject[0];
    public AudioClip[] fireClips = new AudioClip[0];
    public Transform projectilePrefab;
    public Transform currentTarget;
    public Transform muzzle;
    public bool hasTarget;
    public float turnTime = 6.0f;
    public float range = 40.0f;
    public float targetDistance;
    public float searchInterval = 0.5f;
    public float searchTimer;
    public bool ready;
    public float alarmDuration = 3.0f;
    public float alarmTimer;
    public float reloadTime = 5.0f;
    public float reloadTimer;
    public float aimTolerance = 15.0f;
    public float projectileLifetime = 2.0f;
    public bool turning;

    // When the previous search ran: the alarm counts the time between two searches, once per
    // search, however many targets each examines.
    float lastSearchTime = -1;

    void Awake()
    {
        cachedTransform = transform;
    }

    protected virtual void Start()
    {
        AudioSource turn = audio;
        if (turn != null)
        {
            turn.playOnAwake = false;
            turn.loop = true;
            turn.Pause();
        }
        muzzle = transform.Find(GameLiterals.MuzzleName);
        StartCoroutine(CollectTargetsAfter(CollectDelay));
        searchTimer = Random.value;
        reloadTimer = Random.value;
    }

    public IEnumerator CollectTargetsAfter(float delay)
    {
        yield return new WaitForSeconds(delay);
        RefreshTargets();
        ready = true;
    }

    public void RefreshTargets()
    {
        GameObject[] squad = UnitBase.FindAllTagged(GameLiterals.SquadTag);
        GameObject[] scripted = UnitBase.FindAllTagged(GameLiterals.SecondScriptedUnitTag);
        GameObject[] all = new GameObject[squad.Length + scripted.Length];
        squad.CopyTo(all, 0);
        scripted.CopyTo(all, squad.Length);
        targets = all.Length > 0
                      ? GameUtility.ShuffleByKeys(all, Mathf.Max(GameUtility.kMaxShuffleLength, 2 * all.Length))
                      : all;
    }

    static UnitBase LivingUnit(Transform t)
    {
        UnitBase unit = t != null ? t.GetComponent<UnitBase>() : null;
        return unit != null && !unit.dead ? unit : null;
    }

    public void SelectTarget()
    {
        hasTarget = false;
        float now = Time.time;
        float sinceLastSearch = lastSearchTime < 0 ? 0 : now - lastSearchTime;
        lastSearchTime = now;
        if (!ready || targets == null || targets.Length == 0) return;
        bool alarmCounted = false;
        foreach (GameObject entry in targets)
        {
            if (entry == null || LivingUnit(entry.transform) == null) continue;
            targetDistance = Vector3.Distance(cachedTransform.position, entry.transform.position);
            if (targetDistance < range)
            {
                currentTarget = entry.transform;
                hasTarget = true;
                return;
            }
            Transform parent = cachedTransform.parent;
            AudioSource alarm = parent != null ? parent.audio : null;
            if (alarm == null) continue;
            if (!alarm.isPlaying)
            {
                if (targetDistance < AlarmReach * alarm.maxDistance)
                {
                    alarmTimer = alarmDuration;
                    alarm.Play();
                }
            }
            else if (alarmTimer <= 0)
            {
                alarmTimer = alarmDuration;
                alarm.Stop();
            }
            else if (!alarmCounted)
            {
                alarmTimer -= sinceLastSearch;
                alarmCounted = true;
            }
        }
    }

    // The look rotation toward the target at the turret's own height: a turn about the vertical.
    Quaternion LookAtTarget()
    {
        Vector3 at = currentTarget.position;
        at.y = cachedTransform.position.y;
        Vector3 toward = at - cachedTransform.position;
        return toward.sqrMagnitude > 0 ? Quaternion.LookRotation(toward) : cachedTransform.rotation;
    }

    public float AngleToTarget()
    {
        return Quaternion.Angle(cachedTransform.rotation, LookAtTarget());
    }

    public void TrackTarget()
    {
        AudioSource turn = audio;
        if (currentTarget == null)
        {
            hasTarget = false;
            searchTimer = 0;
            if (turn != null) turn.Pause();
            return;
        }
        if (LivingUnit(currentTarget) == null) return;
        if (AngleToTarget() >= aimTolerance)
        {
            turning = true;
            Tween.RotationTo(gameObject, LookAtTarget().eulerAngles, turnTime);
            if (turn != null && !turn.isPlaying) turn.Play();
        }
        else
        {
            turning = false;
            if (turn != null && turn.isPlaying) turn.Pause();
        }
    }

    public void AddTarget(GameObject added)
    {
        GameObject[] grown = new GameObject[targets.Length + 1];
        targets.CopyTo(grown, 0);
        grown[targets.Length] = added;
        targets = grown;
    }

    public void RemoveTarget(GameObject gone)
    {
        int index;
        while ((index = System.Array.IndexOf(targets, gone)) >= 0) targets = GameUtility.RemoveAt(targets, index);
    }

    public bool IsReady()
    {
        return ready;
    }

    // Stops the turret for good: it drops its target and takes no new one.
    public void Deactivate()
    {
        StopAllCoroutines();
        ready = false;
        hasTarget = false;
        currentTarget = null;
    }

    // The searching countdown of both kinds.
    protected void CountDownSearch()
    {
        searchTimer -= Time.deltaTime;
        if (searchTimer > 0) return;
        searchTimer = searchInterval;
        SelectTarget();
    }

    protected bool TargetAlive()
    {
        return LivingUnit(currentTarget) != null;
    }

    protected void PlayFireClip()
    {
        AudioSource shots = muzzle != null ? muzzle.audio : null;
        if (shots == null || fireClips == null || fireClips.Length == 0) return;
        shots.clip = GameUtility.PickClip(fireClips);
        shots.Play();
    }

    protected static bool Halted()
    {
        return !LevelStats.MissionRunning || PauseController.paused;
    }
}
