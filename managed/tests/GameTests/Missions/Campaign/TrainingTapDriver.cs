// The taps a player makes who follows the scripted first level's texts: walk to the glowing
// marker, shoot the glowing targets, open the support menu and order the support it points at,
// pick up the bonus and the item, open the map and close it, walk to the exit; an information
// pop-up that opens is closed by its button. Every tap is a finger down and, two frames later,
// up, through the host's touch table at the screen point where the thing tapped is drawn; no
// unit is moved and nothing is removed in code.
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;

namespace GameTests.Campaign
{
    public class TrainingTapDriver
    {
        const int TapGap = 20;
        const int WalkGap = 45;
        const float FiringRange = 55f;

        int lastTapFrame = -1000;
        int lastWalkFrame = -1000;
        Vector2 pendingUp;
        int upFrame = -1;
        public int taps;
        public readonly List<string> log = new List<string>();

        void Tap(Vector2 at, string what)
        {
            EngineHost.Touch(0, TouchPhase.Began, at, 1);
            pendingUp = at;
            upFrame = EngineHost.frameCount + 2;
            lastTapFrame = EngineHost.frameCount;
            taps++;
            if (log.Count < 400)
                log.Add(string.Format("{0}: {1} at {2:F0},{3:F0} (step {4}, paused {5}, quick {6})",
                                      EngineHost.frameCount, what, at.x, at.y, Level() != null ? Level().Step : -1,
                                      PauseController.IsPaused(), QuickSupportButton.lastTappedIndex));
        }

        // A push button's middle on the screen, when a finger there would press it now.
        static bool ButtonAt(string name, out Vector2 at)
        {
            at = Vector2.zero;
            GameObject button = GameObject.Find(name);
            UIPushButton push = button != null ? button.GetComponent<UIPushButton>() : null;
            if (push == null || !BackKeyControl.Pressable(push)) return false;
            Camera view = push.viewCamera != null ? push.viewCamera : Camera.main;
            Vector3 screen = view.WorldToScreenPoint(button.collider.bounds.center);
            at = new Vector2(screen.x, screen.y);
            return true;
        }

