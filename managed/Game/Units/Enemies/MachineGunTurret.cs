// The machine-gun turret: bursts of bullets with a random sideways spread from a shuffle bag and
// a muzzle flash. With the defaults a burst is 5 shots 5 s apart, then a 1.5 s pause.
using System.Collections;
using KorvaEngine;

public class MachineGunTurret : TurretBase
{
    public FloatShuffleBag spreadBag;
    public Transform flash;
    public float bulletSpeed = 70.0f;
    public int burstSize = 5;
    public int burstLeft;
    public float burstPause = 1.5f;
    public float burstPauseTimer;
    public float spread = 7.0f;
    public float flashTime = 0.2f;

    protected override void Start()
    {
        burstLeft = burstSize;
        spreadBag = new FloatShuffleBag();
        if (spread != 0) FillSpread(spreadBag, spread);
        base.Start();
        if (muzzle != null) flash = muzzle.Find(GameLiterals.MuzzleFlashName);
    }

    // 100 entries: 40 without spread, each of the others mirrored on both sides.
    public static void FillSpread(FloatShuffleBag bag, float s)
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

    void Update()
    {
        if (Halted()) return;
        if (!hasTarget)
        {
            CountDownSearch();
            return;
        }
        TrackTarget();
        if (currentTarget != null && Vector3.Distance(cachedTransform.position, currentTarget.position) < range)
        {
            if (burstPauseTimer > 0)
            {
                burstPauseTimer -= Time.deltaTime;
            }
            else if (reloadTimer > 0)
            {
                reloadTimer -= Time.deltaTime;
            }
            else
            {
                reloadTimer = reloadTime;
                Fire();
                if (burstLeft <= 0)
                {
                    burstPauseTimer = burstPause;
                    burstLeft = burstSize;
                }
            }
            return;
        }
        searchTimer = 0;
        burstPauseTimer = 0;
        reloadTimer = reloadTime;
        currentTarget = null;
    }

    public void Fire()
    {
        if (!TargetAlive())
        {
            hasTarget = false;
            return;
        }
        Vector3 aim = currentTarget.position;
        Collider body = currentTarget.collider;
        if (body != null) aim.y += body.bounds.size.y * 0.5f;
        muzzle.LookAt(aim);
        float s = spreadBag != null ? spreadBag.Next() : 0;
        muzzle.Rotate(0, s, 0);
        if (projectilePrefab != null)
        {
            Transform bullet = (Transform)Object.Instantiate(projectilePrefab, muzzle.position, muzzle.rotation);
            Projectile shot = bullet.GetComponent<Projectile>();
            if (shot != null)
            {
                shot.attacker = cachedTransform;
                shot.flying = true;
                shot.speed = bulletSpeed;
            }
            Object.Destroy(bullet.gameObject, projectileLifetime);
        }
        muzzle.Rotate(0, -s, 0);
        burstLeft -= 1;
        PlayFireClip();
        if (flash != null && flash.particleEmitter != null)
        {
            flash.particleEmitter.emit = true;
            StartCoroutine(FlashOffAfter(flashTime));
        }
    }

    public IEnumerator FlashOffAfter(float delay)
    {
        yield return new WaitForSeconds(delay);
        if (flash != null && flash.particleEmitter != null) flash.particleEmitter.emit = false;
    }

    public IEnumerator EmissionOffAfter(float delay, Transform effect)
    {
        yield return new WaitForSeconds(delay);
        if (effect != null && effect.particleEmitter != null) effect.particleEmitter.emit = false;
    }
}
