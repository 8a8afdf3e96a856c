// The mortar turret: once aimed it waits its fire delay, then launches a shell carrying a strike
// effect toward where the target stood when the delay began. It never starts firing while it
// turns, and looks for a target again after every shot.
using System.Collections;
using KorvaEngine;

public class MortarTurret : TurretBase
{
    public float launchForce = 3000.0f;
    public bool firing;
    public float fireDelay = 1.2f;
    public Vector3 aimPoint;

    protected override void Start()
    {
        base.Start();
    }

    void Update()
    {
        if (PauseController.paused && audio != null) audio.Pause();
        if (Halted()) return;
        if (currentTarget != null)
        {
            UnitBase unit = currentTarget.GetComponent<UnitBase>();
            if (unit != null && unit.dead)
            {
                currentTarget = null;
                hasTarget = false;
                searchTimer = 0;
            }
        }
        if (firing) return;
        if (!hasTarget)
        {
            CountDownSearch();
            return;
        }
        TrackTarget();
        if (reloadTimer > 0)
        {
            reloadTimer -= Time.deltaTime;
            return;
        }
        if (currentTarget == null)
        {
            hasTarget = false;
            searchTimer = 0;
            return;
        }
        if (turning || !TargetAlive()) return;
        firing = true;
        aimPoint = currentTarget.position;
        StartCoroutine(FireAfter(fireDelay));
    }

    public IEnumerator FireAfter(float delay)
    {
        yield return new WaitForSeconds(delay);
        Fire();
        firing = false;
    }

    public void Fire()
    {
        if (muzzle != null && projectilePrefab != null)
        {
            muzzle.LookAt(aimPoint);
            Transform shell = (Transform)Object.Instantiate(projectilePrefab, muzzle.position, muzzle.rotation);
            Rigidbody body = shell.rigidbody;
            if (body != null) body.AddRelativeForce(new Vector3(0, 0, launchForce));
            StrikeEffect strike = shell.GetComponent<StrikeEffect>();
            if (strike != null) strike.SetAttacker(cachedTransform);
            PlayFireClip();
            Object.Destroy(shell.gameObject, projectileLifetime);
        }
        reloadTimer = reloadTime;
        hasTarget = false;
        searchTimer = 0;
        currentTarget = null;
    }
}
