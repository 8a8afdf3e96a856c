// A behaviour only the test copy of the survival level carries: once a second of level time it
// logs the round, the budgets, the living enemies and the squad; it logs the level's start, each
// new round, every spawn check (the spawn countdown reloaded) and every wave (the budget drawn
// down) at the time it sees them; and each second the soldiers' destinations and targets and the
// enemies' places.
using KorvaEngine;

namespace GameTests.Flow
{
    public class SurvivalProbe : MonoBehaviour
    {
        GameFlowController flow;
        float nextReport = 1f;
        float lastCountdown;
        int lastBudget;
        int lastRound;

        // After the frame's updates and delayed steps, so a change shows in the frame it is made.
        void LateUpdate()
        {
            if (flow == null)
            {
                GameObject holder = GameObject.FindWithTag(GameLiterals.FlowControllerTag);
                if (holder != null) flow = holder.GetComponent<GameFlowController>();
                if (flow == null) return;
                lastBudget = flow.RemainingBudget();
                Debug.Log(string.Format("survival probe: start t={0:F3} squad={1}", Time.time,
                                        GameObject.FindGameObjectsWithTag(GameLiterals.SquadTag).Length));
            }
            float t = Time.time;
            if (flow.GetRound() != lastRound)
                Debug.Log(string.Format("survival probe: round {0} t={1:F3}", flow.GetRound(), t));
            lastRound = flow.GetRound();
            if (flow.flowRunning && flow.spawnCheckCountdown > lastCountdown + 1f)
                Debug.Log(string.Format("survival probe: spawn check t={0:F3}", t));
            lastCountdown = flow.spawnCheckCountdown;
            int left = flow.RemainingBudget();
            if (left < lastBudget)
                Debug.Log(string.Format("survival probe: wave t={0:F3} units={1}", t, lastBudget - left));
            lastBudget = left;
            if (t + 1e-4f < nextReport) return;
            nextReport += 1f;
            foreach (GameObject member in GameObject.FindGameObjectsWithTag(GameLiterals.SquadTag))
            {
                SquadSoldier soldier = member.GetComponent<SquadSoldier>();
                if (soldier == null) continue;
                Debug.Log(string.Format("survival probe: soldier t={0:F3} destination={1:F2},{2:F2},{3:F2} target={4}",
                                        t, soldier.destination.x, soldier.destination.y, soldier.destination.z,
                                        soldier.target != null ? soldier.target.name : "none"));
            }
            foreach (GameObject enemy in GameObject.FindGameObjectsWithTag(GameLiterals.EnemySoldierTag))
            {
                TargetMarker ring = enemy.GetComponent<TargetMarker>();
                bool shown =
                    ring != null && ring.marker != null && ring.marker.renderer != null && ring.marker.renderer.enabled;
                Debug.Log(string.Format("survival probe: enemy t={0:F3} {1} at={2:F2},{3:F2},{4:F2} marked={5}", t,
                                        enemy.name, enemy.transform.position.x, enemy.transform.position.y,
                                        enemy.transform.position.z, shown));
            }
            Debug.Log(string.Format("survival probe: t={0:F3} round={1} budget={2} living={3} squad={4}", t,
                                    flow.GetRound(),
                                    string.Join(",", System.Array.ConvertAll(flow.budget, b => b.ToString())),
                                    GameObject.FindGameObjectsWithTag(GameLiterals.EnemySoldierTag).Length +
                                        GameObject.FindGameObjectsWithTag(GameLiterals.CreatureTag).Length,
                                    GameObject.FindGameObjectsWithTag(GameLiterals.SquadTag).Length));
        }
    }
}
