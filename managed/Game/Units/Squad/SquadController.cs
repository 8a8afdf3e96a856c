// Turns the player's taps into combat orders: a tap on an enemy, a target's part or a structure
// sends every soldier at it (marked, flashed, acknowledged, nearby enemies alerted), a tap on a
// soldier shows the squad's health bars, and with a special weapon armed the reticle follows the
// finger until its release fires the selected weapon there: a thrown charge, a launched
// projectile or a barrage from above. It reads a finished tap as the second stage of the frame's
// tap route (TapRoute), after the sprite toolkit's controls and before the move orders.
using System.Collections;
using KorvaEngine;

public enum SpecialWeapon
{
    Thrown = 0,
    Launched = 1,
    Barrage = 2,
    None = 3,
}

public class SquadController : MonoBehaviour
{
    public const int StrikeMarkerCount = 5;
    public const int AllSpecialsAchievement = 2;
    const float StrikeRightOffset = 125f;
    const float StrikeUpOffset = 165f;
    const float StrikePush = 3000f;

    static readonly string[] TargetPartTags = {
        GameLiterals.DestructiblePropTag, GameLiterals.SecondTargetPartTag, GameLiterals.ThirdTargetPartTag,
        GameLiterals.FourthTargetPartTag, GameLiterals.FifthTargetPartTag,
    };
    static readonly string[] StructureTags = {
        GameLiterals.ObjectiveTag,
        GameLiterals.FirstStructureTag,
        GameLiterals.SecondStructureTag,
        GameLiterals.SharedTargetTag,
    };
    static readonly string[] DirectAimTags = {
        GameLiterals.EnemySoldierTag, GameLiterals.SecondEnemyTag, GameLiterals.FirstScriptedUnitTag,
        GameLiterals.ExplosivePropTag, GameLiterals.FirstStrikeEffectTag, GameLiterals.CreatureTag,
    };
    static readonly string[] ParentAimTags = {
        GameLiterals.UnitHitZoneTag, GameLiterals.SecondTargetPartTag, GameLiterals.ThirdTargetPartTag,
    };

    public TouchCommandInput touchInput;
    public Transform reticle;
    public GUITexture reticleTexture;
    public AudioClip[] acknowledgeClips = new AudioClip[0];
    public Transform voice;
    public Transform strikeMarkerPrefab;
    public Transform[] strikeMarkers = new Transform[0];
    public Transform strikeProjectilePrefab;
    public AudioClip[] strikeClips = new AudioClip[0];
    public RaycastHit strikeGroundHit;
    public GameObject markedTarget;
    public bool aiming;
    public bool armed;
    public float reticleScreenFraction = 0.3f;
    public float reticlePulseMinFactor = 0.9f;
    public float reticleTextureWidth = 256f;
    public float reticleTextureHeight = 256f;
    public float reticleX;
    public float reticleY;
    public float reticleAspect;
    public float reticleMaxHeight;
    public float reticleMinHeight;
    public bool reticleShrinking = true;
    public float reticlePulseSpeed = 250f;
    public Rect reticleInset;
    public SpecialWeapon selected = SpecialWeapon.Thrown;
    // The special-command label: the text shown for the selection, each type's prefix and the
    // text shown while no type has charges (written by LevelStats).
    public string chargeLabel = "";
    public string[] chargeLabelPrefixes = new string[0];
    public string noChargeLabel = "";
    public float acknowledgeCooldown = 2.0f;
    public float acknowledgeTimer;
    public float acknowledgeChance = 0.3f;
    public bool acknowledgeReady = true;
    public float lastAttackOrderTime = -1.0f;
    public float freshOrderInterval = 1.0f;
    public float alertDelay = 0.5f;
    public float strikeMarkerHeight = 0.7f;
    public float strikeDelay = 2.5f;
    public float strikeSoundDelay = 2.0f;
    public float strikeSpread = 10.0f;
    public bool usedThrown;
    public bool usedLaunched;
    public bool usedBarrage;
    // What the soldiers throw and launch: the charge, the projectile, its push and its life.
    public Transform explosivePrefab;
    public Transform projectilePrefab;
    public float launchForce = 3000f;
    public float projectileLifetime = 2.0f;

    static bool HasCharges(SpecialWeapon kind)
    {
        return kind != SpecialWeapon.None && LevelStats.HasCharges((int)kind);
    }

