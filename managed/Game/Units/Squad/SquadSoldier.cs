// The player's soldier in a level: walks to ordered points through the path search, stops with
// the squad once one of them has arrived, leaves footstep marks, flashes the screen when hit,
// throws and launches the special weapons from above the squad's centre and celebrates the end
// of a mission. Its class number (special soldiers) comes from its object's name.
using System.Collections;
using KorvaEngine;

public class SquadSoldier : UnitBase
{
    public const float ThrowHeight = 6.0f;
    public const float LaunchHeight = 9.0f;
    public const int CelebrationSwitches = 10;
    public const MarkKind FootstepMarkKind = MarkKind.Footstep;

    public DamageFlashOverlay damageFlash;
    public HealOverTime healOverTime;
    public bool checkArrival;
    public float arrivalCheckInterval = 1.5f;
    public float arrivalCheckTimer;
    public float arrivalRadius = 12.0f;
    public bool celebrating;
    public int celebrationCount;
    public float footstepTimer;
    public int soldierClass;

    public int SoldierClass
    {
        get { return soldierClass; }
    }

    protected override void OnDestroy()
    {
        base.OnDestroy();
    }

    protected override void Start()
    {
        arrivalCheckTimer = arrivalCheckInterval;
        base.Start();
        // A path beyond what blocks the grid (a closed gate, a wall) ends where the grid's line
        // from its last node meets it: the search stops at the nearest reachable node, and the
        // last step must not walk on through. Where that line is free the path ends at the point
        // asked for, as without the test.
        if (pathRequester != null) pathRequester.defaultModifier.TestGraphLines = true;
        GameObject controller = GameObject.FindWithTag(GameLiterals.ControllerTag);
        if (controller != null) damageFlash = controller.GetComponent<DamageFlashOverlay>();
        Transform heal = transform.Find(GameLiterals.HealEffectChildName);
        if (heal != null) healOverTime = heal.GetComponent<HealOverTime>();
        if (special)
        {
            string objectName = name;
            if (objectName.Contains(GameLiterals.FirstSpecialSoldierFragment)) soldierClass = 3;
            else if (objectName.Contains(GameLiterals.SecondSpecialSoldierFragment)) soldierClass = 4;
            else if (objectName.Contains(GameLiterals.ThirdSpecialSoldierFragment)) soldierClass = 1;
        }
    }

    protected override void Awake()
    {
        base.Awake();
    }

    public override void SetNormalPace()
    {
        base.SetNormalPace();
    }

    public override void SetSlowPace()
    {
        base.SetSlowPace();
    }

    public void MoveTo(Vector3 point)
    {
        if (pathRequester == null) return;
        RequestPathTo(point);
        moving = true;
        checkArrival = false;
        destination = point;
    }

    // A new path to the same destination, from the soldier's position moved by the offset.
    public void ResumeMoveFrom(Vector3 offset)
    {
        pathFailed = false;
        if (pathRequester != null)
            pathRequester.RequestPath(transform.position + offset, destination, OnPathComplete, -1);
        moving = true;
        checkArrival = false;
    }

    public void SetAttackTarget(Transform attackTarget)
    {
        engaged = true;
        target = attackTarget;
    }

    // The group stop: the others stop once near their own destinations.
    public void OnDestinationReached()
    {
        foreach (GameObject member in GetSquad())
        {
            if (member == gameObject) continue;
            SquadSoldier other = member.GetComponent<SquadSoldier>();
            if (other != null) other.checkArrival = true;
        }
        moving = false;
    }

