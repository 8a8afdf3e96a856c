// Every mission of the campaign played on the game's bundle (with the missions' grid), seeded and
// on the manual clock, with the advisor's taps, from its loading to the results scene: each
// objective must have been met by play (its enemies killed, its targets and buildings destroyed,
// its waves released and killed, its zone reached), the mission won, and the results' rows must
// show the mission's takings. KORVA_CAMPAIGN_LEVELS names the levels one host process plays
// ("1,2,3"); KORVA_CAMPAIGN_DEFEAT names one it plays to a defeat instead: the squad walks into
// the enemy's fire without shooting back. With KORVA_CAMPAIGN_LEAVE set the player then goes on
// from the results to the barracks and leaves it, and must find the title again.
using System;
using System.Collections.Generic;
using System.Linq;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using Object = KorvaEngine.Object;

namespace GameTests.Campaign
{
    [TestFixture]
    public class CampaignMissionTests
    {
        // Game time a mission may take (frames of 1/30 s), and the results' first seconds.
        const int MissionFrames = 30 * 300;
        const int ResultsFrames = 30 * 2;
        // A mission named for its river marks where the squad's way crosses it (a bridge or a ford):
        // its scale is the crossing's length along the way east and its width across it.
        const string RiverCrossingName = "River 1 Crossing";
        // The frame of each mission kept for a look by eye: the squad just deployed.
        const int DeployedFrameDelay = 5;
        // The look of a frozen lake's ice on the ground.
        const string IceLookName = "Mission Ice Look";
        // A soldier's body: as wide as his collider, as tall as his model.
        const float SoldierWidth = 1.6f, SoldierHeight = 7.5f;

        static int[] Levels(string variable)
        {
            string text = Environment.GetEnvironmentVariable(variable) ?? "";
            return text.Split(new[] { ',' }, StringSplitOptions.RemoveEmptyEntries).Select(int.Parse).ToArray();
        }

        public static IEnumerable<int> WonLevels()
        {
            return Levels("KORVA_CAMPAIGN_LEVELS");
        }

        public static IEnumerable<int> LostLevels()
        {
            return Levels("KORVA_CAMPAIGN_DEFEAT");
        }

        public static IEnumerable<int> TapZoneLevels()
        {
            return Levels("KORVA_CAMPAIGN_TAP_ZONES");
        }

        public static IEnumerable<int> AttackTapLevels()
        {
            return Levels("KORVA_CAMPAIGN_ATTACK_TAPS");
        }

        // What the mission held and what became of it, seen every frame it ran.
        class Tally
        {
            public readonly HashSet<GameObject> enemies = new HashSet<GameObject>(),
                                                secondEnemies = new HashSet<GameObject>();
            public readonly HashSet<GameObject> targets = new HashSet<GameObject>(), marked = new HashSet<GameObject>();
            public readonly HashSet<GameObject> groupA = new HashSet<GameObject>(), groupB = new HashSet<GameObject>();
            public readonly HashSet<GameObject> third = new HashSet<GameObject>();
            public int waveIndex, spawners;
            // Each message between waves as it showed: the waves released before it, whether the
            // game stood still under it, and its wave line.
            public readonly List<string> waveMessages = new List<string>();
            readonly HashSet<int> messagesSeen = new HashSet<int>();
            // The squad's members as deployed, and each label the hint popup put up over the field
            // with the place it stood (a soldier's fall is said over the body).
            public readonly HashSet<GameObject> squad = new HashSet<GameObject>();
            public readonly List<string> labels = new List<string>();
            readonly HashSet<int> labelsSeen = new HashSet<int>();
            // Where each squad member crossed the line of a river's crossing (its z there) while a
            // target stood, and after the last fell, with the side each stood on the frame before.
            public readonly List<float> crossings = new List<float>();
            public readonly List<float> laterCrossings = new List<float>();
            // The deployer's child marks while it waits, and where the squad stood, in the world and
            // on the screen, the frame it was deployed.
            public Vector3[] marks = new Vector3[0];
            public Vector3[] deployedAt, deployedOnScreen;
            public Vector2 soldierOnScreen;
            public bool river;
            public float crossingZ, crossingHalfWidth;
            // The frame the squad stood deployed in, and the rim points of the frozen lake nearest
            // to it that lay off the screen in the first frame kept (null: the mission has no ice).
            public int deployedFrame = -1;
            bool lakeLooked;
            public List<Vector3> lakeRimOffScreen;
            // The squad's living members at the last frame of the mission.
            public string[] alive = new string[0];
            readonly Dictionary<GameObject, bool> eastOfCrossing = new Dictionary<GameObject, bool>();
            // Each press on the HUD and the text shown for it.
            public readonly List<string> presses = new List<string>();
            public bool reachedZone, victoryShown, defeatShown, won, squadLost;

            void SeeTheLake()
            {
                Vector3 centre = SquadSoldier.SquadCentre();
                Renderer lake = Object.FindObjectsOfType(typeof(Renderer))
                                    .Cast<Renderer>()
                                    .Where(r => r.sharedMaterial != null && r.sharedMaterial.name == IceLookName)
                                    .OrderBy(r => Vector3.Distance(r.bounds.center, centre))
                                    .FirstOrDefault();
                if (lake == null) return;
                // The sheet's own half size, the ice drawn within it (the box round the turned sheet
                // reaches past its corners).
                Vector3 middle = lake.bounds.center;
                float half = lake.GetComponent<MeshFilter>().sharedMesh.bounds.extents.x * lake.transform.lossyScale.x;
                lakeRimOffScreen =
                    new[] { middle, middle + Vector3.right * half, middle - Vector3.right * half,
                            middle + Vector3.forward * half, middle - Vector3.forward * half }
                        .Where(p =>
                        {
                            Vector3 at = Camera.main.WorldToScreenPoint(p);
                            return at.z <= 0 || at.x < 0 || at.x > Screen.width || at.y < 0 || at.y > Screen.height;
                        })
                        .ToList();
            }

            public void Said(string what, string text)
            {
                presses.Add(what + ": \"" + text + "\"");
            }
            public int money;
            // The clip the music object played, the cues the controller's music player was asked for
            // and the clip its source played for them.
            public string music = "", cueClip = "";
            public int cues;
            // The move orders the squad was given while a target still stood, with the nearest
            // target's distance from the order's point and from the squad as it was given.
            public readonly List<string> movesWhileTargetsStood = new List<string>();
            Vector3 lastMove = new Vector3(float.NaN, 0, 0);
            public ObjectiveType[] objectives = new ObjectiveType[0];
            public bool[] done = new bool[0];

            void SeeMoveOrder()
            {
                GameObject controller = GameObject.FindWithTag(GameLiterals.ControllerTag);
                TouchCommandInput input = controller != null ? controller.GetComponent<TouchCommandInput>() : null;
                if (input == null || input.LastMoveTarget == lastMove) return;
                bool first = float.IsNaN(lastMove.x);
                lastMove = input.LastMoveTarget;
                List<Transform> living = MissionTapAdvisor.LivingTargets();
                if (first || living.Count == 0 || SquadSoldier.GetSquad().Length == 0) return;
                Vector3 centre = SquadSoldier.SquadCentre();
                Transform nearest = living.OrderBy(t => Vector3.Distance(t.position, centre)).First();
                movesWhileTargetsStood.Add(string.Format(
                    "to {0}, {1:F0} from {2}, which stood {3:F0} from the squad", lastMove,
                    Vector3.Distance(lastMove, nearest.position), nearest.name,
                    Vector3.Distance(centre, nearest.position)));
            }

