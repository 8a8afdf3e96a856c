// How a unit fights and is hurt: the decision when the shot timer runs out, one shot with its
// aim spread, bullet, sound and flashes, the line-of-sight test of the subclasses, one hit with
// its flash, bar, effect, sounds, push-back, the dying state and the death, and the two shared
// thrown and launched objects.
using System.Collections;
using KorvaEngine;

public partial class UnitBase
{
    public const float EyeHeight = 1.6f;
    public const float GroundFlashRayLift = 1.0f;
    public const float GroundFlashRayLength = 5.0f;
    public const float DefaultHitHeight = 1.2f;
    public const float DetonateDelay = 6.0f;
    public const int HeavyHitKind = 13;
    public const int StreamImmuneKind = 9;  // the stream gunners take no damage of this kind
    public const int UpgradeLevel = 4;

    // Difficulty 1 (easy) shortens the bursts and slows the bullets; 3 (hard) lengthens and speeds
    // them, and stretches the burst pause, the bullets' life and the engage range. The two exempt
    // kinds of unit (by name) keep their bursts and bullet speed.
    protected void ScaleForDifficulty(int difficulty, ref float engageRange)
    {
        string own = transform.name;
        bool scaled = !own.Contains(GameLiterals.FirstDifficultyExemption) &&
                      !own.Contains(GameLiterals.SecondDifficultyExemption);
        if (difficulty == 1)
        {
            if (!scaled) return;
            burstSize += GameSettings.EasyBurstChange;
            bulletSpeed *= GameSettings.EasyProjectileFactor;
        }
        else if (difficulty == 3)
        {
            if (scaled)
            {
                burstSize += GameSettings.HardBurstChange;
                bulletSpeed *= GameSettings.HardProjectileFactor;
            }
            burstPause *= GameSettings.HardBurstPauseFactor;
            bulletLifetime *= GameSettings.HardShotFactorScale;
            engageRange *= GameSettings.HardRangeFactor;
        }
    }

    // The squad first, then the followers, in a random order so no soldier is preferred.
    public static GameObject[] ShuffledFoes()
    {
        GameObject[] squad = FindAllTagged(GameLiterals.SquadTag);
        GameObject[] followers = FindAllTagged(GameLiterals.SecondScriptedUnitTag);
        GameObject[] all = new GameObject[squad.Length + followers.Length];
        squad.CopyTo(all, 0);
        followers.CopyTo(all, squad.Length);
        return GameUtility.Shuffle(all);
    }

    // A target list with added at its end (a missing list counts as empty).
    public static GameObject[] WithTarget(GameObject[] targets, GameObject added)
    {
        GameObject[] old = targets ?? new GameObject[0];
        GameObject[] grown = new GameObject[old.Length + 1];
        old.CopyTo(grown, 0);
        grown[old.Length] = added;
        return grown;
    }

    // The yaw offsets of one cycle of shots: straight shots the most, the full spread the least.
    public static void FillSpreadBag(FloatShuffleBag bag, float s)
    {
        bag.Add(0, 20);
        bag.Add(s / 4, 12);
        bag.Add(s / 3, 9);
        bag.Add(s / 2, 6);
        bag.Add(s, 3);
        bag.Add(0, 20);
        bag.Add(-s / 4, 12);
        bag.Add(-s / 3, 9);
        bag.Add(-s / 2, 6);
        bag.Add(-s, 3);
    }

    bool IsSquadMember()
    {
        return tag == GameLiterals.SquadTag;
    }

    public void FireStep()
    {
        if (target == null)
        {
            engaged = false;
            if (!IsSquadMember()) moving = false;
            fireDelay = burstPause;
            return;
        }
        UnitBase targetUnit = target.GetComponent<UnitBase>();
        if (targetUnit != null && targetUnit.dead && !targetUnit.dying)
        {
            engaged = false;
            if (!IsSquadMember()) moving = false;
            return;
        }
        if (gun == null) return;
        if (shotsLeft > 0)
        {
            FireShot();
            return;
        }
        fireDelay = burstPause;
        if (IsSquadMember())
        {
            TargetMarker marker = target.GetComponent<TargetMarker>();
            if (marker != null) marker.Unmark();
        }
        engaged = false;
        target = null;
    }