    static int GroundMask()
    {
        return 1 << LayerMask.NameToLayer(GameLiterals.GroundLayer);
    }

    static int TargetMask()
    {
        return (1 << LayerMask.NameToLayer(GameLiterals.FirstTargetLayer)) |
               (1 << LayerMask.NameToLayer(GameLiterals.SecondTargetLayer)) |
               (1 << LayerMask.NameToLayer(GameLiterals.ThirdTargetLayer));
    }

    void Start()
    {
        LevelStats.Squad = this;
        GameObject controller = GameObject.FindWithTag(GameLiterals.ControllerTag);
        if (controller != null)
        {
            touchInput = controller.GetComponent<TouchCommandInput>();
            selected = SpecialWeapon.None;
            for (int kind = 0; kind < 3 && selected == SpecialWeapon.None; ++kind)
                if (HasCharges((SpecialWeapon)kind)) selected = (SpecialWeapon)kind;
        }
        if (reticle != null)
        {
            reticle = (Transform)Instantiate(reticle, Vector3.zero, reticle.rotation);
            reticleTexture = reticle.guiTexture;
            reticleAspect = reticleTextureWidth / reticleTextureHeight;
            float h = Screen.height * reticleScreenFraction;
            float w = h * reticleAspect;
            reticleTexture.pixelInset = new Rect(-w / 2, -h / 2, w, h);
            reticleMaxHeight = h;
            reticleMinHeight = reticleMaxHeight * reticlePulseMinFactor;
        }
        if (voice != null)
        {
            voice = (Transform)Instantiate(voice, transform.position, voice.rotation);
            AudioSource source = voice.audio;
            if (source != null)
            {
                source.playOnAwake = false;
                source.loop = false;
            }
            acknowledgeTimer = acknowledgeCooldown;
        }
        strikeMarkers = new Transform[StrikeMarkerCount];
        if (strikeMarkerPrefab != null)
        {
            if (strikeMarkerPrefab.particleEmitter != null) strikeMarkerPrefab.particleEmitter.emit = false;
            for (int i = 0; i < StrikeMarkerCount; ++i)
                strikeMarkers[i] =
                    (Transform)Instantiate(strikeMarkerPrefab, Vector3.zero, strikeMarkerPrefab.rotation);
        }
    }

    void Update()
    {
        if (!LevelStats.MissionRunning || PauseController.IsPaused())
        {
            if (reticleTexture != null && reticleTexture.enabled) Disarm();
            return;
        }
        TapRoute.Run(this, touchInput);
        if (armed && HasCharges(selected))
        {
            aiming = true;
            bool overButton = false;
            if (Input.touchCount == 1)
            {
                Touch touch = Input.GetTouch(0);
                if (touch.phase == TouchPhase.Moved || touch.phase == TouchPhase.Stationary)
                {
                    overButton = GameSettings.IsInSpecialButton(touch.position.x, touch.position.y);
                    reticleX = touch.position.x / Screen.width;
                    reticleY = touch.position.y / Screen.height;
                }
            }
            if (reticle != null)
            {
                reticle.position = new Vector3(reticleX, reticleY, 0);
                if (!reticleTexture.enabled) reticleTexture.enabled = true;
                if (overButton) reticleTexture.enabled = false;
                PulseReticle();
            }
        }
        if (!acknowledgeReady)
        {
            if (acknowledgeTimer > 0)
            {
                acknowledgeTimer -= Time.deltaTime;
            }
            else
            {
                acknowledgeTimer = acknowledgeCooldown;
                acknowledgeReady = true;
            }
        }
    }

    void PulseReticle()
    {
        reticleInset = reticleTexture.pixelInset;
        float h = reticleInset.height + (reticleShrinking ? -1 : 1) * Time.deltaTime * reticlePulseSpeed;
        float w = h * reticleAspect;
        reticleTexture.pixelInset = new Rect(-w / 2, -h / 2, w, h);
        float written = reticleTexture.pixelInset.height;
        if (reticleShrinking && written <= reticleMinHeight) reticleShrinking = false;
        else if (!reticleShrinking && written >= reticleMaxHeight) reticleShrinking = true;
    }

