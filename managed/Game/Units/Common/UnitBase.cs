// The base of every combat unit: the squad's soldiers, the enemies and the scripted units. It owns
// the unit's state (alive, dying, dead, moving, engaged), the parts of its model it finds at
// start (gun, muzzle flash, ground flash, voice, health bar, the spawned ground shadow and trail),
// its patrol and path, and the tuning of firing, walking, dying and the ground effects. Walking
// and the ground effects are in UnitBase.Movement.cs, firing and damage in UnitBase.Combat.cs;
// every death is finished by DeathHandler.OnDeath.
using System.Collections;
using System.Runtime.CompilerServices;
using KorvaEngine;
using Pathfinding;

public partial class UnitBase : HitFlashBehaviour
{
    // One step of FollowPath moves speed x fixed time x this.
    public const float SpeedScale = 0.025f;
    public const float IdleSpeedMin = 0.4f;
    public const float IdleSpeedMax = 1.0f;

    public string[] idleClipNames = new string[0];
    public SquadController squadController;
    public Transform bulletPrefab;
    public Hashtable shotArgs;
    public Transform gun;
    public Transform muzzleFlash;
    public Transform groundFlash;
    public RaycastHit groundFlashHit;
    public FloatShuffleBag spreadBag;
    public Transform target;
    public AudioClip[] shotSounds = new AudioClip[0];
    public AudioClip[] deathSounds = new AudioClip[0];
    public Transform hitEffectPrefab;
    public AudioClip[] heavyHitSounds = new AudioClip[0];
    public AudioClip[] hitSounds = new AudioClip[0];
    public UnitHealth health;
    public GameObject hitSoundPlayer;
    public Transform[] waypoints = new Transform[0];
    public PathRequester pathRequester;
    public Path path;
    public Transform voice;
    public AudioClip[] screamSounds = new AudioClip[0];
    public Transform secondaryChild;
    public Transform groundShadow;
    public RaycastHit shadowHit;
    public HealthBar healthBar;
    public MissionController missionController;
    public string idleClip = GameLiterals.IdleAnimation;
    public Transform trailEmitter;
    public bool moving;
    public bool engaged;
    public bool dead;
    public bool dying;
    public bool usesBaseFiring = true;
    public int burstSize = 9999;
    public int shotsLeft;
    public Vector3 destination;
    public float bulletSpeed = 70.0f;
    public float bulletLifetime = 1.5f;
    public float shotInterval = 3.0f;
    public float shotTimer;
    public float burstPause;
    public float fireDelay;
    public float spread = 7.0f;
    public float fireClipSpeed = 1.0f;
    public float muzzleFlashTime = 0.2f;
    public float groundFlashTime = 0.1f;
    public float spareTuning = 2.0f;
    public float corpseDelay = 3.0f;
    public int reward;
    public int rewardKind;
    public bool loopWaypoints;
    public int waypointIndex;
    public float walkDelay;
    public float speed;
    public float normalSpeed = 600.0f;
    public float slowSpeed = 300.0f;
    public float waypointReach = 3.0f;
    public int pathCornerIndex;
    public float turnRate = 0.3f;
    public float walkClipSpeedFactor = 1.0f;
    public bool special;
    public float dyingChance = 0.1f;
    public bool specialShot;
    public float shadowScale = 1.0f;
    public Vector3 shadowOffset = new Vector3(0, 0.3f, 0);
    public Vector3 shadowBaseScale;
    public float shadowMaxHeight = 53.0f;
    public float shadowGrowth = 5.0f;
    public bool shadowPlaced;
    public bool slowPace;
    public Vector3 trailOffset = new Vector3(0, 0.2f, 0);
    public float trailMaxHeight = 2.0f;
    public bool noKillReward;

    // Set when the answer to the latest move request failed: the walk it asked for never starts.
    public bool pathFailed;

    protected override void OnDestroy()
    {
        if (groundShadow != null)
        {
            if (groundShadow.renderer != null) Object.Destroy(groundShadow.renderer.material);
            Object.Destroy(groundShadow.gameObject);
        }
        if (healthBar != null) Object.Destroy(healthBar.gameObject);
        base.OnDestroy();
    }

    protected override void Awake()
    {
        base.Awake();
        PickIdleClip();
    }

