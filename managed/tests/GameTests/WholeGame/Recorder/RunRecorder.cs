// The recording driver of the whole-game run (only a recording's bundle carries its assembly).
// It walks a plan of taps through the game's own scenes: for the next tap it waits until the
// tap's scene has been on screen long enough, its condition holds and its target is there, logs
// where that target is in the touch script's points (from the top left of a 480 x 320 screen)
// and quits; the record command appends the tap to the script and plays everything again from
// the start. An information pop-up that opens is closed by its button before the plan goes on. A
// ground tap that gave the squad no order to its point stops the recording. The walk to the
// opened extraction is tapped again each time the squad stopped outside the zone, until the
// mission ends. Once every tap of the plan has been seen it logs the named checkpoints' frames of
// the whole run and quits.
using System.Collections.Generic;
using KorvaEngine;

namespace GameRunRecorder
{
    public class RunRecorder : MonoBehaviour
    {
        // A tap: the scene it is made in, the seconds of game time that scene is on screen first,
        // what must hold first (none: nothing), and what is tapped ("button NAME": a scene object
        // by name, seen by its button's camera; "calls METHOD": the shown button that calls the
        // method; "level N": the level list's tile of slot N; "ground": the open ground the main
        // camera shows at a fixed place of the screen; "extraction": the ground at the open
        // extraction zone, or as far toward it as the screen shows). A tap with an end condition
        // is made again whenever it is ready, until that condition holds.
        struct Tap
        {
            public string scene, target, checkpoint;
            public float wait;
            public System.Func<bool> ready, finished;
            public Tap(string scene, float wait, string target, string checkpoint, System.Func<bool> ready = null,
                       System.Func<bool> finished = null)
            {
                this.scene = scene;
                this.wait = wait;
                this.target = target;
                this.checkpoint = checkpoint;
                this.ready = ready;
                this.finished = finished;
            }
        }

        const string FirstMission = GameLiterals.MissionScenePrefix + "01";
        // The ground tap's place on the screen (shares of its width and height from the bottom
        // left), clear of the HUD's buttons.
        const float OrderAcross = 0.6f, OrderUp = 0.4f;
        static Vector3 orderPoint;

        // The boot scene goes on to the title by itself (no cloud files to wait for).
        static readonly Tap[] Plan = {
            new Tap(GameLiterals.MainMenuSceneName, 1.5f, "button Level List Button", "title"),
            new Tap(GameLiterals.LevelListSceneName, 1.5f, "level 0", "levellist"),
            new Tap(GameLiterals.BarracksSceneName, 2.0f, "button Start Button", "barracks"),
            new Tap(FirstMission, 1.0f, "calls OpenBriefing", "mission"),
            new Tap(FirstMission, 0f, "button Briefing Close Button", "briefing", BriefingAtRest),
            new Tap(FirstMission, 0f, "ground", "deployed", () => LevelStats.SquadDeployed),
            new Tap(FirstMission, 0f, "enemy", "fight", EnemyDue, EnemiesDown),
            new Tap(FirstMission, 0f, "extraction", "extraction", ExtractionDue, MissionEnded),
            new Tap(GameLiterals.ResultsSceneName, 4.0f, "button Continue Button", "results"),
        };

        // The briefing up with the tactical map drawn over its picture, a few frames at rest.
        static int briefingShownFrame = -1;
        static bool BriefingAtRest()
        {
            OverlayPanel briefing = Object.FindObjectOfType(typeof(OverlayPanel)) as OverlayPanel;
            if (briefing == null || !briefing.IsShown)
            {
                briefingShownFrame = -1;
                return false;
            }
            if (briefingShownFrame < 0) briefingShownFrame = Time.frameCount;
            return Time.frameCount - briefingShownFrame >= 10;
        }

        static MissionController Mission()
        {
            return Object.FindObjectOfType(typeof(MissionController)) as MissionController;
        }

        static bool SquadWalking()
        {
            foreach (GameObject member in SquadSoldier.GetSquad())
            {
                SquadSoldier soldier = member.GetComponent<SquadSoldier>();
                if (soldier != null && soldier.moving) return true;
            }
            return false;
        }

        // The frames a walk is given to start after its tap before the squad counts as stopped.
        const int WalkStartFrames = 30;
        static int lastOrderFrame = -1000;

        // The zone is open and the squad is not walking to it (the first time: whatever it does).
        static bool ExtractionDue()
        {
            MissionController mission = Mission();
            if (mission == null || !mission.IsExtractionActive() || mission.IsEnded()) return false;
            if (extractionTaps == 0) return true;
            return Time.frameCount - lastOrderFrame >= WalkStartFrames && !SquadWalking();
        }