    // The squad's stage of the frame's tap (TapRoute): the release of an aimed special weapon fires
    // it at what lies under the finger, unless the finger ends over the weapon's button; a tap in the
    // play area on a target or a soldier gives its order. True when the tap was the squad's.
    public bool TakeTap(TapRoute.Tap tap)
    {
        Vector2 at = tap.touch.position;
        RaycastHit hit;
        if (aiming && !GameSettings.IsInSpecialButton(at.x, at.y))
        {
            if (TapRoute.Nearest(tap.hits, ~0, out hit)) FireSpecial(hit);
            return true;
        }
        return GameSettings.IsInPlayArea(at.x, at.y) && TargetTapAlong(tap.hits);
    }

    // The order of the nearest hit on the target layers, passing over the tap zones of the fallen:
    // a fallen enemy's zone stands round the body until the corpse goes and gives no order, and
    // taken as the tap's end it swallowed a tap on a living enemy behind it, which then became a
    // walk to the ground beyond.
    bool TargetTapAlong(RaycastHit[] hits)
    {
        int mask = TargetMask();
        RaycastHit nearest = new RaycastHit();
        bool found = false;
        foreach (RaycastHit hit in hits)
        {
            Collider touched = hit.collider;
            if (touched == null || (mask & (1 << touched.gameObject.layer)) == 0) continue;
            if (found && hit.distance > nearest.distance) continue;
            if (FallenUnitsZone(touched)) continue;
            nearest = hit;
            found = true;
        }
        return found && TargetTap(nearest);
    }

    static bool FallenUnitsZone(Collider touched)
    {
        if (touched.transform.tag != GameLiterals.UnitHitZoneTag) return false;
        Transform parent = touched.transform.parent;
        UnitBase unit = parent != null ? parent.GetComponent<UnitBase>() : null;
        return unit != null && unit.dead && !unit.dying;
    }

    public void Disarm()
    {
        aiming = armed = false;
        if (reticleTexture != null) reticleTexture.enabled = false;
        if (touchInput != null) touchInput.movesEnabled = true;
    }

    public void ArmSpecial()
    {
        if (armed) return;
        if (touchInput != null) touchInput.movesEnabled = false;
        armed = true;
        if (reticle != null) reticle.position = new Vector3(reticleX, reticleY, 0);
    }

    // The next kind with charges after the selected one, in cyclic order (from none: the first
    // with charges); the selection stays when no other kind has any.
    public void CycleSpecial()
    {
        int[] order = selected == SpecialWeapon.None ? new[] { 0, 1, 2 }
                                                     : new[] { ((int)selected + 1) % 3, ((int)selected + 2) % 3 };
        foreach (int kind in order)
        {
            if (HasCharges((SpecialWeapon)kind))
            {
                selected = (SpecialWeapon)kind;
                return;
            }
        }
    }

    public void HideStrikeMarkers()
    {
        foreach (Transform marker in strikeMarkers)
            if (marker != null) marker.position = Vector3.zero;
    }

    public void StartScriptedUnitsNear(Transform near)
    {
        foreach (GameObject o in GameObject.FindGameObjectsWithTag(GameLiterals.FirstScriptedUnitTag))
        {
            ScriptedUnit unit = o.GetComponent<ScriptedUnit>();
            if (unit != null && Vector3.Distance(o.transform.position, near.position) < unit.triggerRadius)
                unit.MoveToCurrentWaypoint();
        }
    }

    static bool HasTag(GameObject o, string[] tags)
    {
        foreach (string tag in tags)
            if (o.CompareTag(tag)) return true;
        return false;
    }

    static bool IsAlive(Transform target)
    {
        UnitHealth health = target != null ? target.GetComponent<UnitHealth>() : null;
        return health != null && health.Current > 0;
    }

    public void HandleTargetTap(RaycastHit hit)
    {
        TargetTap(hit);
    }

