// The bombardment enemy: it does not walk; once it watches a living squad soldier, it marks three
// points around the soldier on the ground every strike interval, sends a shell toward each from
// high above, and forgets the target until its next decision. A large unit: doubled hit effects,
// no push-back.
using System.Collections;
using KorvaEngine;

public class EnemyBombardier : EnemyUnit
{
    public const int MarkerCount = 3;
    public const float ShellForce = 3000f;
    public const float GroundRayLift = 60f;
    public const float GroundRayLength = 200f;
    public const float MaxLaunchDelay = 1.5f;
    public static readonly Vector3 ShellStartOffset = Vector3.right * 150 + Vector3.up * 180;

    public Transform markerPrefab;
    public Transform[] markers;
    public Transform shellPrefab;
    public AudioClip[] callSounds = new AudioClip[0];
    public RaycastHit groundHit;
    public float strikeInterval = 8.0f;
    public float strikeTimer;
    public float markerHeight = 0.7f;
    public float markerDuration = 2.5f;
    public float strikeRadius = 10.0f;
    public float shellSoundDelay = 2.0f;

    // Slot 7.
    protected override void Start()
    {
        strikeTimer = Random.value;
        markers = new Transform[MarkerCount];
        if (markerPrefab != null)
        {
            if (markerPrefab.particleEmitter != null) markerPrefab.particleEmitter.emit = false;
            for (int i = 0; i < markers.Length; ++i)
                markers[i] = (Transform)Object.Instantiate(markerPrefab, Vector3.zero, markerPrefab.rotation);
        }
        base.Start();
    }

    // Slot 4.
    protected override void OnDestroy()
    {
        if (markers != null)
            foreach (Transform marker in markers)
                if (marker != null) Destroy(marker.gameObject);
        base.OnDestroy();
    }

    // Slot 5.
    protected override void Tick()
    {
        if (!dead && !dying && LevelStats.MissionRunning && aiActive)
        {
            if (!alerted)
            {
                TickRetargetTimer();
                if (retargetTimer <= 0)
                {
                    retargetTimer = retargetInterval;
                    Acquire();
                }
            }
            else
            {
                SquadSoldier soldier = target != null ? target.GetComponent<SquadSoldier>() : null;
                if (soldier != null && !soldier.dead)
                {
                    EnemyGunner.FaceLevel(this, target.position);
                    if (strikeTimer > 0)
                    {
                        strikeTimer -= Time.fixedDeltaTime;
                    }
                    else
                    {
                        strikeTimer = strikeInterval + Random.Range(-2, 2);
                        CallStrike();
                        DropTarget();
                    }
                }
                else
                {
                    DropTarget();
                }
            }
        }
        base.Tick();
    }

    void DropTarget()
    {
        engaged = false;
        target = null;
        alerted = false;
    }

    public void Acquire()
    {
        if (engaged) return;
        Transform found = FindTarget();
        if (found == null)
        {
            alerted = false;
            return;
        }
        target = found;
        engaged = true;
        alerted = true;
        AlertAllies();
    }

    public void CallStrike()
    {
        if (target == null || markers == null) return;
        Vector3 c = target.position;
        float a = Random.Range(0f, 0.7f);
        int groundMask = 1 << LayerMask.NameToLayer(GameLiterals.GroundLayer);
        foreach (Transform marker in markers)
        {
            if (marker == null) continue;
            float r = Random.value * strikeRadius;
            a = a + 2 * (float)System.Math.PI / (markers.Length + 2) + Random.Range(0f, 0.35f);
            marker.position = c + new Vector3(Mathf.Sin(a) * r, markerHeight, Mathf.Cos(a) * r);
            if (Physics.Raycast(marker.position + new Vector3(0, GroundRayLift, 0), Vector3.down, out groundHit,
                                GroundRayLength, groundMask))
                marker.position = groundHit.point + new Vector3(0, markerHeight, 0);
            if (marker.particleEmitter != null) marker.particleEmitter.emit = true;
            if (shellPrefab == null) continue;
            Transform shell = (Transform)Object.Instantiate(shellPrefab, Vector3.zero, shellPrefab.rotation);
            shell.position = marker.position + ShellStartOffset;
            shell.LookAt(marker);
            float d = Random.value * MaxLaunchDelay;
            StartCoroutine(LaunchShellAfter(d, shell));
            StartCoroutine(HideMarkerAfter(markerDuration + d, marker));
        }
        // The call is heard where the listener is, the main camera, not at the world's origin.
        if (callSounds != null && callSounds.Length > 0)
        {
            Camera main = Camera.main;
            Vector3 at = main != null ? main.transform.position : Vector3.zero;
            AudioSource.PlayClipAtPosition(GameUtility.PickClip(callSounds), at);
        }
    }

    public IEnumerator HideMarkerAfter(float delay, Transform marker)
    {
        yield return new WaitForSeconds(delay);
        if (marker != null && marker.particleEmitter != null) marker.particleEmitter.emit = false;
    }

    public IEnumerator LaunchShellAfter(float delay, Transform shell)
    {
        yield return new WaitForSeconds(delay);
        if (shell == null) yield break;
        if (shell.rigidbody != null)
            shell.rigidbody.AddRelativeForce(shell.TransformDirection(Vector3.right * ShellForce));
        StartCoroutine(ShellSoundAfter(shellSoundDelay, shell));
    }

    public IEnumerator ShellSoundAfter(float delay, Transform shell)
    {
        yield return new WaitForSeconds(delay);
        if (shell != null && shell.audio != null) shell.audio.Play();
    }
}