    public void FireShot()
    {
        if (target == null) return;
        LookAtLevel(target.position);
        Vector3 aim = target.position;
        Collider targetCollider = target.collider;
        aim.y += targetCollider != null ? targetCollider.bounds.size.y * 0.5f : 1.0f;
        gun.LookAt(aim);
        float offset = spreadBag != null ? spreadBag.Next() : 0;
        gun.Rotate(0, offset, 0);
        if (bulletPrefab != null)
        {
            Transform bullet = (Transform)Object.Instantiate(bulletPrefab, gun.position, gun.rotation);
            Projectile receiver = bullet.GetComponent<Projectile>();
            if (receiver != null)
            {
                if (specialShot) receiver.hitsDownedUnits = true;
                receiver.flying = true;
                receiver.attacker = transform;
                receiver.speed = bulletSpeed;
                if (!SceneNavigator.TutorialActive && IsSquadMember() && !special)
                {
                    receiver.damage *= 1 + PlayerPurchasedStuff.GetUpgradeBonus(UpgradeLevel);
                    receiver.damage *= 1 + PlayerPurchasedStuff.GetUpgradeBonusByRank(UpgradeLevel);
                }
            }
            Object.Destroy(bullet.gameObject, bulletLifetime);
        }
        gun.Rotate(0, -offset, 0);
        specialShot = false;
        Animation clips = animation;
        if (clips != null) clips.CrossFade(GameLiterals.FireClip, 0.001f);
        AudioSource gunAudio = gun.audio;
        if (gunAudio != null)
        {
            if (shotSounds != null && shotSounds.Length > 0) gunAudio.clip = GameUtility.PickClip(shotSounds);
            gunAudio.Play();
        }
        if (muzzleFlash != null)
        {
            ParticleEmitter flash = muzzleFlash.particleEmitter;
            if (flash != null) flash.emit = true;
            StartCoroutine(HideMuzzleFlashAfter(muzzleFlashTime));
        }
        if (groundFlash != null)
        {
            int mask = GroundMask();
            Vector3 from = groundFlash.position + new Vector3(0, GroundFlashRayLift, 0);
            if (Physics.Raycast(from, Vector3.down, out groundFlashHit, GroundFlashRayLength, mask))
                groundFlash.rotation = Quaternion.FromToRotation(Vector3.up, groundFlashHit.normal);
            if (groundFlash.renderer != null) groundFlash.renderer.enabled = true;
            StartCoroutine(HideGroundFlashAfter(groundFlashTime));
        }
        shotsLeft -= 1;
    }

    IEnumerator HideMuzzleFlashAfter(float time)
    {
        yield return new WaitForSeconds(time);
        if (muzzleFlash != null && muzzleFlash.particleEmitter != null) muzzleFlash.particleEmitter.emit = false;
    }

    IEnumerator HideGroundFlashAfter(float time)
    {
        yield return new WaitForSeconds(time);
        if (groundFlash != null && groundFlash.renderer != null) groundFlash.renderer.enabled = false;
    }

    IEnumerator DyingSequence(float time)
    {
        yield return new WaitForSeconds(time);
        if (voice != null && voice.audio != null) voice.audio.loop = false;
    }

    public static IEnumerator StopEmittingAfter(float time, GameObject effect)
    {
        yield return new WaitForSeconds(time);
        if (effect != null && effect.particleEmitter != null) effect.particleEmitter.emit = false;
    }