        static int extractionTaps;

        // What fights the squad and still stands: the living enemies, by the objectives' two enemy
        // tags, and the gun nests (buildings of the first group with a gun) with health left.
        static List<Transform> LivingEnemies()
        {
            List<Transform> living = new List<Transform>();
            foreach (string tag in new[] { GameLiterals.EnemySoldierTag, GameLiterals.SecondEnemyTag })
                foreach (GameObject unit in GameObject.FindGameObjectsWithTag(tag))
                    if (Alive(unit.transform)) living.Add(unit.transform);
            foreach (GameObject nest in GameObject.FindGameObjectsWithTag(GameLiterals.FirstStructureTag))
                if (nest.GetComponentInChildren<TurretBase>() != null && Alive(nest.transform))
                    living.Add(nest.transform);
            return living;
        }

        static bool Alive(Transform target)
        {
            if (target == null) return false;
            UnitBase unit = target.GetComponent<UnitBase>();
            if (unit != null) return !unit.dead && !unit.dying;
            UnitHealth health = target.GetComponent<UnitHealth>();
            return health != null && health.Current > 0;
        }

        static bool EnemiesDown()
        {
            return LivingEnemies().Count == 0;
        }

        // An enemy to set the squad on: the squad has deployed and its leader holds no living
        // target, and a while has passed since the last such tap.
        const int EnemyTapFrames = 45;
        static int lastEnemyTapFrame = -1000;  // -1000 until the first enemy tap
        static bool EnemyDue()
        {
            if (!LevelStats.SquadDeployed || Time.frameCount - lastEnemyTapFrame < EnemyTapFrames) return false;
            GameObject[] squad = SquadSoldier.GetSquad();
            if (squad.Length == 0) return false;
            UnitBase leader = squad[0].GetComponent<UnitBase>();
            return leader == null || !Alive(leader.target);
        }

        // The tap zone of the living enemy nearest the squad that a tap would reach (no other
        // collider of the target layers in front of it), inside the play area of the screen: a
        // unit's hit zone, a nest's own body.
        static GameObject EnemyZone()
        {
            Camera main = Camera.main;
            if (main == null) return null;
            int mask = (1 << LayerMask.NameToLayer(GameLiterals.FirstTargetLayer)) |
                       (1 << LayerMask.NameToLayer(GameLiterals.SecondTargetLayer)) |
                       (1 << LayerMask.NameToLayer(GameLiterals.ThirdTargetLayer));
            Vector3 centre = SquadSoldier.SquadCentre();
            GameObject best = null;
            float nearest = float.MaxValue;
            foreach (Transform enemy in LivingEnemies())
            {
                float d = Vector3.Distance(enemy.position, centre);
                if (d >= nearest) continue;
                List<Transform> zones = new List<Transform>();
                if (enemy.GetComponent<UnitBase>() == null) zones.Add(enemy);
                foreach (Transform child in enemy)
                    if (child.gameObject.CompareTag(GameLiterals.UnitHitZoneTag)) zones.Add(child);
                foreach (Transform child in zones)
                {
                    if (child.collider == null) continue;
                    Vector3 screen = main.WorldToScreenPoint(child.collider.bounds.center);
                    if (screen.z <= 0 || screen.x < 0.1f * Screen.width || screen.x > 0.9f * Screen.width ||
                        screen.y < 0.15f * Screen.height || screen.y > 0.8f * Screen.height)
                        continue;
                    RaycastHit hit;
                    if (!Physics.Raycast(main.ScreenPointToRay(screen), out hit, GameSettings.RayLength, mask) ||
                        hit.collider != child.collider)
                        continue;
                    nearest = d;
                    best = child.gameObject;
                }
            }
            return best;
        }

        static bool MissionEnded()
        {
            MissionController mission = Mission();
            return mission == null || mission.IsEnded();
        }

        // The ground at the zone when the main camera shows it inside the play area (clear of the
        // HUD's rows and corners), else the farthest point toward it from the squad's centre that
        // it shows there.
        static GameObject TowardExtraction()
        {
            MissionController mission = Mission();
            return mission != null ? TowardPoint(mission.transform.position) : null;
        }

        // How far the squad walks toward an enemy that no tap reaches on screen.
        const float EnemyWalkLength = 15f;
        // Set when the enemy step found no enemy on screen and walks toward one instead.
        static bool enemyWalk;

