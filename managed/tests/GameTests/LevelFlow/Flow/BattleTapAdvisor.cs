// A behaviour for recording the battle's touch script (battle-record.txt appends it to the
// battle copy): every frame it logs, in the touch script's points from the top left, where three
// places of the level's ground are (the first area's arrival spot, one in both turrets' range and
// one nearer the mortar, where its shells reach both soldiers) and, while the squad's leader has
// no living target, where the tap zone of the nearest living enemy or creature is that a tap would
// reach; and for every tap's release what it hits.
// A recording appends a tap where it points and plays again from the start.
using KorvaEngine;

namespace GameTests.Flow
{
    public class BattleTapAdvisor : MonoBehaviour
    {
        static readonly Vector3 kArrivalSpot = new Vector3(15f, 0f, -15f);
        static readonly Vector3 kCrossfireGround = new Vector3(5f, 0f, 25f);
        static readonly Vector3 kMortarSide = new Vector3(15f, 0f, 25f);

        static string Point(Camera view, Vector3 world)
        {
            Vector3 screen = view.WorldToScreenPoint(world);
            float scale = Screen.width / 320f;
            return string.Format("{0:F0} {1:F0} {2}", screen.x / scale, (Screen.height - screen.y) / scale,
                                 screen.z > 0);
        }

        static bool Alive(Transform unit)
        {
            if (unit == null) return false;
            UnitBase soldier = unit.GetComponent<UnitBase>();
            if (soldier != null && (soldier.dead || soldier.dying)) return false;
            UnitHealth health = unit.GetComponent<UnitHealth>();
            return health != null && health.Current > 0;
        }

        // The candidate's tap zone when a tap on it would reach it (no other tap collider, such as
        // a dead unit's, in front of it); nearer candidates win.
        static void Consider(GameObject candidate, UnitBase leader, Camera view, ref Transform nearest, ref float best)
        {
            float d = Vector3.Distance(candidate.transform.position, leader.transform.position);
            if (d >= best) return;
            Transform zone = null;
            foreach (Transform child in candidate.transform)
                if (child.gameObject.CompareTag(GameLiterals.UnitHitZoneTag) ||
                    child.gameObject.CompareTag(GameLiterals.SecondTargetPartTag))
                    zone = child;
            if (zone == null || zone.collider == null) return;
            RaycastHit hit;
            Ray ray = view.ScreenPointToRay(view.WorldToScreenPoint(zone.collider.bounds.center));
            if (!Physics.Raycast(ray, out hit, GameSettings.RayLength, TargetMask()) || hit.collider != zone.collider)
                return;
            best = d;
            nearest = zone;
        }

        static int TargetMask()
        {
            return (1 << LayerMask.NameToLayer(GameLiterals.FirstTargetLayer)) |
                   (1 << LayerMask.NameToLayer(GameLiterals.SecondTargetLayer)) |
                   (1 << LayerMask.NameToLayer(GameLiterals.ThirdTargetLayer));
        }

        // What a tap's release hits on the target layers, as the squad's controller sees it.
        void Update()
        {
            if (Input.touchCount != 1 || Input.GetTouch(0).phase != TouchPhase.Ended || Camera.main == null) return;
            Vector2 at = Input.GetTouch(0).position;
            RaycastHit hit;
            bool found =
                Physics.Raycast(Camera.main.ScreenPointToRay(at), out hit, GameSettings.RayLength, TargetMask());
            Debug.Log(string.Format("advisor: released frame={0} at={1} hit={2} alive={3}", Time.frameCount, at,
                                    found ? hit.collider.name : "none", found && Alive(hit.collider.transform.parent)));
        }

        void LateUpdate()
        {
            Camera view = Camera.main;
            GameObject flowHolder = GameObject.FindWithTag(GameLiterals.FlowControllerTag);
            GameFlowController flow = flowHolder != null ? flowHolder.GetComponent<GameFlowController>() : null;
            if (view == null || flow == null) return;
            Debug.Log(string.Format("advisor: frame={0} round={1} running={2} crossfire={3} spot={4} closer={5}",
                                    Time.frameCount, flow.GetRound(), LevelStats.MissionRunning,
                                    Point(view, kCrossfireGround), Point(view, kArrivalSpot),
                                    Point(view, kMortarSide)));
            GameObject[] squad = GameObject.FindGameObjectsWithTag(GameLiterals.SquadTag);
            if (squad.Length == 0) return;
            UnitBase leader = squad[0].GetComponent<UnitBase>();
            if (leader == null) return;
            if (leader.target != null)
            {
                UnitBase target = leader.target.GetComponent<UnitBase>();
                UnitHealth life = leader.target.GetComponent<UnitHealth>();
                if (target != null ? !target.dead && !target.dying : life != null && life.Current > 0) return;
            }
            Transform nearest = null;
            float best = float.MaxValue;
            foreach (GameObject enemy in GameObject.FindGameObjectsWithTag(GameLiterals.EnemySoldierTag))
            {
                UnitBase unit = enemy.GetComponent<UnitBase>();
                if (unit == null || unit.dead || unit.dying || unit.health == null || unit.health.Current <= 0)
                    continue;
                Consider(enemy, leader, view, ref nearest, ref best);
            }
            foreach (GameObject creature in GameObject.FindGameObjectsWithTag(GameLiterals.CreatureTag))
            {
                UnitHealth health = creature.GetComponent<UnitHealth>();
                if (creature.GetComponent<CreatureChaser>() == null || health == null || health.Current <= 0) continue;
                Consider(creature, leader, view, ref nearest, ref best);
            }
            if (nearest == null) return;
            Debug.Log(string.Format("advisor: tap frame={0} enemy={1} id={2} distance={3:F1} at={4}", Time.frameCount,
                                    nearest.parent.name, nearest.parent.gameObject.GetInstanceID(), best,
                                    Point(view, nearest.collider.bounds.center)));
        }
    }
}