    protected override void Start()
    {
        Transform self = cachedTransform != null ? cachedTransform : transform;
        shotsLeft = burstSize;
        shotArgs = new Hashtable();
        shotArgs[GameLiterals.ShotSpeedKey] = bulletSpeed;
        gun = self.Find(GameLiterals.GunChildName);
        if (gun != null) muzzleFlash = gun.Find(GameLiterals.MuzzleFlashName);
        groundFlash = self.Find(GameLiterals.GroundFlashChildName);
        spreadBag = new FloatShuffleBag();
        if (spread != 0) FillSpreadBag(spreadBag, spread);
        health = GetComponent<UnitHealth>();
        FindSquadController();
        pathRequester = GetComponent<PathRequester>();
        speed = normalSpeed;
        reward = GameSettings.GetReward(rewardKind);
        if (waypoints != null)
        {
            foreach (Transform point in waypoints)
            {
                if (point == null) continue;
                WaypointMarker marker = point.GetComponent<WaypointMarker>();
                if (marker != null) marker.owner = self;
            }
        }
        voice = self.Find(GameLiterals.VoiceChildName);
        secondaryChild = self.Find(GameLiterals.SecondaryChildName);
        if (groundShadow != null)
        {
            Transform shadow = (Transform)Object.Instantiate(groundShadow, self.position + shadowOffset, self.rotation);
            Vector3 s = shadow.localScale;
            shadow.localScale = new Vector3(s.x * shadowScale, s.y, s.x * shadowScale);
            shadowBaseScale = shadow.localScale;
            groundShadow = shadow;
        }
        SetUpClips(self);
        if (FindTagged(GameLiterals.FlowControllerTag) != null)
        {
            AnimationState idle = animation != null ? animation[idleClip] : null;
            if (idle != null) idle.speed = Random.Range(IdleSpeedMin, IdleSpeedMax);
        }
        Transform bar = self.Find(GameLiterals.HealthBarChildName);
        if (bar != null) healthBar = bar.GetComponent<HealthBar>();
        if (trailEmitter != null)
        {
            Transform trail = (Transform)Object.Instantiate(trailEmitter, Vector3.zero, trailEmitter.rotation);
            trail.parent = self;
            trail.localPosition = Vector3.zero;
            trailEmitter = trail.childCount > 0 ? trail.GetChild(0) : null;
        }
        base.Start();
        hitSoundPlayer = FindTagged(GameLiterals.HitSoundTag);
    }

    // The object with the tag, or null; also null in a level that does not declare the tag (the
    // engine refuses the lookup then), so a unit placed in a bare scene still starts.
    public static GameObject FindTagged(string tag)
    {
        try
        {
            return GameObject.FindWithTag(tag);
        }
        catch (KorvaException)
        {
            return null;
        }
    }

    // The alarms test every tagged object's distance against one radius, and a square root costs
    // this runtime more than the rest of the test. Distance(a, b) < radius holds exactly when the
    // squared distance, summed as Distance sums it, is below this limit: the distance is the
    // square root rounded to the nearest float, which is below the radius exactly when the root is
    // below the midpoint between the radius and the float before it. That midpoint has 25
    // significant bits, so its square is exact in a double, and a float never equals it.
    [System.Runtime.InteropServices.StructLayout(System.Runtime.InteropServices.LayoutKind.Explicit)]
    struct FloatBits
    {
        [System.Runtime.InteropServices.FieldOffset(0)] public float value;
        [System.Runtime.InteropServices.FieldOffset(0)] public int bits;
    }

    public static double SquaredDistanceLimit(float radius)
    {
        if (float.IsNaN(radius)) return double.NaN;
        if (radius <= 0f) return -1.0;
        if (float.IsPositiveInfinity(radius)) return double.PositiveInfinity;
        FloatBits below = new FloatBits();
        below.value = radius;
        below.bits -= 1;
        double midpoint = ((double)below.value + radius) * 0.5;
        return midpoint * midpoint;
    }

    // Whether Vector3.Distance(a, b) < radius, for the limit of that radius. The alarms ask it for
    // every tagged object: this runtime inlines it only when asked to.
    [MethodImpl(MethodImplOptions.AggressiveInlining)]
    public static bool WithinLimit(Vector3 a, Vector3 b, double limit)
    {
        float dx = a.x - b.x;
        float dy = a.y - b.y;
        float dz = a.z - b.z;
        float squared = dx * dx + dy * dy + dz * dz;
        return squared < limit;
    }

    // Every object with the tag; none in a level that does not declare it.
    public static GameObject[] FindAllTagged(string tag)
    {
        try
        {
            return GameObject.FindGameObjectsWithTag(tag) ?? new GameObject[0];
        }
        catch (KorvaException)
        {
            return new GameObject[0];
        }
    }

