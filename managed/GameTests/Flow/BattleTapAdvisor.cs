// A behaviour for recording the battle's touch script (battle-record.txt appends it to the
// battle copy): every frame it logs, in the touch script's points from the top left, where the
// nearest living enemy's tap zone is while the squad has no living target, and where three places
// of the level's ground are: the first area's arrival spot, one place in the machine gun's range
// and one in the mortar's.
// A recording appends a tap where it points and plays again from the start.
using KorvaEngine;

namespace GameTests.Flow
{
    public class BattleTapAdvisor : MonoBehaviour
    {
        static readonly Vector3 kArrivalSpot = new Vector3(5f, 0f, -15f);
        static readonly Vector3 kGunGround = new Vector3(-15f, 0f, 15f);
        static readonly Vector3 kMortarGround = new Vector3(10f, 0f, 20f);

        static string Point(Camera view, Vector3 world)
        {
            Vector3 screen = view.WorldToScreenPoint(world);
            float scale = Screen.width / 320f;
            return string.Format("{0:F0} {1:F0} {2}", screen.x / scale, (Screen.height - screen.y) / scale, screen.z > 0);
        }

        void LateUpdate()
        {
            Camera view = Camera.main;
            GameObject flowHolder = GameObject.FindWithTag(GameLiterals.FlowControllerTag);
            GameFlowController flow = flowHolder != null ? flowHolder.GetComponent<GameFlowController>() : null;
            if (view == null || flow == null) return;
            Debug.Log(string.Format("advisor: frame={0} round={1} running={2} gun={3} mortar={4} spot={5}", Time.frameCount, flow.GetRound(),
                                    LevelStats.MissionRunning, Point(view, kGunGround), Point(view, kMortarGround), Point(view, kArrivalSpot)));
            GameObject[] squad = GameObject.FindGameObjectsWithTag(GameLiterals.SquadTag);
            if (squad.Length == 0) return;
            UnitBase leader = squad[0].GetComponent<UnitBase>();
            if (leader == null) return;
            UnitBase target = leader.target != null ? leader.target.GetComponent<UnitBase>() : null;
            if (target != null && !target.dead && !target.dying) return;
            GameObject nearest = null;
            float best = float.MaxValue;
            foreach (GameObject enemy in GameObject.FindGameObjectsWithTag(GameLiterals.EnemySoldierTag))
            {
                UnitBase unit = enemy.GetComponent<UnitBase>();
                if (unit == null || unit.dead || unit.dying || unit.health == null || unit.health.Current <= 0) continue;
                float d = Vector3.Distance(enemy.transform.position, leader.transform.position);
                if (d < best)
                {
                    best = d;
                    nearest = enemy;
                }
            }
            if (nearest == null) return;
            Transform zone = null;
            foreach (Transform child in nearest.transform)
                if (child.gameObject.CompareTag(GameLiterals.UnitHitZoneTag)) zone = child;
            if (zone == null) return;
            Debug.Log(string.Format("advisor: tap frame={0} enemy={1} id={2} distance={3:F1} at={4}", Time.frameCount, nearest.name,
                                    nearest.GetInstanceID(), best, Point(view, zone.collider.bounds.center)));
        }
    }
}