    // From eye height to eye height, within the angle, and the first collider on the line
    // carries the target's tag.
    public bool CanSee(Transform seen, float maxAngle, float maxDistance)
    {
        if (seen == null) return false;
        if (seen.collider == null && collider == null) return false;
        Vector3 up = new Vector3(0, EyeHeight, 0);
        Vector3 to = seen.position + up;
        Vector3 from = transform.position + up;
        if (Quaternion.Angle(transform.rotation, Quaternion.LookRotation(to - from)) > maxAngle) return false;
        // The first thing the sight line meets decides, but a unit's tap zone does not hide
        // anything (it surrounds the unit's body only to catch taps), nor does the looking unit's
        // own body, which the line starts in.
        RaycastHit[] hits = Physics.RaycastAll(from, to - from, maxDistance, ~(1 << 2));  // all but Ignore Raycast
        Transform first = null;
        float nearest = float.MaxValue;
        Transform self = transform;
        foreach (RaycastHit hit in hits)
        {
            Collider touched = hit.collider;
            if (touched == null || hit.distance >= nearest) continue;
            Transform part = touched.transform;
            if (part.tag == GameLiterals.UnitHitZoneTag || part == self || part.parent == self) continue;
            nearest = hit.distance;
            first = part;
        }
        return first != null && first.tag == seen.tag;
    }

    // The two kinds of large unit: bigger hit effects and no push-back.
    bool IsLargeUnit()
    {
        return GetComponent<EnemyGunner>() != null || GetComponent<EnemyBombardier>() != null;
    }

    static AudioClip RandomClip(AudioClip[] clips)
    {
        return GameUtility.PickClip(clips);
    }

    // Slot 13: one hit.
    public virtual void TakeDamage(float damage, Transform attacker, bool showHit, Vector3 source, float pushBack,
                                   float pushUp, bool faceAttacker, int kind)
    {
        if (health == null) return;
        if (health.Current > 0 || dying) Flash();
        health.Current -= damage;
        if (healthBar != null && !dying)
        {
            if (health.Current > 0) healthBar.Show();
            else healthBar.ShowFinal();
            healthBar.SetFill(health.Current / health.Maximum);
        }
        if (showHit) ShowHit(attacker, kind);
        if (health.Current > 0) return;
        if ((pushBack > 0 || pushUp > 0) && source != Vector3.zero && !IsPushExempt())
            PushBack(attacker, source, pushBack, pushUp, faceAttacker);
        if (dying)
        {
            if (voice != null) FinalBlow();
            return;
        }
        if (dead) return;
        Die(attacker, kind);
    }

    bool IsPushExempt()
    {
        if (IsLargeUnit()) return true;
        if (!noKillReward) return false;
        EnemyHeavyUnit heavy = GetComponent<EnemyHeavyUnit>();
        return heavy != null && heavy.attackMode == EnemyHeavyUnit.BodyBlastMode;
    }

    void ShowHit(Transform attacker, int kind)
    {
        Collider own = collider;
        float height = own != null ? own.bounds.size.y * 0.5f : DefaultHitHeight;
        Transform effect = null;
        if (hitEffectPrefab != null)
        {
            effect = (Transform)Object.Instantiate(hitEffectPrefab, transform.position + new Vector3(0, height, 0),
                                                   hitEffectPrefab.rotation);
            ParticleEmitter emitter = effect.particleEmitter;
            if (emitter != null)
            {
                if (IsLargeUnit())
                {
                    emitter.minSize *= 2;
                    emitter.maxSize *= 2;
                }
                emitter.emit = true;
            }
            ParticleAnimator animator = effect.GetComponent<ParticleAnimator>();
            if (animator != null) animator.autodestruct = true;
        }
        if (!IsSquadMember()) return;
        EnemyHeavyUnit heavy = attacker != null ? attacker.GetComponent<EnemyHeavyUnit>() : null;
        if (kind == HeavyHitKind && heavy != null && heavy.attackMode == EnemyHeavyUnit.StrikeMode)
        {
            AudioSource effectAudio = effect != null ? effect.audio : null;
            if (effectAudio == null) return;
            AudioClip clip = RandomClip(heavyHitSounds);
            if (clip != null) effectAudio.clip = clip;
            if (!effectAudio.isPlaying) effectAudio.Play();
            return;
        }
        if (hitSoundPlayer == null)
        {
            hitSoundPlayer = FindTagged(GameLiterals.HitSoundTag);
            return;
        }
        AudioSource player = hitSoundPlayer.audio;
        if (player == null) return;
        AudioClip hitClip = RandomClip(hitSounds);
        if (hitClip != null) player.clip = hitClip;
        if (health.Current > 0 && !player.isPlaying) player.Play();
    }