            static void Add(HashSet<GameObject> into, string tag)
            {
                foreach (GameObject o in GameObject.FindGameObjectsWithTag(tag)) into.Add(o);
            }

            public void See(MissionController mission)
            {
                Add(enemies, GameLiterals.EnemySoldierTag);
                Add(secondEnemies, GameLiterals.SecondEnemyTag);
                foreach (GameObject o in GameObject.FindGameObjectsWithTag(GameLiterals.ObjectiveTag))
                {
                    targets.Add(o);
                    ObjectiveTarget target = o.GetComponent<ObjectiveTarget>();
                    if (target != null && target.statKind == ObjectiveTarget.MarkedKind) marked.Add(o);
                }
                Add(groupA, GameLiterals.FirstStructureTag);
                Add(groupB, GameLiterals.SecondStructureTag);
                Add(third, GameLiterals.ThirdGroupTag);
                objectives = mission.Objectives;
                done = (bool[])mission.ObjectiveDone.Clone();
                waveIndex = mission.WaveIndex;
                spawners = mission.WaveSpawners.Length;
                GameObject deployer = GameObject.Find("Squad Deployer");
                if (deployer != null)
                    marks = Enumerable.Range(0, deployer.transform.childCount)
                                .Select(k => deployer.transform.GetChild(k).position)
                                .ToArray();
                GameObject[] members = SquadSoldier.GetSquad();
                if (deployedAt == null && members.Length > 0 && Camera.main != null)
                {
                    deployedAt = members.Select(m => m.transform.position).ToArray();
                    deployedOnScreen = deployedAt.Select(p => Camera.main.WorldToScreenPoint(p)).ToArray();
                    // A soldier's drawn width (his body's) and height there, in pixels.
                    Vector3 feet = deployedOnScreen[0];
                    Vector3 side = Camera.main.WorldToScreenPoint(deployedAt[0] + Vector3.right * SoldierWidth);
                    Vector3 head = Camera.main.WorldToScreenPoint(deployedAt[0] + Vector3.up * SoldierHeight);
                    soldierOnScreen = new Vector2(Math.Abs(side.x - feet.x), Math.Abs(head.y - feet.y));
                }
                if (deployedAt != null && deployedFrame < 0) deployedFrame = EngineHost.frameCount;
                if (!lakeLooked && deployedFrame >= 0 && EngineHost.frameCount >= deployedFrame + DeployedFrameDelay)
                {
                    lakeLooked = true;
                    SeeTheLake();
                }
                foreach (GameObject member in members) squad.Add(member);
                GameObject crossing = GameObject.Find(RiverCrossingName);
                if (crossing != null)
                {
                    river = true;
                    crossingZ = crossing.transform.position.z;
                    crossingHalfWidth = crossing.transform.localScale.z / 2;
                }
                alive = SquadSoldier.GetSquad().Select(m => m.name).ToArray();
                if (crossing != null)
                    foreach (GameObject member in SquadSoldier.GetSquad())
                    {
                        bool east = member.transform.position.x > crossing.transform.position.x;
                        bool was;
                        if (eastOfCrossing.TryGetValue(member, out was) && was != east)
                            (MissionTapAdvisor.LivingTargets().Any() ? crossings : laterCrossings)
                                .Add(member.transform.position.z);
                        eastOfCrossing[member] = east;
                    }
                foreach (Object found in Object.FindObjectsOfType(typeof(WorldToScreenFollower)))
                {
                    WorldToScreenFollower label = (WorldToScreenFollower)found;
                    if (!string.IsNullOrEmpty(label.text) && labelsSeen.Add(label.GetInstanceID()))
                        labels.Add(label.text);
                }
                GameObject message = GameObject.FindWithTag(GameLiterals.InGameMessageTag);
                Transform line = message != null ? message.transform.Find("Message Wave") : null;
                SpriteText wave = line != null ? line.GetComponent<SpriteText>() : null;
                if (wave != null && !string.IsNullOrEmpty(wave.Text) && messagesSeen.Add(message.GetInstanceID()))
                    waveMessages.Add(string.Format("after wave {0}: paused {1}: \"{2}\"", mission.WaveIndex,
                                                   PauseController.IsPaused(), wave.Text));
                // As the mission judges it: a member has walked into the open zone's trigger, or the
                // squad's mean position lies inside the zone.
                SphereCollider zone = mission.GetComponent<SphereCollider>();
                if (mission.IsExtractionActive() && SquadSoldier.GetSquad().Length > 0 && zone != null &&
                    (mission.SquadInZone ||
                     Vector3.Distance(SquadSoldier.SquadCentre(), mission.transform.position) < zone.radius))
                    reachedZone = true;
                if (GameObject.Find("Victory(Clone)") != null) victoryShown = true;
                if (GameObject.Find("Defeat(Clone)") != null) defeatShown = true;
                money = LevelStats.TotalValue();
                GameObject musicObject = GameObject.FindWithTag(GameLiterals.MusicTag);
                AudioSource musicSource = musicObject != null ? musicObject.audio : null;
                if (musicSource != null && musicSource.isPlaying && musicSource.clip != null)
                    music = musicSource.clip.name;
                GameObject controller = GameObject.FindWithTag(GameLiterals.ControllerTag);
                MusicPlayer player = controller != null ? controller.GetComponent<MusicPlayer>() : null;
                if (player != null)
                {
                    cues = player.cuesPlayed;
                    AudioSource cue = player.audio;
                    if (cue != null && cue.isPlaying && cue.clip != null) cueClip = cue.clip.name;
                }
                SeeMoveOrder();
                // Lost once a deployed squad has no member left (the flag may stand from the
                // mission before until this one's squad deploys).
                if (squad.Count > 0 && LevelStats.SquadDeployed && SquadSoldier.GetSquad().Length == 0)
                    squadLost = true;
                won = LevelStats.BonusAwarded;
            }
        }

        static bool Dead(GameObject o)
        {
            if (o == null) return true;
            UnitBase unit = o.GetComponent<UnitBase>();
            return unit != null && (unit.dead || unit.dying);
        }

        // Gone, or left standing as a wreck without health.
        static bool Destroyed(GameObject o)
        {
            if (o == null) return true;
            UnitHealth health = o.GetComponent<UnitHealth>();
            return health != null && health.Current <= 0;
        }

        static string Names(IEnumerable<GameObject> objects)
        {
            return string.Join(", ", objects.Select(o => o == null ? "(gone)" : o.name).ToArray());
        }

        // A squad member's place and target, for a play that did not end.
        static string Where(GameObject member)
        {
            UnitBase unit = member.GetComponent<UnitBase>();
            Transform target = unit != null ? unit.target : null;
            return member.name + " at " + member.transform.position + (target != null ? " on " + target.name : "");
        }

        // With KORVA_CAMPAIGN_CAPTURES set, a frame soon after each message between waves and
        // each label first showed, as PNG files in that folder, for a look by eye.
        static int capturedMessages, capturedLabels, captureAt = -1, deployedAt = -1;