        static GameObject TowardPoint(Vector3 to)
        {
            Camera main = Camera.main;
            if (main == null) return null;
            Vector3 from = SquadSoldier.SquadCentre();
            for (float share = 1f; share > 0.05f; share *= 0.8f)
            {
                Vector3 screen = main.WorldToScreenPoint(from + (to - from) * share);
                if (screen.z <= 0 || screen.x < 0.15f * Screen.width || screen.x > 0.85f * Screen.width ||
                    screen.y < 0.2f * Screen.height || screen.y > 0.75f * Screen.height)
                    continue;
                GameObject ground = GroundUnder(new Vector2(screen.x, screen.y));
                if (ground != null) return ground;
            }
            return null;
        }

        static PopupAnimator OpenPopup()
        {
            foreach (Object found in Object.FindObjectsOfType(typeof(PopupAnimator)))
                if (((PopupAnimator)found).Idle) return (PopupAnimator)found;
            return null;
        }

        // The barracks after the results: the run's end.
        const float EndWait = 2.0f;
        // Mid-mission: the squad two seconds into its walk to the extraction.
        const int MidMissionFrames = 60;

        // The taps the script played so far already holds (set by the record command): for those
        // the driver only waits for the tap to arrive.
        static readonly int Planned = int.Parse(System.Environment.GetEnvironmentVariable("KORVA_RECORD_TAPS") ?? "0");

        int tapsSeen;
        int lastTapFrame = -1000;
        const int TapSettleFrames = 10;
        int planIndex;
        bool popupDue;
        int popupsSeen;
        int orderCheckFrame = -1;
        int dueLogged = -1;
        int barracksVisits;
        bool missionDeployedSeen;
        bool victoryLogged, midMissionLogged, firefightLogged;
        int victoryFrame = -1;
        const int VictoryBannerFrames = 14;
        // The squad firing on the first enemy it was set on, a second and a half after the tap.
        const int FirefightFrames = 45;
        static int firstEnemyTapFrame = -1;
        bool hitLogged;
        // The hit on the squad: the frame where the border's flash and a soldier's shortened bar
        // both show clearly (the flash at least this opaque, the bar at most this full and faded
        // in), for a few frames on end: a frame's picture shows the overlays a frame or two late.
        const float HitFlashAlpha = 0.2f, HitBarFill = 0.9f, HitBarAlpha = 0.3f;
        const int HitFrames = 3;
        int hitShownFrames;

        static bool HitShows()
        {
            GameObject controller = GameObject.FindWithTag(GameLiterals.ControllerTag);
            DamageFlashOverlay flash = controller != null ? controller.GetComponent<DamageFlashOverlay>() : null;
            GUITexture strip = flash != null && flash.Edges.Length > 0 && flash.Edges[0] != null
                                   ? flash.Edges[0].guiTexture
                                   : null;
            if (strip == null || !strip.enabled || strip.color.a < HitFlashAlpha) return false;
            foreach (GameObject member in SquadSoldier.GetSquad())
            {
                Transform child = member.transform.Find(GameLiterals.HealthBarChildName);
                HealthBar bar = child != null ? child.GetComponent<HealthBar>() : null;
                GUITexture fill = bar != null && bar.Fill != null ? bar.Fill.guiTexture : null;
                if (fill != null && fill.enabled && fill.color.a >= HitBarAlpha &&
                    fill.pixelInset.width <= HitBarFill * bar.FullWidth)
                    return true;
            }
            return false;
        }
        readonly List<string> checkpoints = new List<string>();

        void Awake()
        {
            Object.DontDestroyOnLoad(gameObject);
        }

        void OnLevelWasLoaded(int level)
        {
            if (Application.loadedLevelName == GameLiterals.BarracksSceneName) barracksVisits++;
        }

        void Checkpoint(string name)
        {
            checkpoints.Add(name + " " + Time.frameCount);
        }

        static Camera RayCamera()
        {
            if (UIManager.Exists && UIManager.Instance.rayCamera != null) return UIManager.Instance.rayCamera;
            return Camera.main;
        }

        // The ground under a screen point as the main camera shows it (its point kept), or null.
        static GameObject GroundUnder(Vector2 screen)
        {
            Camera main = Camera.main;
            RaycastHit hit;
            if (main == null ||
                !Physics.Raycast(main.ScreenPointToRay(new Vector3(screen.x, screen.y, 0)), out hit,
                                 GameSettings.RayLength, 1 << LayerMask.NameToLayer(GameLiterals.GroundLayer)))
                return null;
            orderPoint = hit.point;
            return hit.collider.gameObject;
        }