    void PushBack(Transform attacker, Vector3 source, float pushBack, float pushUp, bool faceAttacker)
    {
        Transform self = transform;
        if (faceAttacker)
        {
            if (!dying && attacker != null) self.LookAt(attacker);
        }
        else
        {
            LookAtLevel(source);
        }
        Vector3 force = -self.forward * pushBack + self.up * pushUp;
        Rigidbody body = rigidbody;
        if (body == null)
        {
            body = gameObject.AddComponent<Rigidbody>();
            body.freezeRotation = true;
        }
        else
        {
            body.freezeRotation = true;
            body.useGravity = true;
            body.isKinematic = false;
        }
        if (!(faceAttacker && dying)) body.AddForce(force);
    }

    // A dying unit's last hit: the scream ends in a death sound and the body lies still.
    void FinalBlow()
    {
        if (voice.audio != null) voice.audio.Stop();
        AudioClip clip = RandomClip(deathSounds);
        AudioSource own = audio;
        if (own != null)
        {
            if (clip != null) own.clip = clip;
            own.Play();
        }
        dying = false;
        dead = true;
        PlayDeadPose();
        Transform marker = transform.Find(GameLiterals.BodyMarkerChildName);
        if (marker != null) Object.Destroy(marker.gameObject);
    }

    void Die(Transform attacker, int kind)
    {
        if (!IsSquadMember())
        {
            if (Random.value < dyingChance) StartDying();
            TargetMarker marker = GetComponent<TargetMarker>();
            if (marker != null) marker.Unmark();
        }
        else
        {
            if (special) SoldierStorage.MarkSpecialUnavailable(name);
            if (missionController == null)
            {
                GameObject mission = FindTagged(GameLiterals.FlowControllerTag);
                if (mission != null) missionController = mission.GetComponent<MissionController>();
                if (missionController != null) missionController.ReportSoldierLost(KillMessage(kind));
            }
        }
        AudioClip clip = RandomClip(deathSounds);
        if (clip != null)
        {
            AudioSource own = audio;
            if (own != null)
            {
                own.clip = clip;
                if (!dying) own.Play();
            }
        }
        DeathHandler.OnDeath(gameObject, corpseDelay, false, rewardKind);
        StartCoroutine(CorpseSequence(corpseDelay * GameSettings.DeathMarkDelayFactor, transform));
        if (!dying)
        {
            Animation clips = animation;
            if (clips != null) clips.CrossFade(GameLiterals.DeathClip);
        }
        if (attacker != null && attacker.tag == GameLiterals.SquadTag && tag != GameLiterals.FirstScriptedUnitTag &&
            tag != GameLiterals.SecondScriptedUnitTag)
        {
            SoldierIdentity identity = attacker.GetComponent<SoldierIdentity>();
            if (identity != null) SoldierStorage.AddKill(identity.soldierId);
        }
        moving = false;
        engaged = false;
        dead = true;
    }

    void StartDying()
    {
        if (voice != null && voice.audio != null)
        {
            AudioClip scream = RandomClip(screamSounds);
            if (scream != null) voice.audio.clip = scream;
            voice.audio.Play();
        }
        corpseDelay = GameSettings.DeathTime;
        dying = true;
        StartCoroutine(DyingSequence(GameSettings.DeathTime * GameSettings.DeathFollowUpFactor));
        Animation clips = animation;
        if (clips != null && clips[GameLiterals.DyingClip] != null) clips.CrossFade(GameLiterals.DyingClip);
    }