        // With KORVA_CAMPAIGN_CAPTURES set, the frame now, named for what it shows.
        static void CaptureNow(string what)
        {
            string folder = Environment.GetEnvironmentVariable("KORVA_CAMPAIGN_CAPTURES");
            if (string.IsNullOrEmpty(folder)) return;
            System.IO.Directory.CreateDirectory(folder);
            EngineHost.CaptureFrame(System.IO.Path.Combine(
                folder, string.Format("{0}-frame{1}-{2}x{3}.png", what, EngineHost.frameCount, Screen.width,
                                      Screen.height)));
        }

        static void Capture(int level, Tally tally)
        {
            string folder = Environment.GetEnvironmentVariable("KORVA_CAMPAIGN_CAPTURES");
            if (string.IsNullOrEmpty(folder)) return;
            if (deployedAt < 0 && tally.deployedAt != null) deployedAt = EngineHost.frameCount;
            if (deployedAt >= 0 && EngineHost.frameCount == deployedAt + DeployedFrameDelay)
            {
                System.IO.Directory.CreateDirectory(folder);
                EngineHost.CaptureFrame(System.IO.Path.Combine(
                    folder, string.Format("level{0:00}-deployed-{1}x{2}.png", level, Screen.width, Screen.height)));
            }
            // With KORVA_CAMPAIGN_CAPTURE_EVERY=N also every Nth frame of the play, so that two
            // engines' captures of the same missions compare frame for frame.
            int every;
            if (int.TryParse(Environment.GetEnvironmentVariable("KORVA_CAMPAIGN_CAPTURE_EVERY"), out every) &&
                every > 0 && EngineHost.frameCount % every == 0)
            {
                System.IO.Directory.CreateDirectory(folder);
                EngineHost.CaptureFrame(System.IO.Path.Combine(folder, string.Format(
                    "level{0:00}-every-frame{1:00000}-{2}x{3}.png", level, EngineHost.frameCount, Screen.width,
                    Screen.height)));
            }
            // A message is closed by the advisor within a few frames; a label grows in first.
            if (tally.waveMessages.Count > capturedMessages) captureAt = EngineHost.frameCount + 2;
            else if (tally.labels.Count > capturedLabels) captureAt = EngineHost.frameCount + 30;
            capturedMessages = tally.waveMessages.Count;
            capturedLabels = tally.labels.Count;
            if (EngineHost.frameCount != captureAt) return;
            System.IO.Directory.CreateDirectory(folder);
            EngineHost.CaptureFrame(System.IO.Path.Combine(
                folder, string.Format("level{0}-frame{1}-{2}x{3}.png", level, captureAt, Screen.width, Screen.height)));
        }

        // Loads the mission, closes its pop-ups and plays it with the advisor until the results
        // scene has loaded and shown its first seconds.
        static Tally Play(int level, bool holdFire, out MissionTapAdvisor advisor)
        {
            return Play(level, holdFire, false, out advisor);
        }

        static Tally Play(int level, bool holdFire, bool pressTheHud, out MissionTapAdvisor advisor)
        {
            return Play(level, new MissionTapAdvisor { holdFire = holdFire }, pressTheHud, out advisor);
        }

        static Tally Play(int level, MissionTapAdvisor chosen, out MissionTapAdvisor advisor)
        {
            return Play(level, chosen, false, out advisor);
        }

        static Tally Play(int level, MissionTapAdvisor chosen, bool pressTheHud, out MissionTapAdvisor advisor)
        {
            while (Application.isLoadingLevel) EngineHost.StepFrames(1);
            PauseController.Resume();
            SceneNavigator.TutorialActive = false;
            SceneNavigator.ReplayMode = false;
            SoldierStorage.Roster = null;
            LevelStats.Reset();
            capturedMessages = capturedLabels = 0;
            captureAt = deployedAt = -1;
            LevelStats.DirectStart = 1;
            // The level the barracks leaves chosen for the mission it starts (the briefing's title
            // names it).
            SceneNavigator.CurrentLevel = level;
            EngineHost.Seed(7 + level);
            Assert.IsTrue(EngineHost.LoadLevelAt(GameLiterals.FirstMissionSceneIndex + level - 1), "level " + level);
            EngineHost.StepFrames(1);
            MissionController mission =
                GameObject.Find(GameLiterals.MissionObjectName).GetComponent<MissionController>();
            CheckShownObjectives(level, mission);
            advisor = chosen;
            Tally tally = new Tally();
            int frame = 0;
            bool pressed = !pressTheHud;
            for (; frame < MissionFrames && Application.loadedLevelName != GameLiterals.ResultsSceneName; frame++)
            {
                if (mission != null) tally.See(mission);
                Capture(level, tally);
                if (!pressed && LevelStats.SquadDeployed && LevelStats.MissionRunning && !PauseController.IsPaused())
                {
                    pressed = true;
                    PressTheHud(tally, advisor, mission);
                }
                advisor.Step(mission);
                EngineHost.StepFrames(1);
            }
            string frames = Environment.GetEnvironmentVariable("KORVA_CAMPAIGN_FRAMES");
            if (!string.IsNullOrEmpty(frames) && Application.loadedLevelName != GameLiterals.ResultsSceneName)
                EngineHost.CaptureFrame(System.IO.Path.Combine(frames, "unfinished" + level + ".png"));
            Assert.AreEqual(
                GameLiterals.ResultsSceneName, Application.loadedLevelName,
                string.Format(
                    "level {0}: the results within {1} s of game time ({2} taps; deployed {3}, running {4}, left {5}; " +
                        "squad {6}; paused {7})",
                    level, MissionFrames / 30, advisor.taps, LevelStats.SquadDeployed, LevelStats.MissionRunning,
                    string.Join(", ", MissionTapAdvisor.LivingTargets().Select(t => t.name + " at " + t.position)
                                          .ToArray()),
                    string.Join(", ", SquadSoldier.GetSquad().Select(Where).ToArray()), PauseController.IsPaused()));
            Console.WriteLine("level {0}: {1}, squad alive {2} of {3} ({4})", level, tally.won ? "won" : "lost",
                              tally.alive.Length, tally.squad.Count, string.Join(", ", tally.alive));
            EngineHost.StepFrames(ResultsFrames);
            return tally;
        }