        static bool InPlayArea(Vector3 screen)
        {
            return screen.z > 0 && screen.x > 0.1f * Screen.width && screen.x < 0.9f * Screen.width &&
                   screen.y > 0.22f * Screen.height && screen.y < 0.78f * Screen.height;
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

        // The ground point toward the place, as far as the play area of the screen shows it.
        static bool TowardOnScreen(Vector3 to, out Vector2 at)
        {
            return MissionTapAdvisor.TowardOnScreen(to, InPlayArea, out at);
        }

        void Walk(Vector3 to, string what)
        {
            if (EngineHost.frameCount - lastWalkFrame < WalkGap) return;
            if (SquadWalking() && EngineHost.frameCount - lastWalkFrame < 4 * WalkGap) return;
            Vector2 at;
            if (!TowardOnScreen(to, out at)) return;
            Tap(at, "walk toward " + what);
            lastWalkFrame = EngineHost.frameCount;
        }

        static bool Alive(GameObject target)
        {
            if (target == null) return false;
            UnitBase unit = target.GetComponent<UnitBase>();
            if (unit != null) return !unit.dead && !unit.dying;
            UnitHealth health = target.GetComponent<UnitHealth>();
            return health == null || health.Current > 0;
        }

        static Collider TapCollider(GameObject target)
        {
            if (target.GetComponent<UnitBase>() == null) return target.collider;
            foreach (Transform child in target.transform)
                if (child.gameObject.CompareTag(GameLiterals.UnitHitZoneTag) && child.collider != null)
                    return child.collider;
            return null;
        }

        // Shoots the nearest of the group that still stands: a tap on it once it is near enough and
        // drawn, else a walk toward it. False when the whole group is down.
        bool Shoot(GameObject[] group)
        {
            Vector3 centre = SquadSoldier.SquadCentre();
            GameObject nearest = null;
            foreach (GameObject target in group)
                if (Alive(target) && (nearest == null || Vector3.Distance(target.transform.position, centre) <
                                                             Vector3.Distance(nearest.transform.position, centre)))
                    nearest = target;
            if (nearest == null) return false;
            GameObject[] squad = SquadSoldier.GetSquad();
            UnitBase leader = squad.Length > 0 ? squad[0].GetComponent<UnitBase>() : null;
            if (leader != null && leader.target != null && Alive(leader.target.gameObject)) return true;
            float distance = Vector3.Distance(nearest.transform.position, centre);
            Collider zone = TapCollider(nearest);
            if (distance < FiringRange && zone != null)
            {
                Camera main = Camera.main;
                Vector3 screen = main.WorldToScreenPoint(zone.bounds.center);
                if (InPlayArea(screen))
                {
                    Tap(new Vector2(screen.x, screen.y), "shoot " + nearest.name);
                    return true;
                }
            }
            Walk(nearest.transform.position + (centre - nearest.transform.position).normalized * 20f, nearest.name);
            return true;
        }

        static bool PopupOpen()
        {
            foreach (Object found in Object.FindObjectsOfType(typeof(PopupAnimator)))
                if (((PopupAnimator)found).Idle) return true;
            return false;
        }

        static LevelSceneScript Level()
        {
            GameObject holder = GameObject.FindWithTag(GameLiterals.FlowControllerTag);
            return holder != null ? holder.GetComponent<LevelSceneScript>() : null;
        }

        static Vector3 At(string name)
        {
            GameObject o = GameObject.Find(name);
            return o != null ? o.transform.position : SquadSoldier.SquadCentre();
        }

        // One frame's taps for the level in its step; call it before each stepped frame.
        public void Step(LevelSceneScript level)
        {
            if (upFrame >= 0)
            {
                if (EngineHost.frameCount >= upFrame)
                {
                    EngineHost.Touch(0, TouchPhase.Ended, pendingUp, 1);
                    upFrame = -1;
                }
                return;
            }
            if (EngineHost.frameCount - lastTapFrame < TapGap) return;
            Vector2 at;
            if (PopupOpen())
            {
                if (ButtonAt("Popup Close Button", out at)) Tap(at, "close the pop-up");
                return;
            }
            if (level == null || !LevelStats.MissionRunning) return;
            switch (level.Step)
            {
                case 0: Walk(At("Marker1"), "Marker1"); break;
                case 1: Walk(At("Marker2"), "Marker2"); break;
                case 2: Shoot(level.TargetsA); break;
                case 3: Walk(At("Marker3"), "Marker3"); break;
                case 4:
                    // The support menu, then its quick button of the support the text names, twice.
                    if (ButtonAt("Quick Button 2", out at)) Tap(at, "order the support");
                    else if (ButtonAt(GameLiterals.GeneralButton1Name, out at)) Tap(at, "open the support menu");
                    break;
                case 5: Walk(At("Training Bonus"), "the bonus"); break;
                case 6: Walk(At("Marker4"), "Marker4"); break;
                case 7: Shoot(level.TargetsB); break;
                case 8: Walk(At("Marker5"), "Marker5"); break;
                case 9: Shoot(level.TargetsC); break;
                case 10: Walk(At("Marker6"), "Marker6"); break;
                case 11:
                    if (!Shoot(level.TargetsD)) Walk(At("Training Item"), "the item");
                    break;
                case 12: Walk(At("Marker7"), "Marker7"); break;
                case 13:
                    // The map: the briefing opened from the HUD and closed again.
                    if (ButtonAt("Briefing Close Button", out at)) Tap(at, "close the map");
                    else if (ButtonAt(GameLiterals.GeneralButton2Name, out at)) Tap(at, "open the map");
                    break;
                default: Walk(level.transform.position, "the exit"); break;
            }
        }
    }
}