    protected override void Tick()
    {
        if (celebrating)
        {
            SetNormalPace();
            foreach (GameObject surface in GameObject.FindGameObjectsWithTag(GameLiterals.SlowSurfaceTag))
            {
                AudioSource source = surface.audio;
                if (source != null && source.isPlaying) source.Stop();
            }
            return;
        }
        float dt = Time.deltaTime;
        if (!dead)
        {
            Animation clips = animation;
            if (moving)
            {
                if (clips != null) clips.CrossFade(GameLiterals.RunAnimation);
                footstepTimer -= dt;
                if (footstepTimer < 0)
                {
                    Camera main = Camera.main;
                    SurfaceMarkSpawner marks = main != null ? main.GetComponent<SurfaceMarkSpawner>() : null;
                    if (marks != null)
                    {
                        marks.SpawnMark(FootstepMarkKind, transform.position);
                        footstepTimer = marks.markInterval;
                    }
                }
            }
            else if (!engaged && clips != null)
            {
                clips.CrossFade(idleClip);
            }
        }
        if (checkArrival) TestArrival(dt);
        base.Tick();
    }

    // The timer counts the step's own time, so the stop comes after the same seconds at any rate.
    void TestArrival(float dt)
    {
        if (arrivalCheckTimer > 0)
        {
            arrivalCheckTimer -= dt;
            return;
        }
        if (Vector3.Distance(transform.position, destination) < arrivalRadius)
        {
            arrivalCheckTimer = arrivalCheckInterval;
            moving = false;
            checkArrival = false;
        }
    }

    public override void TakeDamage(float damage, Transform attacker, bool showHit, Vector3 source, float pushBack,
                                    float pushUp, bool faceAttacker, int kind)
    {
        base.TakeDamage(damage, attacker, showHit, source, pushBack, pushUp, faceAttacker, kind);
        if (damageFlash != null) damageFlash.Flash();
    }

    public override void ThrowExplosive(Vector3 from, Transform owner, Vector3 to, int unused)
    {
        if (GetSquad().Length == 0) return;
        base.ThrowExplosive(SquadCentre() + new Vector3(0, ThrowHeight, 0), owner, to, unused);
    }

    public override void LaunchProjectile(Transform origin, Transform owner, Vector3 targetPoint, int unused)
    {
        if (GetSquad().Length == 0) return;
        Transform launch = GameObject.Find(GameLiterals.LaunchPointName).transform;
        launch.position = SquadCentre() + new Vector3(0, LaunchHeight, 0);
        launch.LookAt(targetPoint);
        base.LaunchProjectile(launch, owner, targetPoint, unused);
    }

    string CheerAnimation()
    {
        Animation clips = animation;
        if (clips != null && clips[GameLiterals.SecondCheerAnimation] != null && Random.value > 0.5f)
            return GameLiterals.SecondCheerAnimation;
        return GameLiterals.FirstCheerAnimation;
    }

    public void Celebrate()
    {
        string cheer = CheerAnimation();
        celebrating = true;
        Animation clips = animation;
        if (clips != null) clips.CrossFade(cheer);
        Camera main = Camera.main;
        if (main != null)
        {
            Vector3 look = main.transform.position;
            look.y = transform.position.y;
            transform.LookAt(look);
        }
        StartCoroutine(CelebrationStep(Random.value + 1.0f));
    }

    IEnumerator CelebrationStep(float delay)
    {
        yield return new WaitForSeconds(delay);
        Animation clips = animation;
        string next = celebrationCount % 2 == 0 ? idleClip : CheerAnimation();
        if (clips != null) clips.CrossFade(next);
        celebrationCount += 1;
        if (celebrationCount < CelebrationSwitches) StartCoroutine(CelebrationStep(Random.value + 1.0f));
    }

    public static GameObject[] GetSquad()
    {
        return GameObject.FindGameObjectsWithTag(GameLiterals.SquadTag);
    }

    // The average position of the squad, summed in the engine's order; zero without a squad.
    public static Vector3 SquadCentre()
    {
        GameObject[] squad = GetSquad();
        if (squad.Length == 0) return Vector3.zero;
        Vector3 sum = Vector3.zero;
        foreach (GameObject member in squad)
            sum += member.transform.position;
        return sum / squad.Length;
    }
}