        // The mission's objectives as the player is shown them, the barracks' objective before the
        // mission and the briefing's rows in it (opened by the HUD's briefing button and closed by
        // its own, under the mission's own title), must be the objectives its controller judges, in
        // the same order.
        static void CheckShownObjectives(int level, MissionController mission)
        {
            string at = "level " + level + ": ";
            Assert.IsNotNull(mission, at + "the mission controller");
            string[] judged = mission.Objectives.Select(o => LocalizedText.Get(GameLiterals.ObjectiveKeyPrefix + o))
                                  .ToArray();
            Assert.That(judged.Length, Is.GreaterThan(0), at + "objectives judged");
            string barracks = BarracksScreen.HighlightedDescription(LocalizedText.Get(
                GameLiterals.LevelKeyPrefix + level + GameLiterals.LevelDescriptionKeySuffix));
            string goal = string.Join(" ", judged.Select(t => t.TrimEnd('.') + ".").ToArray());
            Assert.IsTrue(barracks.EndsWith(GameLiterals.LineSeparator + goal, StringComparison.Ordinal),
                          at + "the barracks shows \"" + barracks + "\", the mission judges \"" + goal + "\"");
            EngineHost.StepFrames(10);
            TapUntil(GameLiterals.GeneralButton2Name, () => ShownRows().Length > 0 && !Overlay().Opening,
                     at + "the briefing opened");
            Assert.AreEqual(judged, ShownRows(), at + "the briefing's objectives");
            string name = LocalizedText.Get(GameLiterals.LevelKeyPrefix + level + GameLiterals.LevelNameKeySuffix);
            Assert.AreEqual(level + GameLiterals.ResultsTitleSeparator + name,
                            Overlay().TitleText.GetComponent<SpriteText>().Text, at + "the briefing's title");
            string folder = Environment.GetEnvironmentVariable("KORVA_CAMPAIGN_CAPTURES");
            if (!string.IsNullOrEmpty(folder))
            {
                System.IO.Directory.CreateDirectory(folder);
                EngineHost.CaptureFrame(System.IO.Path.Combine(
                    folder, string.Format("level{0:00}-briefing-{1}x{2}.png", level, Screen.width, Screen.height)));
            }
            TapUntil("Briefing Close Button", () => !Overlay().Closing && !PauseController.IsPaused(),
                     at + "the briefing closed");
        }

        static OverlayPanel Overlay()
        {
            return GameObject.Find("Briefing").GetComponent<OverlayPanel>();
        }

        // The briefing's objective rows that show, top down.
        static string[] ShownRows()
        {
            OverlayPanel overlay = Overlay();
            return new[] { overlay.ObjectiveRow1, overlay.ObjectiveRow2, overlay.ObjectiveRow3 }
                .Where(row => row != null && row.gameObject.active)
                .Select(row => row.GetComponent<SpriteText>().Text)
                .Where(text => !string.IsNullOrEmpty(text))
                .ToArray();
        }

        // The squad deployed on the deployer's marks, one member a mark, and stood apart on the
        // screen, not stacked in one column: any two members a soldier's width apart across the
        // screen or his height apart up it.
        static void CheckDeployment(int level, Tally tally)
        {
            string at = "level " + level + ": ";
            Assert.IsNotNull(tally.deployedAt, at + "the squad deployed");
            Console.WriteLine("level {0}: deployed at {1}, on the screen {2}", level,
                              string.Join(" ", tally.deployedAt.Select(p => p.ToString()).ToArray()),
                              string.Join(" ", tally.deployedOnScreen.Select(p => p.ToString()).ToArray()));
            int[] onMark = tally.deployedAt
                               .Select(p => Array.FindIndex(tally.marks, m => Vector3.Distance(m, p) < 0.1f))
                               .ToArray();
            Assert.IsTrue(onMark.All(k => k >= 0), at + "every member on a mark of the deployer");
            Assert.AreEqual(onMark.Length, onMark.Distinct().Count(), at + "every member on a mark of his own");
            for (int i = 0; i < tally.deployedOnScreen.Length; i++)
                for (int j = i + 1; j < tally.deployedOnScreen.Length; j++)
                {
                    Vector3 a = tally.deployedOnScreen[i], b = tally.deployedOnScreen[j];
                    bool beside = Math.Abs(a.x - b.x) >= tally.soldierOnScreen.x;
                    bool above = Math.Abs(a.y - b.y) >= tally.soldierOnScreen.y;
                    Assert.IsTrue(beside || above, string.Format(
                        "{0}members {1} and {2} stand one over the other on the screen: {3} and {4}, a soldier {5}",
                        at, i, j, a, b, tally.soldierOnScreen));
                }
        }

        // Every time a squad member crossed the river's line on the way to the targets, it was on the
        // crossing. (A squad that fires across the river from its deployment need not cross; the walk
        // to the extraction is not held to the crossing: the path search's grid is the same open
        // grid for every mission, so nothing but the crossing's place leads the squad to it.)
        static void CheckCrossings(int level, Tally tally)
        {
            if (!tally.river) return;
            float z = tally.crossingZ, half = tally.crossingHalfWidth;
            Console.WriteLine("level {0}: crossed the river at z {1}, then at {2} (the crossing {3} to {4})", level,
                              string.Join(", ", tally.crossings.Select(c => c.ToString("F1")).ToArray()),
                              string.Join(", ", tally.laterCrossings.Select(c => c.ToString("F1")).ToArray()),
                              z - half, z + half);
            Assert.IsTrue(tally.crossings.All(c => Math.Abs(c - z) <= half),
                          "level " + level + ": the squad crossed the river on its crossing");
        }

        // A mission with a frozen lake opens on it: the middle and the rim of the lake nearest to
        // the squad lie on the screen in the first frame kept after the deployment.
        static void CheckLake(int level, Tally tally)
        {
            if (tally.lakeRimOffScreen == null) return;
            Console.WriteLine("level {0}: the frozen lake's points off the first frame: {1}", level,
                              tally.lakeRimOffScreen.Count);
            Assert.IsEmpty(tally.lakeRimOffScreen, "level " + level + ": the frozen lake in the first frame, not at " +
                                                       string.Join(" ", tally.lakeRimOffScreen.Select(p => p.ToString())
                                                                            .ToArray()));
        }

        // The summary row's number as the results screen shows it.
        static int Row(int row)
        {
            GameObject rowObject = GameObject.Find(GameLiterals.SummaryRowPrefix + row);
            Assert.IsNotNull(rowObject, "summary row " + row);
            SpriteText text = rowObject.transform.Find(GameLiterals.RowValueChildName).GetComponent<SpriteText>();
            return int.Parse(text.Text.Replace(",", ""));
        }

        // A finger's tap on a toolkit button of the screen, at the centre of its collider as its
        // camera shows it, and the frames that follow until the condition holds.
        static void TapUntil(string button, Func<bool> done, string what)
        {
            GameObject target = GameObject.Find(button);
            Assert.IsNotNull(target, button);
            UIPushButton push = target.GetComponent<UIPushButton>();
            Camera view = push != null && push.viewCamera != null ? push.viewCamera : Camera.main;
            Vector3 centre = target.collider != null ? target.collider.bounds.center
                           : target.renderer != null ? target.renderer.bounds.center : target.transform.position;
            Vector3 at = view.WorldToScreenPoint(centre);
            Assert.IsTrue(at.x > 0 && at.x < Screen.width && at.y > 0 && at.y < Screen.height, button + " on screen");
            EngineHost.Touch(0, TouchPhase.Began, new Vector2(at.x, at.y));
            EngineHost.StepFrames(1);
            EngineHost.Touch(0, TouchPhase.Ended, new Vector2(at.x, at.y));
            for (int frame = 0; frame < 30 * 10 && !done(); frame++) EngineHost.StepFrames(1);
            Assert.IsTrue(done(), button + ": " + what + " (in " + Application.loadedLevelName + ")");
        }

        // A finger's tap at a screen point, and the frame it lifts in.
        static void TapAt(Vector2 at)
        {
            EngineHost.Touch(0, TouchPhase.Began, at);
            EngineHost.StepFrames(1);
            EngineHost.Touch(0, TouchPhase.Ended, at);
            EngineHost.StepFrames(1);
        }

