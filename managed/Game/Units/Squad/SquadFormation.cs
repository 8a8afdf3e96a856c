// Keeps the squad's soldiers apart: every 0.6 s of level time it sends one of two soldiers that
// stand too close a step away (never the one the camera follows), and it nudges an idle soldier
// to a free spot when a scene behaviour asks.
using KorvaEngine;

public class SquadFormation : MonoBehaviour
{
    const float SectorAngle = 2f * (float)System.Math.PI / 5f;
    const int StepTests = 4;

    public GameObject[] squad = new GameObject[0];
    public BattleCamera battleCamera;
    public float checkInterval = 0.6f;
    public float minSeparation = 4.0f;
    public float nudgeRadius = 5.0f;
    public float nextCheckTime;
    public int squadSize;

    void Start()
    {
        nextCheckTime = Time.time + checkInterval;
        Camera main = Camera.main;
        if (main != null) battleCamera = main.GetComponent<BattleCamera>();
    }

    void Update()
    {
        if (Time.time <= nextCheckTime) return;
        CheckSpacing();
        nextCheckTime = Time.time + checkInterval;
    }

    public void CheckSpacing()
    {
        squad = SquadSoldier.GetSquad();
        squadSize = squad.Length;
        if (squadSize < 2) return;
        for (int i = 0; i < squadSize - 1; ++i)
        {
            int nearest = -1;
            float nearestDistance = float.MaxValue;
            for (int j = i + 1; j < squadSize; ++j)
            {
                float d = Vector3.Distance(squad[i].transform.position, squad[j].transform.position);
                if (d < nearestDistance)
                {
                    nearestDistance = d;
                    nearest = j;
                }
            }
            if (nearestDistance >= minSeparation) continue;
            if (battleCamera == null || battleCamera.focus == null) return;
            OrderMove(battleCamera.focus == squad[i].transform ? squad[nearest] : squad[i]);
            return;
        }
    }

    public void OrderMove(GameObject member)
    {
        SquadSoldier soldier = member.GetComponent<SquadSoldier>();
        if (soldier == null) return;
        if (soldier.moving)
            soldier.ResumeMoveFrom(RandomStep(false));
        else
            soldier.MoveTo(member.transform.position + RandomStep(true));
    }

    public Vector3 RandomStep(bool doubled)
    {
        float a = Random.Range(0f, 2f * (float)System.Math.PI);
        return new Vector3(Mathf.Sin(a), 0, Mathf.Cos(a)) * (doubled ? 2f * minSeparation : minSeparation);
    }

    // A step of the nudge radius in a direction free of obstacles where one of four tries finds
    // one. The obstacle ray goes along the step as the caller adds it, in world space.
    public Vector3 FreeDirectionStep(Transform t)
    {
        float a = Random.Range(0f, 2f * (float)System.Math.PI);
        Vector3 step = new Vector3(Mathf.Sin(a), 0, Mathf.Cos(a)) * nudgeRadius;
        float sector = a;
        for (int test = 0; test < StepTests; ++test)
        {
            if (!Physics.Raycast(t.position + Vector3.up, step.normalized, nudgeRadius)) break;
            float b = Random.Range(sector, sector + SectorAngle);
            step = new Vector3(Mathf.Sin(b), 0, Mathf.Cos(b)) * nudgeRadius;
            sector += SectorAngle;
        }
        return step;
    }

    public void NudgeToFreeSpot(Transform t, bool fromColliderBase)
    {
        SquadSoldier soldier = t.GetComponent<SquadSoldier>();
        if (soldier == null || soldier.moving) return;
        Vector3 basePoint = t.position;
        if (fromColliderBase && t.collider != null) basePoint.y -= t.collider.bounds.size.y;
        soldier.MoveTo(basePoint + FreeDirectionStep(t));
    }
}
