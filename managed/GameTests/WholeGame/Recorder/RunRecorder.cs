// The recording driver of the whole-game run (only a recording's bundle carries its assembly).
// It walks a plan of taps through the game's own scenes: for the next tap it waits until the
// tap's scene has been on screen long enough and its target is there, logs where that target is
// in the touch script's points (from the top left of a 480 x 320 screen) and quits; the record
// command appends the tap to the script and plays everything again from the start. Once every
// tap of the plan has been seen it logs the named checkpoints' frames of the whole run and quits.
using System.Collections.Generic;
using KorvaEngine;

namespace GameRunRecorder
{
    public class RunRecorder : MonoBehaviour
    {
        // A tap: the scene it is made in, the seconds that scene is on screen first, and what is
        // tapped ("button NAME": a scene object by name, "level N": the level list's tile of slot N).
        struct Tap
        {
            public string scene, target, checkpoint;
            public float wait;
            public Tap(string scene, float wait, string target, string checkpoint)
            {
                this.scene = scene;
                this.wait = wait;
                this.target = target;
                this.checkpoint = checkpoint;
            }
        }

        static readonly Tap[] Plan = {
            new Tap(GameLiterals.BootSceneName, 1.0f, "button " + GameLiterals.SkipButtonName, "boot"),
            new Tap(GameLiterals.MainMenuSceneName, 1.5f, "button Level List Button", "title"),
            new Tap(GameLiterals.LevelListSceneName, 1.5f, "level 0", "levellist"),
            new Tap(GameLiterals.BarracksSceneName, 2.0f, "button Start Button", "barracks"),
            new Tap(GameLiterals.ResultsSceneName, 4.0f, "button Continue Button", "results"),
        };

        // The barracks after the results: the run's end.
        const float EndWait = 2.0f;
        const float MidMissionTime = 7.5f;

        // The taps the script played so far already holds (set by the record command): for those
        // the driver only waits for the tap to arrive.
        static readonly int Planned = int.Parse(System.Environment.GetEnvironmentVariable("KORVA_RECORD_TAPS") ?? "0");

        int tapsSeen;
        int dueLogged = -1;
        int barracksVisits;
        bool missionDeployedSeen;
        bool victoryLogged, midMissionLogged;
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

        static GameObject Find(string target)
        {
            if (target.StartsWith("button "))
            {
                GameObject button = GameObject.Find(target.Substring(7));
                if (button == null) return null;
                UIPushButton push = button.GetComponent<UIPushButton>();
                if (push != null && push.ControlState == UIPushButton.ButtonState.Disabled) return null;
                return button;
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
        static string Point(GameObject target)
        {
            Camera view = RayCamera();
            Vector3 world = target.collider != null ? target.collider.bounds.center : target.transform.position;
            Vector3 screen = view.WorldToScreenPoint(world);
            if (screen.z <= 0 || screen.x < 0 || screen.y < 0 || screen.x >= Screen.width || screen.y >= Screen.height) return null;
            float scale = Screen.width / 480f;
            return string.Format("{0:F0} {1:F0}", screen.x / scale, (Screen.height - screen.y) / scale);
        }

        void Update()
        {
            for (int i = 0; i < Input.touchCount; i++)
                if (Input.GetTouch(i).phase == TouchPhase.Began) tapsSeen++;
            string scene = Application.loadedLevelName;
            if (scene.StartsWith(GameLiterals.MissionScenePrefix))
            {
                if (LevelStats.SquadDeployed) missionDeployedSeen = true;
                if (!midMissionLogged && Time.timeSinceLevelLoad >= MidMissionTime)
                {
                    midMissionLogged = true;
                    Checkpoint("midmission");
                }
                if (!victoryLogged && missionDeployedSeen && !LevelStats.MissionRunning)
                {
                    victoryLogged = true;
                    Checkpoint("victory");
                }
            }
            if (tapsSeen >= Plan.Length)
            {
                if (scene == GameLiterals.BarracksSceneName && barracksVisits >= 2 && Time.timeSinceLevelLoad >= EndWait)
                {
                    Checkpoint("nextbarracks");
                    Debug.Log("recorder: done frame=" + Time.frameCount + " checkpoints=" + string.Join(",", checkpoints.ToArray()));
                    Application.Quit();
                    enabled = false;
                }
                return;
            }
            Tap tap = Plan[tapsSeen];
            if (scene != tap.scene || Time.timeSinceLevelLoad < tap.wait) return;
            GameObject target = Find(tap.target);
            if (target == null) return;
            if (dueLogged < tapsSeen)
            {
                dueLogged = tapsSeen;
                Checkpoint(tap.checkpoint);
            }
            if (tapsSeen < Planned) return;
            string point = Point(target);
            if (point == null)
                Debug.Log(string.Format("recorder: off screen step={0} frame={1} ({2} in {3})", tapsSeen, Time.frameCount, tap.target, scene));
            else
                Debug.Log(string.Format("recorder: tap step={0} frame={1} at {2} ({3} in {4})", tapsSeen, Time.frameCount,
                                        point, tap.target, scene));
            Application.Quit();
            enabled = false;
        }
    }
}