        // The middle of a toolkit control's collider (or picture) as the camera that draws it shows it.
        static Vector2 Middle(GameObject target, Camera view)
        {
            Vector3 centre = target.collider != null ? target.collider.bounds.center
                           : target.renderer != null ? target.renderer.bounds.center : target.transform.position;
            Vector3 at = view.WorldToScreenPoint(centre);
            Assert.IsTrue(at.x > 0 && at.x < Screen.width && at.y > 0 && at.y < Screen.height,
                          target.name + " on screen");
            return new Vector2(at.x, at.y);
        }

        // The HUD's toolkit controls and the support menu are drawn by the menu camera.
        static Camera MenuCamera()
        {
            return GameObject.Find("Menu Camera").camera;
        }

        static Vector2 Middle(string button)
        {
            GameObject target = GameObject.Find(button);
            Assert.IsNotNull(target, button);
            return Middle(target, MenuCamera());
        }

        // The line the HUD put up over its bottom row after a press (a new one), once drawn: the
        // text it shows, or what became of it.
        // A pop-up that came up over the mission (a soldier walked into its trigger) closed by the
        // advisor's taps, as in play, before the next press.
        static MissionTapAdvisor pressing;
        static MissionController pressed;

        static void Running()
        {
            for (int frame = 0; frame < 30 * 5 && PauseController.IsPaused(); frame++)
            {
                pressing.Step(pressed);
                EngineHost.StepFrames(1);
            }
        }

        static string LineAfter(HintPopup popup, ref WorldToScreenFollower before)
        {
            for (int frame = 0; frame < 30 * 2; frame++)
            {
                WorldToScreenFollower line = popup.BottomLine;
                if (line != null && line != before)
                {
                    Running();
                    before = line;
                    EngineHost.StepFrames(8);
                    CaptureNow("hud-line");
                    return line != null ? line.GetComponent<SpriteText>().Text : "(gone)";
                }
                EngineHost.StepFrames(1);
            }
            return "(no line)";
        }

        // Once the squad stands deployed, the presses a player makes on the mission's HUD, each
        // with what the HUD says for it: ">>" and the plane while the squad has no charges, a
        // charge button once it has some (given as set-up), and a support bought through the
        // support menu with the money for it (given as set-up).
        static void PressTheHud(Tally tally, MissionTapAdvisor advisor, MissionController mission)
        {
            pressing = advisor;
            pressed = mission;
            HintPopup popup = GameObject.FindWithTag(GameLiterals.ControllerTag).GetComponent<HintPopup>();
            WorldToScreenFollower line = popup.BottomLine;
            Running();
            TapAt(Middle(GameLiterals.GeneralButton3Name));
            tally.Said("\">>\" pressed, no charges", LineAfter(popup, ref line));
            Running();
            HudButtons hud = (HudButtons)Object.FindObjectOfType(typeof(HudButtons));
            Vector3 corner = hud.commandButton.position;
            TapAt(new Vector2(corner.x * Screen.width, corner.y * Screen.height));
            tally.Said("the plane pressed, no charges", LineAfter(popup, ref line));
            // The second type's button (the first one stays hidden when the HUD came back without
            // charges of its type, as its controller's rule has it).
            LevelStats.AddCharges(1, 2);
            EngineHost.StepFrames(2);
            Running();
            TapAt(Middle(GameLiterals.SecondChargeButtonName));
            tally.Said("charge button 2 pressed, 2 rockets", LineAfter(popup, ref line));
            // The prices as the title screen sets them up when the game starts (a mission here is
            // loaded straight away).
            ItemPriceList.Build();
            PlayerMoney.Money = 3000;
            Running();
            TapAt(Middle(GameLiterals.GeneralButton1Name));
            InGameMenu menu = GameObject.Find(GameLiterals.SupportMenuObjectName).GetComponent<InGameMenu>();
            for (int frame = 0; frame < 30 * 2 && !menu.open; frame++) EngineHost.StepFrames(1);
            EngineHost.StepFrames(15);  // the menu slides up
            SupportListEntry map = Object.FindObjectsOfType(typeof(SupportListEntry)).Cast<SupportListEntry>()
                                       .First(e => e.entryIndex == InGameMenu.MapSupport);
            TapAt(Middle(map.gameObject, MenuCamera()));
            TapAt(Middle("Support Buy Button"));
            // With the map bought, the closed menu opens the briefing on its map: closed in turn.
            OverlayPanel briefing = GameObject.Find("Briefing").GetComponent<OverlayPanel>();
            for (int frame = 0; frame < 30 * 3 && !briefing.IsShown; frame++) EngineHost.StepFrames(1);
            EngineHost.StepFrames(15);
            if (briefing.IsShown)
                TapAt(Middle(GameObject.Find("Briefing Close Button"), GameObject.Find("Briefing Camera").camera));
            tally.Said("the map's support bought (2,500 of 3,000)", LineAfter(popup, ref line));
            Assert.AreEqual(500, PlayerMoney.Money, "the support paid");
            Assert.IsFalse(PauseController.IsPaused(),
                           string.Format("the mission goes on after the presses ({0}; menu open {1}, briefing {2})",
                                         string.Join("; ", tally.presses.ToArray()), menu.open, briefing.IsShown));
        }

        // KORVA_CAMPAIGN_LEAVE set: after each mission the player goes on from the results.
        static bool Leaving()
        {
            return !string.IsNullOrEmpty(Environment.GetEnvironmentVariable("KORVA_CAMPAIGN_LEAVE"));
        }

        // In the barracks after a mission, what it says of the squad and the money: each notice
        // (closed with its button), then an item bought in the shop with 10,700 (given as
        // set-up), and the shop's money line.
        static List<string> VisitTheShop(string at)
        {
            List<string> rows = new List<string>();
            // The notices come one after the other: each is read as it shows and closed with its button.
            for (int i = 0; i < 5 && IconLoader.Open.Length > 0; i++)
            {
                IconLoader[] open = IconLoader.Open;
                Assert.AreEqual(1, open.Count(n => n.gameObject.active), at + "one notice on view at a time");
                Transform label = open[0].transform.Find(GameLiterals.NoticeLabelChildName);
                rows.Add("notice: \"" + label.GetComponent<SpriteText>().Text + "\"");
                TapUntil("Notice Close", () => IconLoader.Open.Length < open.Length, at + "a notice closed");
            }
            PlayerMoney.Money = 10700;
            InventoryPanel shop = (InventoryPanel)Object.FindObjectOfType(typeof(InventoryPanel));
            TapUntil("Shop Button", () => Mathf.Abs(shop.transform.position.y) < 1000, at + "the shop in view");
            EngineHost.StepFrames(15);
            // The first item of the list shown that a tap chooses.
            foreach (BriefingStoreButton icon in Object.FindObjectsOfType(typeof(BriefingStoreButton)))
            {
                UIPushButton push = icon.GetComponent<UIPushButton>();
                Camera view = push != null && push.viewCamera != null ? push.viewCamera : Camera.main;
                Vector3 on = view.WorldToScreenPoint(icon.transform.position);
                if (!icon.gameObject.active || on.x <= 0 || on.x >= Screen.width || on.y <= 0 || on.y >= Screen.height)
                    continue;
                TapAt(Middle(icon.gameObject, view));
                EngineHost.StepFrames(2);
                if (shop.SelectedItem != 0) break;
            }
            Assert.AreNotEqual(0, shop.SelectedItem, at + "an item chosen");
            string item = PlayerPurchasedStuff.GetItemName((PlayerPurchasedStuff.ItemType)shop.SelectedItem);
            int price = ItemPriceList.GetPrice(item);
            TapUntil("Buy Button", () => PlayerMoney.Money != 10700, at + "the item bought");
            EngineHost.StepFrames(2);
            CaptureNow("shop-bought");
            rows.Add(string.Format("bought {0} for {1} of 10,700, the money line: \"{2}\"", item, price,
                                   GameObject.Find(GameLiterals.ShopMoneyTextName).GetComponent<SpriteText>().Text));
            Assert.AreEqual(10700 - price, PlayerMoney.Money, at + "the price paid");
            return rows;
        }