    // What the mission is told of a squad member's death, by the killing hit's kind.
    public static string KillMessage(int kind)
    {
        switch (kind)
        {
            case 0: return GameLiterals.KillMessage3;
            case 1: return GameLiterals.KillMessage4;
            case 2: return GameLiterals.KillMessage6;
            case 4:
            case 8: return GameLiterals.KillMessage2;
            case 5:
                GameCenterController.CountUnitHitEvent();
                return GameLiterals.KillMessage5;
            case 6: return GameLiterals.KillMessage7;
            case 9: return GameLiterals.KillMessage1;
            case 12: return GameLiterals.KillMessage8;
            default: return GameLiterals.DefaultKillMessage;
        }
    }

    IEnumerator CorpseSequence(float time, Transform body)
    {
        yield return new WaitForSeconds(time);
        if (body == null) yield break;
        Camera main = Camera.main;
        SurfaceMarkSpawner marks = main != null ? main.GetComponent<SurfaceMarkSpawner>() : null;
        if (marks == null) yield break;
        if (SceneNavigator.TutorialActive && noKillReward) marks.SpawnMark(MarkKind.ModeBody, body.position);
        marks.SpawnMark(MarkKind.Body, body.position);
    }

    // Slot 14: the squad controller's projectile, pushed along the origin's forward.
    public virtual void LaunchProjectile(Transform origin, Transform owner, Vector3 aimPoint, int unused)
    {
        if (squadController == null || squadController.projectilePrefab == null || origin == null) return;
        Transform shot =
            (Transform)Object.Instantiate(squadController.projectilePrefab, origin.position, origin.rotation);
        if (shot.rigidbody != null) shot.rigidbody.AddRelativeForce(Vector3.forward * squadController.launchForce);
        StrikeEffect strike = shot.GetComponent<StrikeEffect>();
        if (strike != null) strike.SetAttacker(owner);
        Object.Destroy(shot.gameObject, squadController.projectileLifetime);
    }

    // Slot 15: the squad controller's explosive, thrown in an arc that lands near the point.
    public virtual void ThrowExplosive(Vector3 from, Transform owner, Vector3 to, int unused)
    {
        if (squadController == null || squadController.explosivePrefab == null) return;
        Transform prefab = squadController.explosivePrefab;
        Transform thrown = (Transform)Object.Instantiate(prefab, from, prefab.rotation);
        StrikeEffect strike = thrown.GetComponent<StrikeEffect>();
        if (strike != null) strike.SetAttacker(owner);
        Rigidbody body = thrown.rigidbody;
        if (body != null)
        {
            Vector3 start = thrown.position;
            body.AddForce(ThrowForce(start, from, to));
            body.AddTorque(thrown.TransformDirection(Vector3.up * 4000));
            body.AddTorque(thrown.TransformDirection(Vector3.left * 4000));
        }
        StartCoroutine(DetonateAfter(DetonateDelay, thrown));
    }

    // The throw's force: aimed above the point by the distance, stronger uphill and at short range.
    public static Vector3 ThrowForce(Vector3 start, Vector3 from, Vector3 to)
    {
        float d = Mathf.Min(Vector3.Distance(start, to), 60f);
        Vector3 aim = new Vector3(to.x, to.y + d, to.z);
        Vector3 direction = (aim - start).normalized;
        float rise = from.y < to.y ? to.y - from.y : 0;
        float v = d * 0.01f;
        float w = 1 - v;
        float e = d < 30 ? 2 * v : 0;
        float f = d < 20 ? 8 * v : 0;
        float x = 6500 + rise * 400 * (w + e + f);
        float g = d < 40 ? 2000 * w : 0;
        float h = d < 30 ? 2500 * (1 - d * 0.01f) : 0;
        return direction * (d / 140 * (x + g + h));
    }

    IEnumerator DetonateAfter(float time, Transform thrown)
    {
        yield return new WaitForSeconds(time);
        if (thrown == null) yield break;
        StrikeEffect strike = thrown.GetComponent<StrikeEffect>();
        if (strike != null) strike.Strike();
    }
}