        static bool Usable(UIPushButton push)
        {
            return push == null || (push.ControlState != UIPushButton.ButtonState.Disabled && !push.IsHidden());
        }

        static GameObject Find(string target)
        {
            if (target.StartsWith("button "))
            {
                GameObject button = GameObject.Find(target.Substring(7));
                if (button == null || !Usable(button.GetComponent<UIPushButton>())) return null;
                return button;
            }
            if (target.StartsWith("calls "))
            {
                string method = target.Substring(6);
                foreach (Object found in Object.FindObjectsOfType(typeof(UIPushButton)))
                {
                    UIPushButton push = (UIPushButton)found;
                    if (push.targetMethod == method && push.gameObject.active && Usable(push)) return push.gameObject;
                }
                return null;
            }
            if (target == "ground")
                return GroundUnder(new Vector2(OrderAcross * Screen.width, OrderUp * Screen.height));
            if (target == "extraction") return TowardExtraction();
            if (target == "enemy")
            {
                // No enemy a tap reaches on screen: the squad walks toward the nearest one.
                enemyWalk = false;
                GameObject zone = EnemyZone();
                if (zone != null) return zone;
                List<Transform> living = LivingEnemies();
                if (living.Count == 0 || SquadWalking()) return null;
                Vector3 centre = SquadSoldier.SquadCentre();
                living.Sort((a, b) => Vector3.Distance(a.position, centre)
                                          .CompareTo(Vector3.Distance(b.position, centre)));
                // A short walk, until the enemy comes on screen: a squad walked as far as the
                // screen shows would meet the post at close range.
                Vector3 toward = living[0].position - centre;
                GameObject ground = TowardPoint(centre + toward * Mathf.Min(1f, EnemyWalkLength / toward.magnitude));
                enemyWalk = ground != null;
                return ground;
            }
            if (target.StartsWith("level "))
            {
                int slot = int.Parse(target.Substring(6));
                foreach (Object found in Object.FindObjectsOfType(typeof(LevelLoaderButton)))
                {
                    LevelLoaderButton tile = (LevelLoaderButton)found;
                    if (tile.slot == slot && tile.gameObject.active) return tile.gameObject;
                }
            }
            return null;
        }

        // Null when the target is off the screen: no finger could tap it there.
        static string Point(GameObject target, string name)
        {
            Camera view = RayCamera();
            UIPushButton push = target.GetComponent<UIPushButton>();
            if (push != null && push.viewCamera != null) view = push.viewCamera;
            Vector3 world = target.collider != null ? target.collider.bounds.center : target.transform.position;
            if (name == "enemy") view = Camera.main;
            if (name == "ground" || name == "extraction" || (name == "enemy" && enemyWalk))
            {
                view = Camera.main;
                world = orderPoint;
            }
            Vector3 screen = view.WorldToScreenPoint(world);
            if (screen.z <= 0 || screen.x < 0 || screen.y < 0 || screen.x >= Screen.width || screen.y >= Screen.height)
                return null;
            float scale = Screen.width / 480f;
            return string.Format("{0:F0} {1:F0}", screen.x / scale, (Screen.height - screen.y) / scale);
        }