    // The order a tap on the hit gives; true when it gave one (an attack, or the health bars of a
    // squad with soldiers in it).
    bool TargetTap(RaycastHit hit)
    {
        GameObject tapped = hit.collider.gameObject;
        Transform parent = hit.collider.transform.parent;
        if (tapped.CompareTag(GameLiterals.UnitHitZoneTag))
        {
            UnitBase unit = parent != null ? parent.GetComponent<UnitBase>() : null;
            if (unit == null || (unit.dead && !unit.dying)) return false;
            OrderAttack(parent, unit.dying);
            return true;
        }
        Transform target = null;
        if (HasTag(tapped, TargetPartTags))
            target = parent;
        else if (HasTag(tapped, StructureTags))
            target = hit.collider.transform;
        if (target != null)
        {
            if (!IsAlive(target)) return false;
            OrderAttack(target, false);
            return true;
        }
        if (!tapped.CompareTag(GameLiterals.SquadTag)) return false;
        bool shown = false;
        foreach (GameObject member in SquadSoldier.GetSquad())
        {
            SquadSoldier soldier = member.GetComponent<SquadSoldier>();
            if (soldier == null) continue;
            soldier.UpdateHealthBar();
            shown = true;
        }
        return shown;
    }

    void OrderAttack(Transform target, bool retarget)
    {
        bool fresh = false;
        if (lastAttackOrderTime == -1f || Time.time - lastAttackOrderTime > freshOrderInterval)
        {
            lastAttackOrderTime = Time.time;
            fresh = true;
        }
        GameObject[] squad = SquadSoldier.GetSquad();
        int leader = GameUtility.RandomIndex(squad.Length);
        for (int i = 0; i < squad.Length; ++i)
        {
            SquadSoldier soldier = squad[i].GetComponent<SquadSoldier>();
            if (soldier == null) continue;
            soldier.target = target;
            if (retarget)
            {
                // A downed unit that stays a target is hit through its hit-box child from now on.
                soldier.specialShot = true;
                if (target.collider != null) Destroy(target.collider);
                Transform hitBox = target.Find(GameLiterals.HitBoxChildName);
                if (hitBox != null && hitBox.collider != null) hitBox.collider.enabled = true;
            }
            soldier.engaged = true;
            soldier.shotsLeft = soldier.burstSize;
            if (fresh) soldier.shotTimer = 0;
            if (i != leader) soldier.shotTimer = Random.Range(0f, soldier.shotInterval);
            soldier.UpdateHealthBar();
            StartCoroutine(AlertEnemiesAfter(alertDelay, squad[i].transform));
        }
        HitFlashBehaviour flash = target.GetComponent<HitFlashBehaviour>();
        if (flash != null) flash.Flash();
        if (markedTarget != null && markedTarget != target.gameObject)
        {
            TargetMarker old = markedTarget.GetComponent<TargetMarker>();
            if (old != null) old.Unmark();
        }
        markedTarget = target.gameObject;
        TargetMarker marker = markedTarget.GetComponent<TargetMarker>();
        if (marker != null) marker.Mark();
        PlayAcknowledgement();
    }

    IEnumerator AlertEnemiesAfter(float delay, Transform soldier)
    {
        yield return new WaitForSeconds(delay);
        if (soldier == null) yield break;
        foreach (GameObject o in GameObject.FindGameObjectsWithTag(GameLiterals.EnemySoldierTag))
        {
            EnemyUnit enemy = o.GetComponent<EnemyUnit>();
            if (enemy == null || enemy.dead || enemy.dying || enemy.engaged) continue;
            if (Vector3.Distance(o.transform.position, soldier.position) >= enemy.spareRange) continue;
            enemy.alertPending = true;
            enemy.alerter = soldier;
        }
    }

    void PlayAcknowledgement()
    {
        acknowledgeTimer = acknowledgeCooldown;
        AudioSource source = voice != null ? voice.audio : null;
        if (source == null || source.isPlaying) return;
        if (!acknowledgeReady && !(Random.value < acknowledgeChance)) return;
        acknowledgeReady = false;
        if (acknowledgeClips == null || acknowledgeClips.Length == 0) return;
        source.clip = GameUtility.PickClip(acknowledgeClips);
        source.Play();
    }

