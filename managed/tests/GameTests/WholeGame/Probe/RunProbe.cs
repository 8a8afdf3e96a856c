// What the whole-game run's check reads of the first mission (put into the boot scene of the
// run's bundles; it only looks): the squad deployed, each order the squad was given and where the
// squad stood once it had stopped walking, the objectives done, the extraction open, the squad's
// mean position inside the zone, the victory and the mission's finish, each with its frame.
using KorvaEngine;

namespace GameRunProbe
{
    public class RunProbe : MonoBehaviour
    {
        bool deployed, objectivesDone, extractionOpen, inZone, victory, finished;
        bool walking;
        Vector3 lastOrder;

        void Awake()
        {
            Object.DontDestroyOnLoad(gameObject);
        }

        void OnLevelWasLoaded(int level)
        {
            if (!Application.loadedLevelName.StartsWith(GameLiterals.MissionScenePrefix)) return;
            deployed = objectivesDone = extractionOpen = inZone = victory = finished = walking = false;
            lastOrder = Vector3.zero;
        }

        static string Place(Vector3 at)
        {
            return string.Format("{0:F1},{1:F1}", at.x, at.z);
        }

        static void Log(string what)
        {
            Debug.Log("run: " + what + " frame=" + Time.frameCount);
        }

        void Update()
        {
            // The finish loads the results at once: it is seen in whichever scene comes first.
            if (victory && !finished && LevelStats.BonusAwarded)
            {
                finished = true;
                Log("finished");
            }
            if (!Application.loadedLevelName.StartsWith(GameLiterals.MissionScenePrefix)) return;
            GameObject[] squad = SquadSoldier.GetSquad();
            if (!deployed && LevelStats.SquadDeployed && squad.Length > 0)
            {
                deployed = true;
                Log("deployed squad=" + squad.Length + " at " + Place(SquadSoldier.SquadCentre()));
            }
            GameObject controller = GameObject.FindWithTag(GameLiterals.ControllerTag);
            TouchCommandInput input = controller != null ? controller.GetComponent<TouchCommandInput>() : null;
            if (input != null && input.lastMoveTarget != lastOrder)
            {
                lastOrder = input.lastMoveTarget;
                Log("order to " + Place(lastOrder) + " from " + Place(SquadSoldier.SquadCentre()));
            }
            bool anyMoving = false;
            foreach (GameObject member in squad)
            {
                SquadSoldier soldier = member.GetComponent<SquadSoldier>();
                if (soldier != null && soldier.moving) anyMoving = true;
            }
            if (anyMoving && !walking) Log("walking from " + Place(SquadSoldier.SquadCentre()));
            if (!anyMoving && walking) Log("stopped at " + Place(SquadSoldier.SquadCentre()));
            walking = anyMoving;
            MissionController mission = Object.FindObjectOfType(typeof(MissionController)) as MissionController;
            if (mission == null) return;
            if (!objectivesDone && mission.AllObjectivesDone() && LevelStats.MissionRunning)
            {
                objectivesDone = true;
                Log("objectives done");
            }
            if (!extractionOpen && mission.IsExtractionActive())
            {
                extractionOpen = true;
                Log("extraction open at " + Place(mission.transform.position));
            }
            SphereCollider zone = mission.GetComponent<SphereCollider>();
            if (!inZone && extractionOpen && squad.Length > 0 && zone != null &&
                Vector3.Distance(SquadSoldier.SquadCentre(), mission.transform.position) < zone.radius)
            {
                inZone = true;
                Log("squad in the extraction at " + Place(SquadSoldier.SquadCentre()));
            }
            if (!victory && mission.IsEnded() && !LevelStats.MissionRunning && squad.Length > 0)
            {
                victory = true;
                Log("victory with the squad at " + Place(SquadSoldier.SquadCentre()));
            }
        }
    }
}