    // The clip table: fire and aim move the upper body over the walk, the death and action clips
    // play over everything, the dead pose over those.
    void SetUpClips(Transform self)
    {
        Animation clips = animation;
        if (clips == null) return;
        clips.wrapMode = WrapMode.Loop;
        Transform upperBody = FindDescendant(self, GameLiterals.UpperBodyBoneName);
        AnimationState state = clips[GameLiterals.FireClip];
        if (state != null)
        {
            state.wrapMode = WrapMode.Once;
            state.layer = 1;
            if (upperBody != null) state.AddMixingTransform(upperBody);
            state.blendMode = AnimationBlendMode.Blend;
            state.weight = 1.0f;
            state.speed = fireClipSpeed;
        }
        state = clips[GameLiterals.AimClip];
        if (state != null)
        {
            if (upperBody != null) state.AddMixingTransform(upperBody);
            state.blendMode = AnimationBlendMode.Blend;
            state.weight = 0.5f;
        }
        foreach (string walk in new[] { GameLiterals.FirstWalkClip, GameLiterals.SecondWalkClip })
        {
            state = clips[walk];
            if (state == null) continue;
            state.weight = 0.5f;
            state.speed = state.speed * walkClipSpeedFactor;
        }
        SetLayer(clips, GameLiterals.DeathClip, 100, WrapMode.ClampForever);
        SetLayer(clips, GameLiterals.FirstActionClip, 100, WrapMode.Once);
        SetLayer(clips, GameLiterals.SecondActionClip, 100, WrapMode.Once);
        SetLayer(clips, GameLiterals.ThirdActionClip, 100, WrapMode.Once);
        SetLayer(clips, GameLiterals.FourthActionClip, 100, WrapMode.Once);
        SetLayer(clips, GameLiterals.ActionLoopClip, 100, WrapMode.Loop);
        SetLayer(clips, GameLiterals.FifthActionClip, 100, WrapMode.Once);
        SetLayer(clips, GameLiterals.DeadPoseClip, 101, WrapMode.ClampForever);
    }

    static void SetLayer(Animation clips, string name, int layer, WrapMode wrap)
    {
        AnimationState state = clips[name];
        if (state == null) return;
        state.layer = layer;
        state.wrapMode = wrap;
    }

    // The bone may sit anywhere in the model, not only right under the unit.
    static Transform FindDescendant(Transform root, string name)
    {
        Transform direct = root.Find(name);
        if (direct != null) return direct;
        for (int i = 0; i < root.childCount; ++i)
        {
            Transform found = FindDescendant(root.GetChild(i), name);
            if (found != null) return found;
        }
        return null;
    }

    public void PickIdleClip()
    {
        if (idleClipNames != null && idleClipNames.Length > 0)
            idleClip = idleClipNames[GameUtility.RandomIndex(idleClipNames.Length)];
        else
            idleClip = GameLiterals.IdleAnimation;
    }

    public void FindSquadController()
    {
        GameObject controller = FindTagged(GameLiterals.ControllerTag);
        if (controller != null) squadController = controller.GetComponent<SquadController>();
    }

    // The fixed step: the path first, then the combat timers.
    protected override void Tick()
    {
        if (dead) return;
        if (moving) FollowPath();
        if (!usesBaseFiring || !engaged) return;
        // A NaN timer counts as running, as any comparison with it fails.
        if (!(fireDelay <= 0))
        {
            fireDelay -= Time.deltaTime;
            return;
        }
        if (target != null) LookAtLevel(target.position);
        if (!(shotTimer <= 0))
        {
            Animation clips = animation;
            if (clips != null)
            {
                if (moving && clips[GameLiterals.WalkingAimClip] != null) clips.CrossFade(GameLiterals.WalkingAimClip);
                else clips.CrossFade(GameLiterals.AimClip);
            }
            shotTimer -= Time.deltaTime;
            return;
        }
        shotTimer = shotInterval;
        FireStep();
    }

    // Turns about the vertical only: the point is taken at the unit's own height.
    void LookAtLevel(Vector3 point)
    {
        Transform self = cachedTransform != null ? cachedTransform : transform;
        point.y = self.position.y;
        self.LookAt(point);
    }

    public void ResetState()
    {
        moving = false;
        target = null;
        if (health != null) health.Current = health.Maximum;
    }

    public void UpdateHealthBar()
    {
        if (healthBar == null) return;
        healthBar.Show();
        healthBar.SetFill(health != null ? health.Current / health.Maximum : 1f);
    }

    public void HideHealthBar()
    {
        if (healthBar != null) healthBar.Hide();
    }

    public void PlayDeadPose()
    {
        Animation clips = animation;
        if (clips != null && clips[GameLiterals.DeadPoseClip] != null)
            clips.CrossFade(GameLiterals.DeadPoseClip);
    }

    // Slot 12: subclasses walk to their current waypoint.
    public virtual void MoveToCurrentWaypoint()
    {
    }

    public string GetIdleClip() { return idleClip; }
    public int GetIdleClipCount() { return idleClipNames == null ? 0 : idleClipNames.Length; }

    public void SetBurst(int size, float interval)
    {
        burstSize = size;
        shotInterval = interval;
    }

    public void SetShotsLeft(int count) { shotsLeft = count; }
    public void SetDestination(Vector3 point) { destination = point; }
    public Vector3 GetDestination() { return destination; }
    public void SetTarget(Transform newTarget) { target = newTarget; }
    public void SetShotTimer(float time) { shotTimer = time; }
    public float GetShotTimer() { return shotTimer; }
    public void RandomizeShotTimer() { shotTimer = Random.value; }
    public int GetReward() { return reward; }
    public void SetWalkDelay(float delay) { walkDelay = delay; }
}