        void Update()
        {
            for (int i = 0; i < Input.touchCount; i++)
            {
                // The order goes where the ground lies under the lifted finger in that frame.
                if (Input.GetTouch(i).phase == TouchPhase.Ended && orderCheckFrame >= 0)
                    GroundUnder(Input.GetTouch(i).position);
                if (Input.GetTouch(i).phase != TouchPhase.Began) continue;
                tapsSeen++;
                lastTapFrame = Time.frameCount;
                if (!popupDue && planIndex < Plan.Length)
                {
                    Tap tap = Plan[planIndex];
                    if (tap.target == "ground" || tap.target == "extraction" || (tap.target == "enemy" && enemyWalk))
                    {
                        orderCheckFrame = Time.frameCount + 4;
                        lastOrderFrame = Time.frameCount;
                    }
                    if (tap.target == "extraction") extractionTaps++;
                    if (tap.target == "enemy")
                    {
                        if (firstEnemyTapFrame < 0 && !enemyWalk) firstEnemyTapFrame = Time.frameCount;
                        lastEnemyTapFrame = Time.frameCount;
                    }
                    if (tap.finished == null) planIndex++;
                }
                popupDue = false;
            }
            if (orderCheckFrame >= 0 && Time.frameCount >= orderCheckFrame)
            {
                orderCheckFrame = -1;
                CheckOrder();
            }
            string scene = Application.loadedLevelName;
            if (scene.StartsWith(GameLiterals.MissionScenePrefix))
            {
                if (LevelStats.SquadDeployed) missionDeployedSeen = true;
                if (!midMissionLogged && extractionTaps > 0 && Time.frameCount - lastOrderFrame >= MidMissionFrames)
                {
                    midMissionLogged = true;
                    Checkpoint("midmission");
                }
                hitShownFrames = LevelStats.MissionRunning && HitShows() ? hitShownFrames + 1 : 0;
                if (!hitLogged && hitShownFrames >= HitFrames)
                {
                    hitLogged = true;
                    Checkpoint("hit");
                }
                if (!firefightLogged && firstEnemyTapFrame >= 0 &&
                    Time.frameCount - firstEnemyTapFrame >= FirefightFrames)
                {
                    firefightLogged = true;
                    Checkpoint("firefight");
                }
                // The victory: its banner a moment after the battle froze.
                if (victoryFrame < 0 && missionDeployedSeen && !LevelStats.MissionRunning)
                    victoryFrame = Time.frameCount;
                if (!victoryLogged && victoryFrame >= 0 && Time.frameCount - victoryFrame >= VictoryBannerFrames)
                {
                    victoryLogged = true;
                    Checkpoint("victory");
                }
            }
            if (planIndex >= Plan.Length)
            {
                if (scene == GameLiterals.BarracksSceneName && barracksVisits >= 2 &&
                    Time.timeSinceLevelLoad >= EndWait)
                {
                    Checkpoint("nextbarracks");
                    Debug.Log("recorder: done frame=" + Time.frameCount +
                              " checkpoints=" + string.Join(",", checkpoints.ToArray()));
                    Application.Quit();
                    enabled = false;
                }
                return;
            }
            // A tap made again until its end: past it once that holds.
            if (Plan[planIndex].finished != null && scene == Plan[planIndex].scene && Plan[planIndex].finished())
            {
                planIndex++;
                return;
            }
            // A tap is lifted two frames after it began and acts then: the next one waits for it.
            if (Time.frameCount - lastTapFrame < TapSettleFrames) return;
            // An open pop-up comes first: its button closes it.
            string targetName, checkpoint;
            if (OpenPopup() != null)
            {
                popupDue = true;
                targetName = "button Popup Close Button";
                checkpoint = "popup";
            }
            else
            {
                Tap tap = Plan[planIndex];
                if (scene != tap.scene || Time.timeSinceLevelLoad < tap.wait) return;
                if (tap.ready != null && !tap.ready()) return;
                targetName = tap.target;
                checkpoint = tap.finished != null && extractionTaps > 0 ? null : tap.checkpoint;
                // The fight's checkpoint is its first tap.
                if (tap.target == "enemy" && lastEnemyTapFrame != -1000) checkpoint = null;
            }
            GameObject target = Find(targetName);
            if (target == null) return;
            if (dueLogged < tapsSeen)
            {
                dueLogged = tapsSeen;
                // Each pop-up's frame under its own name: "popup", then "popup2" and on.
                if (checkpoint == "popup" && ++popupsSeen > 1) checkpoint += popupsSeen;
                if (checkpoint != null) Checkpoint(checkpoint);
            }
            if (tapsSeen < Planned) return;
            string point = Point(target, targetName);
            if (point == null)
                Debug.Log(string.Format("recorder: off screen step={0} frame={1} ({2} in {3})", tapsSeen,
                                        Time.frameCount, targetName, scene));
            else
                Debug.Log(string.Format("recorder: tap step={0} frame={1} at {2} ({3} in {4})", tapsSeen,
                                        Time.frameCount, point, targetName, scene));
            Application.Quit();
            enabled = false;
        }

        // The ground tap just played must have sent the squad to its point.
        void CheckOrder()
        {
            GameObject controller = GameObject.FindWithTag(GameLiterals.ControllerTag);
            TouchCommandInput input = controller != null ? controller.GetComponent<TouchCommandInput>() : null;
            Vector3 got = input != null ? input.lastMoveTarget : Vector3.zero;
            if (input == null || (got - orderPoint).magnitude > 0.5f)
            {
                Debug.Log(string.Format("recorder: order missed frame={0} (the squad was sent to {1}, not {2})",
                                        Time.frameCount, got, orderPoint));
                Application.Quit();
                enabled = false;
            }
        }
    }
}