        // From the results on as the player goes: Continue to the barracks, Leave there, and the
        // title is back with its buttons (the way back the results leave in the history). After
        // a defeat the barracks names the recruits and a purchase in its shop says its price.
        static void LeaveToTheTitle(int level, bool lost)
        {
            string at = "level " + level + ": ";
            // The recruits' names as the title screen reads them when the game starts.
            SquadDeathVoice.InitRecruitNames();
            TapUntil("Continue Button", () => Application.loadedLevelName == GameLiterals.BarracksSceneName,
                     at + "the barracks after the results");
            EngineHost.StepFrames(30 * 3);
            if (lost)
            {
                RecruitLogic recruiting = (RecruitLogic)Object.FindObjectOfType(typeof(RecruitLogic));
                List<string> recruits = new List<string>(recruiting.Recruited);
                bool joined = recruiting.RecruitedIntoSquad;
                List<string> rows = VisitTheShop(at);
                foreach (string row in rows) Console.WriteLine(at + "barracks: " + row);
                // A mission started straight away leaves no soldier in the game's books, so the
                // squad the barracks puts together here is the game's first, and nobody is said to
                // join it; recruits that fill a squad's places are named (the barracks' own tests).
                Assert.That(recruits.Count, Is.GreaterThan(0), at + "recruits after the defeat");
                if (joined)
                    Assert.Contains("notice: \"" + BarracksScreen.RecruitsText(recruits) + "\"", rows,
                                    at + "the recruits named");
                else
                    Assert.IsFalse(rows.Contains("notice: \"" + BarracksScreen.RecruitsText(recruits) + "\""),
                                   at + "the first squad is not said to join");
                int price = 10700 - PlayerMoney.Money;
                Assert.AreEqual(
                    string.Format(LocalizedText.Get(GameLiterals.MoneyChangeKey),
                                  GameUtility.GroupThousands(PlayerMoney.Money.ToString()),
                                  "-" + GameUtility.GroupThousands(price.ToString())),
                    GameObject.Find(GameLiterals.ShopMoneyTextName).GetComponent<SpriteText>().Text,
                    at + "the money line says what was spent");
                TapUntil("Shop Back Button", () => true, at + "back from the shop");
                EngineHost.StepFrames(15);
            }
            TapUntil("Leave Button", () => Object.FindObjectOfType(typeof(StartupScreen)) != null,
                     at + "the title after leaving the barracks");
            EngineHost.StepFrames(30);
            GameObject play = GameObject.Find("Play Button");
            Assert.IsNotNull(play, at + "the title's play button");
            Vector3 on = Camera.main.WorldToScreenPoint(play.transform.position);
            Assert.IsTrue(on.x > 0 && on.x < Screen.width && on.y > 0 && on.y < Screen.height,
                          at + "the play button on screen");
        }

        static void CheckMet(int level, Tally tally, MissionTapAdvisor advisor)
        {
            string at = "level " + level + ": ";
            Assert.That(tally.objectives.Length, Is.GreaterThan(0), at + "objectives");
            foreach (ObjectiveType objective in tally.objectives)
            {
                if (objective != ObjectiveType.ReachExtraction)
                    Assert.IsTrue(tally.done[(int)objective], at + objective + " done");
                switch (objective)
                {
                    case ObjectiveType.KillAllEnemies:
                        Assert.That(tally.enemies.Count, Is.GreaterThan(0), at + "enemies to kill");
                        Assert.IsTrue(tally.enemies.All(Dead),
                                      at + "every enemy killed: " + Names(tally.enemies.Where(o => !Dead(o))));
                        break;
                    case ObjectiveType.KillAllSecondEnemies:
                        Assert.That(tally.secondEnemies.Count, Is.GreaterThan(0), at + "second enemies to kill");
                        Assert.IsTrue(tally.secondEnemies.All(Dead), at + "every second enemy killed");
                        break;
                    case ObjectiveType.DestroyAllTargets:
                        Assert.That(tally.targets.Count, Is.GreaterThan(0), at + "targets");
                        Assert.IsTrue(tally.targets.All(Destroyed),
                                      at + "every target destroyed: " + Names(tally.targets.Where(o => !Destroyed(o))));
                        break;
                    case ObjectiveType.DestroyMarkedTargets:
                        Assert.That(tally.marked.Count, Is.GreaterThan(0), at + "marked targets");
                        Assert.IsTrue(tally.marked.All(Destroyed), at + "every marked target destroyed");
                        break;
                    case ObjectiveType.ClearBothGroups:
                        Assert.That(tally.groupA.Count * tally.groupB.Count, Is.GreaterThan(0), at + "both groups");
                        Assert.IsTrue(tally.groupA.Concat(tally.groupB).All(Destroyed), at + "both groups destroyed");
                        break;
                    case ObjectiveType.ClearThirdGroup:
                        Assert.That(tally.third.Count, Is.GreaterThan(0), at + "the third group");
                        Assert.IsTrue(tally.third.All(o => o == null), at + "the third group gone");
                        break;
                    case ObjectiveType.SurviveWaves:
                        Assert.That(tally.spawners, Is.GreaterThan(0), at + "waves");
                        Assert.AreEqual(tally.spawners, tally.waveIndex, at + "every wave released");
                        Assert.That(tally.enemies.Count, Is.GreaterThan(tally.spawners),
                                    at + "the waves brought enemies");
                        Assert.IsTrue(tally.enemies.All(Dead), at + "every wave's enemy killed");
                        // Between each two waves the message came, stopped the game and named the
                        // wave to come; the advisor closed it with its button.
                        foreach (string shown in tally.waveMessages) Console.WriteLine(at + "message " + shown);
                        string label = LocalizedText.Get(GameLiterals.WaveLabelKey) + GameLiterals.WaveLabelSeparator;
                        Assert.AreEqual(
                            Enumerable.Range(1, tally.spawners - 1)
                                .Select(k => string.Format("after wave {0}: paused True: \"{1}{2}\"", k, label, k + 1))
                                .ToArray(),
                            tally.waveMessages.ToArray(), at + "the messages between waves");
                        break;
                    case ObjectiveType.ReachExtraction:
                        Assert.IsTrue(tally.reachedZone, at + "the squad reached the zone");
                        Assert.That(advisor.walkTaps, Is.GreaterThan(0), at + "walked there");
                        break;
                }
            }
            bool fought = tally.objectives.Any(o => o != ObjectiveType.ReachExtraction);
            if (fought)
                Assert.That(advisor.enemyTaps + advisor.structureTaps, Is.GreaterThan(0),
                            at + "the squad was set on its targets");
        }

