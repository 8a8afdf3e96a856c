// Turns a tap on open ground into a move order for the squad: the leader goes to the point under
// the finger, the others to a ring around it, and a move marker lies on the ground there. A tap
// another behaviour took this frame (a button, an attack order) gives no order.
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
        if (LevelStats.MissionRunning && !PauseController.IsPaused() && !touchConsumed && movesEnabled &&
            Input.touchCount == 1)
        {
            Touch touch = Input.GetTouch(0);
            Camera main = Camera.main;
            if (touch.phase == TouchPhase.Ended && main != null &&
                GameSettings.IsInPlayArea(touch.position.x, touch.position.y))
                HandleTap(main.ScreenPointToRay(touch.position));
        }
        if (touchConsumed) touchConsumed = false;
    }

    public void HandleTap(Ray ray)
    {
        RaycastHit hit;
        bool found = Physics.Raycast(ray, out hit, GameSettings.RayLength) &&
                     hit.collider.gameObject.CompareTag(GameLiterals.SlowSurfaceTag);
        if (!found)
            found = Physics.Raycast(ray, out hit, GameSettings.RayLength,
                                    1 << LayerMask.NameToLayer(GameLiterals.GroundLayer));
        if (!found) return;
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
