// The guide of the windowed run (put into the boot scene of that run's bundle; it only looks): for
// the next click of its plan it waits until the click's scene has been on screen long enough and
// its target stands still on the screen, then logs where the target is on the screen (pixels from the top left) for
// the test to click with the mouse, and logs again after a while if no finger came. It logs each
// screen as it is reached and, in the pause menu at rest, has the player capture the frame so that
// the test can hold the window's picture against it.
using KorvaEngine;

namespace WindowGameGuide
{
    public class WindowGuide : MonoBehaviour
    {
        struct Step
        {
            public string scene, target, reached;
            public float wait;
            public Step(string scene, float wait, string target, string reached)
            {
                this.scene = scene;
                this.wait = wait;
                this.target = target;
                this.reached = reached;
            }
        }

        const string FirstMission = GameLiterals.MissionScenePrefix + "01";

        // "button NAME": a scene object by name; "calls METHOD": the shown push button that calls
        // the method; "level N": the level list's tile of slot N.
        // The boot scene goes on to the title by itself (no cloud files to wait for).
        static readonly Step[] Plan = {
            new Step(GameLiterals.MainMenuSceneName, 1.5f, "button Level List Button", "title"),
            new Step(GameLiterals.LevelListSceneName, 1.5f, "level 0", "levellist"),
            new Step(GameLiterals.BarracksSceneName, 2.0f, "button Start Button", "barracks"),
            new Step(FirstMission, 1.5f, "calls Open", "mission"),
            new Step(FirstMission, 0.5f, "calls OpenOverlays", "supportmenu"),
            new Step(FirstMission, 0.5f, "calls Close", "pausemenu"),
        };

        // Frames a shown target is left to settle before it is clicked, and real seconds after
        // which a click that did not come is asked for again.
        const int SettleFrames = 10;
        const float AskAgainSeconds = 5.0f;

        int step;
        int readyFrames;
        string lastPoint;
        float askedAt = -1f;
        bool captured;
        bool done;

        void Awake()
        {
            Object.DontDestroyOnLoad(gameObject);
        }

        static void Log(string what)
        {
            Debug.Log("window: " + what + " frame=" + Time.frameCount);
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
                if (button == null || !button.active || !Usable(button.GetComponent<UIPushButton>())) return null;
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

        // The target's place on the screen in pixels from the top left, or null off the screen.
        static string Point(GameObject target)
        {
            Camera view =
                UIManager.Exists && UIManager.Instance.rayCamera != null ? UIManager.Instance.rayCamera : Camera.main;
            UIPushButton push = target.GetComponent<UIPushButton>();
            if (push != null && push.viewCamera != null) view = push.viewCamera;
            if (view == null) return null;
            Vector3 world = target.collider != null ? target.collider.bounds.center : target.transform.position;
            Vector3 screen = view.WorldToScreenPoint(world);
            if (screen.z <= 0 || screen.x < 0 || screen.y < 0 || screen.x >= Screen.width || screen.y >= Screen.height)
                return null;
            return string.Format("{0:F0} {1:F0}", screen.x, Screen.height - screen.y);
        }

        void Update()
        {
            if (done) return;
            for (int i = 0; i < Input.touchCount; i++)
            {
                if (Input.GetTouch(i).phase != TouchPhase.Began || askedAt < 0f) continue;
                Log("touched " + Plan[step].reached);
                askedAt = -1f;
                readyFrames = 0;
                step++;
                if (step == Plan.Length)
                {
                    done = true;
                    return;
                }
            }
            if (step >= Plan.Length) return;
            Step next = Plan[step];
            if (Application.loadedLevelName != next.scene || Time.timeSinceLevelLoad < next.wait) return;
            GameObject target = Find(next.target);
            string point = target != null ? Point(target) : null;
            // A target is clicked once it has stood still on the screen for a while (a menu that
            // slides in moves its buttons).
            if (point == null || point != lastPoint)
            {
                lastPoint = point;
                readyFrames = 0;
                return;
            }
            if (++readyFrames < SettleFrames) return;
            if (askedAt >= 0f && Time.realtimeSinceStartup - askedAt < AskAgainSeconds) return;
            // In the pause menu the game stands still: the frame is captured before the click.
            if (next.reached == "pausemenu" && !captured)
            {
                captured = true;
                // Written into the documents folder.
                Application.CaptureScreenshot("window-pausemenu.png");
                Log("captured window-pausemenu.png paused=" + PauseController.IsPaused());
                return;
            }
            if (askedAt < 0f) Log("reached " + next.reached + " at " + Screen.width + "x" + Screen.height);
            askedAt = Time.realtimeSinceStartup;
            Log("click " + point + " (" + next.target + " in " + next.scene + ")");
        }

        void OnApplicationPause(bool paused)
        {
            Log(paused ? "paused by the platform" : "resumed by the platform");
        }

        void OnApplicationQuit()
        {
            Log("quit after " + step + " of " + Plan.Length + " clicks");
        }
    }
}