        [Test, TestCaseSource("WonLevels")]
        public void AMissionIsWonByPlay(int level)
        {
            if (!EngineHost.hasBundle) return;
            MissionTapAdvisor advisor;
            Tally tally = Play(level, false, out advisor);
            CheckMet(level, tally, advisor);
            CheckCrossings(level, tally);
            CheckLake(level, tally);
            CheckDeployment(level, tally);
            string at = "level " + level + ": ";
            Assert.IsTrue(tally.won, at + "won");
            Assert.IsTrue(tally.victoryShown, at + "the victory banner");
            Assert.IsFalse(tally.defeatShown, at + "no defeat banner");
            // The results: what the mission took (kills and targets, and the completion bonus), the
            // win bonus, and both together.
            int earned = Row(0), bonus = Row(1), total = Row(3);
            Assert.AreEqual(tally.money, earned, at + "earned row");
            Assert.That(earned, Is.GreaterThan(0), at + "the mission's takings");
            Assert.That(bonus, Is.GreaterThan(0), at + "win bonus");
            Assert.AreEqual(earned + bonus, total, at + "total row");
            Assert.AreEqual("MissionMusic", tally.music, at + "the mission's music");
            if (Leaving()) LeaveToTheTitle(level, false);
        }

        static string Key(string key)
        {
            return LocalizedText.Get(key);
        }

        // Each gain and loss of the played mission with the text the player was shown for it, from
        // the labels and lines the hint popup put up over the field in their order: a fallen
        // soldier's "Soldier down", the money a fall costs and the money a kill or pick-up earns,
        // and the presses on the HUD.
        static List<string> EventTable(Tally tally, out int falls, out int losses)
        {
            string down = Key(GameLiterals.HintKindKeyPrefix + DeathHandler.SoldierDownMessage);
            List<string> rows = new List<string>();
            falls = losses = 0;
            foreach (string label in tally.labels)
            {
                int amount;
                bool number = int.TryParse(label, out amount);
                if (label == down) falls++;
                if (number && amount < 0) losses++;
                rows.Add((label == down ? "a soldier fell"
                          : number && amount < 0 ? "money lost"
                          : number ? "money earned"
                                   : "message") +
                         ": \"" + label + "\"");
            }
            rows.AddRange(tally.presses);
            return rows;
        }

        // Tapping each target in turn where it is drawn, and never the ground while one stands,
        // wins the mission with the squad alive.
        [Test, TestCaseSource("AttackTapLevels")]
        public void AMissionIsWonByAttackTapsAlone(int level)
        {
            if (!EngineHost.hasBundle) return;
            MissionTapAdvisor advisor;
            Tally tally = Play(level, new MissionTapAdvisor { attackOnly = true }, out advisor);
            string at = "level " + level + " by attack taps: ";
            Assert.AreEqual(0, advisor.walkTapsBeforeClear, at + "no ground tap while a target stood");
            // A tap on a drawn target never becomes a move order that walks the squad into the post.
            Assert.IsEmpty(tally.movesWhileTargetsStood, at + "no move order while a target stood: " +
                                                             string.Join("; ", tally.movesWhileTargetsStood.ToArray()));
            CheckMet(level, tally, advisor);
            CheckLake(level, tally);
            Assert.IsTrue(tally.won, at + "won");
            Assert.IsFalse(tally.squadLost, at + "the squad alive");
        }

        static bool WholeTargetShown()
        {
            return MissionTapAdvisor.LivingTargets().Any(
                t => t.GetComponent<UnitBase>() != null &&
                     MissionTapAdvisor.InPlayArea(MissionTapAdvisor.DrawnPoint(t, 0.04f)) &&
                     MissionTapAdvisor.InPlayArea(MissionTapAdvisor.DrawnPoint(t, 0.96f)));
        }

        // Once the squad stands deployed, a tap on any target the screen shows, from its feet to
        // its head, sets the squad on it and gives no move order: no tap on a drawn enemy sends
        // the squad walking to the ground behind it.
        // Loads the mission and plays it with the advisor until the squad stands deployed and an
        // enemy stands whole on the screen.
        static MissionController StartWithAnEnemyShown(int level)
        {
            while (Application.isLoadingLevel) EngineHost.StepFrames(1);
            PauseController.Resume();
            SceneNavigator.TutorialActive = false;
            SceneNavigator.ReplayMode = false;
            SoldierStorage.Roster = null;
            LevelStats.Reset();
            LevelStats.DirectStart = 1;
            EngineHost.Seed(7 + level);
            Assert.IsTrue(EngineHost.LoadLevelAt(GameLiterals.FirstMissionSceneIndex + level - 1), "level " + level);
            EngineHost.StepFrames(1);
            MissionController mission =
                GameObject.Find(GameLiterals.MissionObjectName).GetComponent<MissionController>();
            // Set-up: the advisor plays on until an enemy stands whole on the screen.
            MissionTapAdvisor advisor = new MissionTapAdvisor();
            for (int frame = 0; frame < 30 * 60 && !(advisor.Idle && LevelStats.MissionRunning && WholeTargetShown());
                 frame++)
            {
                advisor.Step(mission);
                EngineHost.StepFrames(1);
            }
            return mission;
        }

        [Test, TestCaseSource("TapZoneLevels")]
        public void ATapAnywhereOnADrawnTargetSetsTheSquadOnIt(int level)
        {
            if (!EngineHost.hasBundle) return;
            MissionController mission = StartWithAnEnemyShown(level);
            string at = "level " + level + " on " + Screen.width + "x" + Screen.height + ": ";
            string frames = Environment.GetEnvironmentVariable("KORVA_CAMPAIGN_FRAMES");
            if (!string.IsNullOrEmpty(frames))
                EngineHost.CaptureFrame(
                    System.IO.Path.Combine(frames, "mission" + level + "-" + Screen.width + ".png"));
            Assert.IsTrue(LevelStats.SquadDeployed && LevelStats.MissionRunning, at + "the squad deployed");
            TouchCommandInput input =
                GameObject.FindWithTag(GameLiterals.ControllerTag).GetComponent<TouchCommandInput>();
            Vector3 unmoved = new Vector3(-999, -999, -999);
            float[] heights = { 0.04f, 0.2f, 0.4f, 0.6f, 0.8f, 0.96f };
            int units = 0, structures = 0;
            List<Transform> living = MissionTapAdvisor.LivingTargets();
            MissionTapAdvisor closer = new MissionTapAdvisor { popupsOnly = true };
            foreach (Transform target in living)
            {
                if (!MissionTapAdvisor.InPlayArea(MissionTapAdvisor.DrawnPoint(target, 0.5f))) continue;
                foreach (float height in heights)
                {
                    Vector3 screen = MissionTapAdvisor.DrawnPoint(target, height);
                    if (!MissionTapAdvisor.InPlayArea(screen)) continue;
                    SquadSoldier[] squad =
                        SquadSoldier.GetSquad().Select(o => o.GetComponent<SquadSoldier>()).ToArray();
                    foreach (SquadSoldier soldier in squad)
                        soldier.target = null;
                    input.lastMoveTarget = unmoved;
                    EngineHost.Touch(0, TouchPhase.Began, new Vector2(screen.x, screen.y));
                    EngineHost.StepFrames(2);
                    EngineHost.Touch(0, TouchPhase.Ended, new Vector2(screen.x, screen.y));
                    EngineHost.StepFrames(2);
                    // A pop-up that opened meanwhile is closed first, as a player would.
                    for (int wait = 0; wait < 30 * 10 && (PauseController.IsPaused() || !closer.Idle); wait++)
                    {
                        closer.Step(mission);
                        EngineHost.StepFrames(1);
                    }
                    screen = MissionTapAdvisor.DrawnPoint(target, height);
                    if (!MissionTapAdvisor.InPlayArea(screen)) continue;
                    // One the squad's fire brought down meanwhile is no longer a target.
                    if (!MissionTapAdvisor.Alive(target)) break;
                    string tap = at + "a tap on " + target.name + " at " + height + " of its height";
                    Assert.AreEqual(unmoved, input.LastMoveTarget, tap + " gives no move order");
                    // Where another target stands before it on the screen, the tap is on that one.
                    Assert.IsTrue(squad.Length > 0 && squad.All(s => s.target != null &&
                                                                     living.Contains(s.target)),
                                  tap + " sets the squad on it");
                }
                if (target.GetComponent<UnitBase>() != null) units++;
                else structures++;
            }
            Assert.That(units, Is.GreaterThan(0), at + "an enemy on the screen");
        }