    void FireSpecial(RaycastHit hit)
    {
        GameObject[] squad = SquadSoldier.GetSquad();
        if (squad.Length == 0) return;
        SquadSoldier soldier = squad[0].GetComponent<SquadSoldier>();
        if (soldier == null) return;
        Transform first = squad[0].transform;
        GameObject hitObject = hit.collider.gameObject;
        switch (selected)
        {
            case SpecialWeapon.Thrown:
            {
                if (!LevelStats.TryUseThrown()) return;
                Vector3 aim = hitObject.layer == LayerMask.NameToLayer(GameLiterals.ThrownSnapLayer)
                                  ? hit.transform.position
                                  : hit.point;
                soldier.ThrowExplosive(first.position, first, aim, 1);
                usedThrown = true;
                break;
            }
            case SpecialWeapon.Launched:
            {
                if (!LevelStats.TryUseLaunched()) return;
                Vector3 aim = hit.point;
                if (HasTag(hitObject, DirectAimTags))
                    aim = hit.transform.position;
                else if (HasTag(hitObject, ParentAimTags) && hit.transform.parent != null)
                    aim = hit.transform.parent.position;
                soldier.LaunchProjectile(first, first, aim, 1);
                usedLaunched = true;
                break;
            }
            case SpecialWeapon.Barrage:
            {
                // The charge is used only when the barrage has ground to fall on.
                RaycastHit ground;
                if (!Physics.Raycast(hit.point + new Vector3(0, 3, 0), Vector3.down, out ground, 100f, GroundMask()))
                    return;
                if (!LevelStats.TryUseBarrage()) return;
                CallBarrage(hit.point, first);
                usedBarrage = true;
                break;
            }
            default:
                return;
        }
        CheckAllSpecialsUsed();
    }

    void CheckAllSpecialsUsed()
    {
        if (SceneNavigator.AchievementsSuppressed) return;
        if (usedThrown && usedLaunched && usedBarrage) GameCenterController.UnlockAchievement(AllSpecialsAchievement);
    }

    public void CallBarrage(Vector3 point, Transform owner)
    {
        RaycastHit ground;
        if (!Physics.Raycast(point + new Vector3(0, 3, 0), Vector3.down, out ground, 100f, GroundMask())) return;
        float angle = Random.Range(0f, 0.7f);
        for (int i = 0; i < strikeMarkers.Length; ++i)
        {
            Transform marker = strikeMarkers[i];
            if (marker == null) continue;
            float radius = Random.value * strikeSpread;
            angle += 2f * (float)System.Math.PI / (strikeMarkers.Length + 2) + Random.Range(0f, 0.35f);
            marker.position =
                ground.point + new Vector3(Mathf.Sin(angle) * radius, strikeMarkerHeight, Mathf.Cos(angle) * radius);
            if (Physics.Raycast(marker.position + new Vector3(0, 60, 0), Vector3.down, out strikeGroundHit, 200f,
                                GroundMask()))
                marker.position = strikeGroundHit.point + new Vector3(0, strikeMarkerHeight, 0);
            if (marker.particleEmitter != null) marker.particleEmitter.emit = true;
            if (strikeProjectilePrefab == null) continue;
            Transform projectile =
                (Transform)Instantiate(strikeProjectilePrefab, Vector3.zero, strikeProjectilePrefab.rotation);
            projectile.position = marker.position + Vector3.right * StrikeRightOffset + Vector3.up * StrikeUpOffset;
            projectile.LookAt(marker);
            StrikeEffect impact = projectile.GetComponent<StrikeEffect>();
            if (impact != null) impact.SetAttacker(owner);
            float delay = Random.value * 1.5f;
            StartCoroutine(PushStrikeProjectileAfter(delay, projectile));
            StartCoroutine(StopMarkerSmokeAfter(strikeDelay + delay, marker));
        }
        if (strikeClips != null && strikeClips.Length > 0)
            AudioSource.PlayClipAtPosition(GameUtility.PickClip(strikeClips), Vector3.zero);
    }

    IEnumerator PushStrikeProjectileAfter(float delay, Transform projectile)
    {
        yield return new WaitForSeconds(delay);
        if (projectile == null) yield break;
        if (projectile.rigidbody != null)
            projectile.rigidbody.AddRelativeForce(projectile.TransformDirection(Vector3.right) * StrikePush);
        StartCoroutine(PlayStrikeSoundAfter(strikeSoundDelay, projectile));
    }

    IEnumerator PlayStrikeSoundAfter(float delay, Transform projectile)
    {
        yield return new WaitForSeconds(delay);
        if (projectile != null && projectile.audio != null) projectile.audio.Play();
    }

    IEnumerator StopMarkerSmokeAfter(float delay, Transform marker)
    {
        yield return new WaitForSeconds(delay);
        if (marker != null && marker.particleEmitter != null) marker.particleEmitter.emit = false;
    }
}
