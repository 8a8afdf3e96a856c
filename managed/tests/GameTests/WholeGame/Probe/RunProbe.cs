// What the whole-game run's check reads of the first mission (put into the boot scene of the run's
// bundles; it only looks): the squad deployed, each order the squad was given and where the squad
// stood once it had stopped walking, the objectives done, the extraction open, the squad in the
// zone (as the mission judges it), the victory and the mission's finish, each with its frame; each
// enemy killed, each hit on the squad and its shortened health bar on screen, the victory banner
// on screen, what the results screen's summary rows show, and each pause and resume.
using System.Collections.Generic;
using KorvaEngine;

namespace GameRunProbe
{
    public class RunProbe : MonoBehaviour
    {
        bool deployed, objectivesDone, extractionOpen, inZone, victory, finished;
        bool walking, bannerShown, resultsShown, paused;
        Vector3 lastOrder;
        readonly HashSet<int> enemies = new HashSet<int>(), downed = new HashSet<int>();
        readonly Dictionary<int, float> squadHealth = new Dictionary<int, float>();
        int kills;

        void Awake()
        {
            Object.DontDestroyOnLoad(gameObject);
        }

        void OnLevelWasLoaded(int level)
        {
            if (!Application.loadedLevelName.StartsWith(GameLiterals.MissionScenePrefix)) return;
            deployed = objectivesDone = extractionOpen = inZone = victory = finished = walking = bannerShown = false;
            lastOrder = Vector3.zero;
            enemies.Clear();
            downed.Clear();
            squadHealth.Clear();
            kills = 0;
        }

        // The summary rows of the results screen, once it has filled them: earned, bonus, total.
        static string SummaryRow(int row)
        {
            GameObject value = null;
            GameObject rowObject = GameObject.Find(GameLiterals.SummaryRowPrefix + row);
            if (rowObject != null)
            {
                Transform child = rowObject.transform.Find(GameLiterals.RowValueChildName);
                if (child != null) value = child.gameObject;
            }
            SpriteText text = value != null ? value.GetComponent<SpriteText>() : null;
            return text != null ? text.Text.Replace(",", "") : "none";
        }

        static string Place(Vector3 at)
        {
            return string.Format("{0:F1},{1:F1}", at.x, at.z);
        }

        static float FlashAlpha()
        {
            GameObject controller = GameObject.FindWithTag(GameLiterals.ControllerTag);
            DamageFlashOverlay flash = controller != null ? controller.GetComponent<DamageFlashOverlay>() : null;
            GUITexture strip = flash != null && flash.Edges.Length > 0 && flash.Edges[0] != null
                                   ? flash.Edges[0].guiTexture
                                   : null;
            return strip != null && strip.enabled ? strip.color.a : 0;
        }

        static void Log(string what)
        {
            Debug.Log("run: " + what + " frame=" + Time.frameCount);
        }

        void Update()
        {
            // The pause's start and end in every scene, which the check of the run's audio mix reads.
            if (PauseController.paused != paused)
            {
                paused = PauseController.paused;
                Log(paused ? "paused" : "resumed");
            }
            // The finish loads the results at once: it is seen in whichever scene comes first.
            if (victory && !finished && LevelStats.BonusAwarded)
            {
                finished = true;
                Log("finished");
            }
            if (Application.loadedLevelName == GameLiterals.ResultsSceneName && !resultsShown &&
                Time.timeSinceLevelLoad >= 1f)
            {
                resultsShown = true;
                Log(string.Format("results shown earned={0} bonus={1} total={2} kills={3} money={4}", SummaryRow(0),
                                  SummaryRow(1), SummaryRow(3), kills, LevelStats.TotalValue()));
            }
            if (!Application.loadedLevelName.StartsWith(GameLiterals.MissionScenePrefix)) return;
            // The enemies, alive or down (their bodies are retagged).
            foreach (string tag in new[] { GameLiterals.EnemySoldierTag, GameLiterals.SecondEnemyTag,
                                           GameLiterals.DeadEnemyTag })
                foreach (GameObject unit in GameObject.FindGameObjectsWithTag(tag))
                {
                    UnitBase body = unit.GetComponent<UnitBase>();
                    if (body == null) continue;
                    enemies.Add(unit.GetInstanceID());
                    if ((body.dead || body.dying) && downed.Add(unit.GetInstanceID()))
                    {
                        kills++;
                        Log("enemy down kills=" + kills + " money=" + LevelStats.TotalValue());
                    }
                }
            if (!bannerShown && GameObject.Find("Victory(Clone)") != null)
            {
                bannerShown = true;
                GUITexture banner = GameObject.Find("Victory(Clone)").GetComponent<GUITexture>();
                Log("victory banner " +
                    (banner != null && banner.texture != null ? banner.texture.name : "without a picture"));
            }
            GameObject[] squad = SquadSoldier.GetSquad();
            if (!deployed && LevelStats.SquadDeployed && squad.Length > 0)
            {
                deployed = true;
                Log("deployed squad=" + squad.Length + " at " + Place(SquadSoldier.SquadCentre()));
                Log("mission enemies=" + enemies.Count);
            }
            GameObject controller = GameObject.FindWithTag(GameLiterals.ControllerTag);
            TouchCommandInput input = controller != null ? controller.GetComponent<TouchCommandInput>() : null;
            if (input != null && input.lastMoveTarget != lastOrder)
            {
                lastOrder = input.lastMoveTarget;
                Log("order to " + Place(lastOrder) + " from " + Place(SquadSoldier.SquadCentre()));
            }
            // Each hit on a squad member (its health after, against its maximum) and, while a
            // shortened bar shows, where it is on the screen in pixels from the bottom left (its
            // fill and its full width) and how opaque the border's flash is.
            foreach (GameObject member in squad)
            {
                UnitHealth health = member.GetComponent<UnitHealth>();
                if (health == null) continue;
                float before;
                if (squadHealth.TryGetValue(member.GetInstanceID(), out before) && health.Current < before)
                    Log(string.Format("squad hit {0} health={1:F1}/{2:F1}", member.name, health.Current,
                                      health.Maximum));
                squadHealth[member.GetInstanceID()] = health.Current;
                Transform child = member.transform.Find(GameLiterals.HealthBarChildName);
                HealthBar bar = child != null ? child.GetComponent<HealthBar>() : null;
                GUITexture fill = bar != null && bar.Fill != null ? bar.Fill.guiTexture : null;
                if (fill == null || !fill.enabled || fill.color.a <= 0 || fill.pixelInset.width >= bar.FullWidth)
                    continue;
                Rect inset = fill.pixelInset;
                Vector3 at = bar.Fill.position;
                Log(string.Format("squad bar {0} fill={1:F1},{2:F1},{3:F1},{4:F1} full={5:F1} alpha={6:F2} " +
                                  "flash={7:F2}",
                                  member.name, at.x * Screen.width + inset.x, at.y * Screen.height + inset.y,
                                  inset.width, inset.height, bar.FullWidth, fill.color.a, FlashAlpha()));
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
            // As the mission judges it: a member has walked into the open zone's trigger, or the
            // squad's mean position lies inside the zone.
            SphereCollider zone = mission.GetComponent<SphereCollider>();
            if (!inZone && extractionOpen && squad.Length > 0 && zone != null &&
                (mission.SquadInZone ||
                 Vector3.Distance(SquadSoldier.SquadCentre(), mission.transform.position) < zone.radius))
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
