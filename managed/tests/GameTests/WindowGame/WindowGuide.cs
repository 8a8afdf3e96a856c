// The guide of the windowed run (put into the boot scene of that run's bundle; it only looks): for
// the next click of its plan it waits until the click's scene has been on screen long enough and
// its target stands still on the screen, then logs where the target is on the screen (pixels from
// the top left) for the test to click with the mouse, and logs again after a while of play if no
// finger came. A finger is the click only where it was asked for and while the target still
// stands there (else it is logged as stray, or the click as missed and asked for again). The
// mission's information pop-up, which opens over the game after a few seconds of it, is closed
// with its OK first. It logs each screen as it is reached and, in the pause menu at rest, has the
// player capture the frame so that the test can hold the window's picture against it.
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
        static readonly Step PopupStep = new Step(null, 0f, "button Popup Close Button", "popup");

        // Frames a shown target is left to settle before it is clicked; real seconds of play (time
        // the player stands paused does not count) after which a click that did not come is
        // asked for again; how far from the asked point, in pixels, a finger is still the click.
        const int SettleFrames = 10;
        const float AskAgainSeconds = 5.0f;
        const float ClickSlack = 12.0f;

        int step;
        int readyFrames;
        string lastPoint;
        float askedAt = -1f;
        Vector2 askedPoint;  // pixels from the bottom left, as touches are
        string currentReached;
        float pausedAt = -1f;
        bool captured;
        bool done;

        void Awake()
        {
            Object.DontDestroyOnLoad(gameObject);
        }

        static void Log(string what)
        {
            Debug.Log(string.Format("window: {0} frame={1} t={2:F2}", what, Time.frameCount,
                                    Time.realtimeSinceStartup));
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
        static Vector3? ScreenPoint(GameObject target)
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
            return screen;
        }

        static string Point(Vector3 screen)
        {
            return string.Format("{0:F0} {1:F0}", screen.x, Screen.height - screen.y);
        }

        // The step whose click is wanted now: the plan's, or the mission's information pop-up while
        // it is open over the game (it hides the controls until its OK closes it).
        Step Current()
        {
            foreach (Object found in Object.FindObjectsOfType(typeof(PopupAnimator)))
                if (((PopupAnimator)found).Idle) return PopupStep;
            return Plan[step];
        }

        void Forget()
        {
            askedAt = -1f;
            readyFrames = 0;
            lastPoint = null;
        }

        // A finger that began at the asked point is the click only if the target still stands
        // there, usable: a click that comes late may find the screen changed under it.
        bool StillThere(Step current)
        {
            GameObject target = Find(current.target);
            Vector3? onScreen = target != null ? ScreenPoint(target) : null;
            if (!onScreen.HasValue) return false;
            Vector2 moved = new Vector2(onScreen.Value.x, onScreen.Value.y) - askedPoint;
            return moved.magnitude <= ClickSlack;
        }

        void Update()
        {
            if (done) return;
            Step current = Current();
            if (current.reached != currentReached)
            {
                // Another step now: what was asked for the last one no longer holds.
                currentReached = current.reached;
                Forget();
            }
            for (int i = 0; i < Input.touchCount; i++)
            {
                Touch touch = Input.GetTouch(i);
                if (touch.phase != TouchPhase.Began || askedAt < 0f) continue;
                Vector2 off = touch.position - askedPoint;
                if (off.magnitude > ClickSlack)
                {
                    Log(string.Format("stray touch at {0:F0} {1:F0}", touch.position.x,
                                      Screen.height - touch.position.y));
                    continue;
                }
                if (!StillThere(current))
                {
                    Log("missed " + current.reached + ": its target was gone when the finger came");
                    Forget();
                    continue;
                }
                Log("touched " + current.reached);
                Forget();
                if (current.reached == PopupStep.reached) return;
                step++;
                if (step == Plan.Length)
                {
                    done = true;
                    return;
                }
                currentReached = Plan[step].reached;
                return;
            }
            if (current.scene != null &&
                (Application.loadedLevelName != current.scene || Time.timeSinceLevelLoad < current.wait))
                return;
            GameObject target = Find(current.target);
            Vector3? onScreen = target != null ? ScreenPoint(target) : null;
            string point = onScreen.HasValue ? Point(onScreen.Value) : null;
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
            if (current.reached == "pausemenu" && !captured)
            {
                captured = true;
                // Written into the documents folder.
                Application.CaptureScreenshot("window-pausemenu.png");
                Log("captured window-pausemenu.png paused=" + PauseController.IsPaused());
                return;
            }
            if (askedAt < 0f) Log("reached " + current.reached + " at " + Screen.width + "x" + Screen.height);
            askedAt = Time.realtimeSinceStartup;
            askedPoint = new Vector2(Mathf.Round(onScreen.Value.x), Mathf.Round(onScreen.Value.y));
            Log("click " + point + " (" + current.target + " in " + (current.scene ?? Application.loadedLevelName) +
                ")");
        }

        void OnApplicationPause(bool paused)
        {
            Log(paused ? "paused by the platform" : "resumed by the platform");
            // The wait for a click counts only time the game is played: the test holds the
            // player paused for as long as it takes to picture the window.
            if (paused)
            {
                pausedAt = Time.realtimeSinceStartup;
            }
            else if (pausedAt >= 0f)
            {
                if (askedAt >= 0f) askedAt += Time.realtimeSinceStartup - pausedAt;
                pausedAt = -1f;
            }
        }

        void OnApplicationQuit()
        {
            Log("quit after " + step + " of " + Plan.Length + " clicks");
        }
    }
}
