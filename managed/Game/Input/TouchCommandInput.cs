// Turns a tap on open ground into a move order for the squad: the leader goes to the point under
// the finger, the others to a ring around it, and a move marker lies on the ground there. It is the
// last stage of the frame's tap (TapRoute): a tap a control or the squad controller took, or one
// another behaviour consumed this frame, gives no order.
using System.Collections;
using KorvaEngine;

public class TouchCommandInput : MonoBehaviour
{
    public Transform moveMarkerPrefab;
    public float spreadRadius = 4.0f;
    public float markerHeight = 0.5f;
    public bool movesEnabled = true;
    public Vector3 lastMoveTarget;
    public bool touchConsumed;

    void Update()
    {
        TapRoute.Run(null, this);
        if (touchConsumed) touchConsumed = false;
    }

    // The move stage of the frame's tap (TapRoute), offered only a tap no other behaviour took:
    // in the play area it becomes a move order. True when it did.
    public bool TakeTap(TapRoute.Tap tap)
    {
        Vector2 at = tap.touch.position;
        if (touchConsumed || !GameSettings.IsInPlayArea(at.x, at.y)) return false;
        return GiveMoveOrder(tap.hits);
    }

    public void HandleTap(Ray ray)
    {
        GiveMoveOrder(TapRoute.Cast(ray));
    }

    // The move target is the nearest hit when that is a slow surface, else the nearest hit on the
    // ground layer; with neither nothing happens.
    bool GiveMoveOrder(RaycastHit[] hits)
    {
        RaycastHit hit;
        bool found =
            TapRoute.Nearest(hits, ~0, out hit) && hit.collider.gameObject.CompareTag(GameLiterals.SlowSurfaceTag);
        if (!found) found = TapRoute.Nearest(hits, 1 << LayerMask.NameToLayer(GameLiterals.GroundLayer), out hit);
        if (!found) return false;
        Vector3 target = hit.point;
        lastMoveTarget = target;

        GameObject[] squad = SquadSoldier.GetSquad();
        int n = squad.Length;
        Vector3[] offsets = new Vector3[n];
        float angle = Random.Range(0f, 0.7f);
        for (int i = 0; i < n; ++i)
        {
            angle += 2f * (float)System.Math.PI / (n + 2) + Random.Range(0f, 0.35f);
            offsets[i] = new Vector3(Mathf.Sin(angle), 0, Mathf.Cos(angle)) * spreadRadius;
        }
        for (int i = 0; i < n; ++i)
        {
            SquadSoldier soldier = squad[i].GetComponent<SquadSoldier>();
            if (soldier != null) soldier.MoveTo(i == 0 ? target : target + offsets[i]);
        }
        if (moveMarkerPrefab != null)
            Instantiate(moveMarkerPrefab, target + new Vector3(0, markerHeight, 0),
                        Quaternion.FromToRotation(Vector3.up, hit.normal));
        return true;
    }

    public void ConsumeTouch()
    {
        touchConsumed = true;
    }

    public Vector3 LastMoveTarget
    {
        get { return lastMoveTarget; }
    }

    public IEnumerator StopEmissionAfter(float delay, Transform effect)
    {
        yield return new WaitForSeconds(delay);
        if (effect != null && effect.particleEmitter != null) effect.particleEmitter.emit = false;
    }
}