        public static IEnumerable<int> FallenZoneLevels()
        {
            return TapZoneLevels().Take(1);
        }

        // A fallen enemy's tap zone stays round the body until the corpse goes: a tap on a living
        // enemy behind it still sets the squad on the living one and is no walk to the ground.
        [Test, TestCaseSource("FallenZoneLevels")]
        public void ATapOnAnEnemyBehindAFallenOneSetsTheSquadOnTheLivingOne(int level)
        {
            if (!EngineHost.hasBundle) return;
            StartWithAnEnemyShown(level);
            string at = "level " + level + " on " + Screen.width + "x" + Screen.height + ": ";
            Transform[] enemies = MissionTapAdvisor.LivingTargets().Where(t => t.GetComponent<UnitBase>() != null)
                                      .OrderBy(t => Vector3.Distance(t.position, Camera.main.transform.position))
                                      .ToArray();
            Assert.That(enemies.Length, Is.GreaterThanOrEqualTo(2), at + "two enemies");
            Transform living = enemies.First(t => MissionTapAdvisor.InPlayArea(MissionTapAdvisor.DrawnPoint(t, 0.5f)));
            Transform fallen = enemies.First(t => t != living);
            // Set-up: the other enemy falls and lies between the camera and the living one.
            UnitBase body = fallen.GetComponent<UnitBase>();
            for (int blow = 0; blow < 3 && !(body.dead && !body.dying); blow++)
                body.TakeDamage(100000, null, false, Vector3.zero, 0, 0, false, 0);
            Assert.IsTrue(body.dead && !body.dying, at + "the set-up's enemy fallen");
            Vector3 toward = Camera.main.transform.position - living.position;
            toward.y = 0;
            fallen.position = living.position + 4f * toward.normalized;
            EngineHost.StepFrames(2);
            Vector3 screen = MissionTapAdvisor.DrawnPoint(living, 0.5f);
            RaycastHit[] line = Physics.RaycastAll(Camera.main.ScreenPointToRay(screen), 1000f, ~0);
            Transform zone = fallen.Cast<Transform>().First(c => c.gameObject.CompareTag(GameLiterals.UnitHitZoneTag));
            float zoneAt =
                line.Where(h => h.collider.transform == zone).Select(h => h.distance).DefaultIfEmpty(-1).Max();
            float livingAt = line.Where(h => h.collider.transform.parent == living).Select(h => h.distance)
                                 .DefaultIfEmpty(-1).Max();
            Assert.IsTrue(zoneAt >= 0 && livingAt > zoneAt,
                          at + "the fallen one's zone before the living one on the tap's line");
            TouchCommandInput input =
                GameObject.FindWithTag(GameLiterals.ControllerTag).GetComponent<TouchCommandInput>();
            SquadSoldier[] squad = SquadSoldier.GetSquad().Select(o => o.GetComponent<SquadSoldier>()).ToArray();
            foreach (SquadSoldier soldier in squad)
                soldier.target = null;
            Vector3 unmoved = new Vector3(-999, -999, -999);
            input.lastMoveTarget = unmoved;
            EngineHost.Touch(0, TouchPhase.Began, new Vector2(screen.x, screen.y));
            EngineHost.StepFrames(2);
            EngineHost.Touch(0, TouchPhase.Ended, new Vector2(screen.x, screen.y));
            EngineHost.StepFrames(2);
            Assert.AreEqual(unmoved, input.LastMoveTarget, at + "a tap on " + living.name + " behind the fallen " +
                                                               fallen.name + " gives no move order");
            Assert.IsTrue(squad.Length > 0 && squad.All(soldier => soldier.target == living),
                          at + "the squad set on " + living.name);
        }

        [Test, TestCaseSource("LostLevels")]
        public void AMissionIsLostByPlay(int level)
        {
            if (!EngineHost.hasBundle) return;
            MissionTapAdvisor advisor;
            Tally tally = Play(level, true, true, out advisor);
            string at = "level " + level + ": ";
            Assert.IsFalse(tally.won, at + "not won");
            Assert.IsTrue(tally.defeatShown, at + "the defeat banner");
            Assert.IsFalse(tally.victoryShown, at + "no victory banner");
            Assert.That(advisor.enemyTaps + advisor.structureTaps, Is.EqualTo(0),
                        at + "the squad never fired on order");
            Assert.IsTrue(tally.squadLost, at + "the squad lost");
            // Every member's fall was said over the field, once, with the money it cost; each press
            // on the HUD said what it did.
            int falls, losses;
            foreach (string row in EventTable(tally, out falls, out losses)) Console.WriteLine(at + row);
            Assert.That(tally.squad.Count, Is.GreaterThan(0), at + "a squad deployed");
            Assert.AreEqual(tally.squad.Count, falls, at + "one \"Soldier down\" a fallen soldier");
            Assert.AreEqual(tally.squad.Count, losses, at + "the money each fall cost");
            string none = Key(GameLiterals.HintKindKeyPrefix + MenuController.NoChargesMessage);
            Assert.AreEqual(
                new[] {
                    "\">>\" pressed, no charges: \"" + none + "\"",
                    "the plane pressed, no charges: \"" + none + "\"",
                    "charge button 2 pressed, 2 rockets: \"" +
                        Key(GameLiterals.HintKindKeyPrefix + MenuController.ChargeSelectedMessage + "_1") + "\"",
                    "the map's support bought (2,500 of 3,000): \"" +
                        Key(GameLiterals.HintKindKeyPrefix + MissionEventRelay.SupportBoughtMessage) + " -2,500\"",
                },
                tally.presses.ToArray(), at + "the presses on the HUD");
            // Each fall asked the music player for its cue, and the fallen soldier's cue sounded.
            Assert.AreEqual(tally.squad.Count, tally.cues, at + "a cue a fallen soldier");
            Assert.AreEqual("FallenCue", tally.cueClip, at + "the cue's clip");
            Assert.AreEqual("MissionMusic", tally.music, at + "the mission's music");
            Assert.AreEqual(0, Row(1), at + "no win bonus");
            if (Leaving()) LeaveToTheTitle(level, true);
        }
    }
}
