// The taps a player makes in a mission, chosen the way the survival battle's tap advisor chooses
// them: an information pop-up is closed by its button; while the squad's leader holds no living
// target, the nearest living enemy or objective structure within the rifles' reach that a tap on
// the screen would reach is tapped (one hidden or off the screen is passed over for the next);
// with none, the nearest is walked toward by a ground tap as far as the screen shows (so one near
// but off the screen comes into view as the squad turns); with nothing left to shoot it walks into the opened
// extraction zone. Each tap is a finger down and, two frames later, up, through the host's touch
// table, so the game's own input code handles it.
// Played by attack taps alone, it gives no ground tap until every target is down (then it walks
// to the zone): it taps the nearest target the screen shows where the target is drawn, in turn
// at its feet, its middle and its head, and waits for the rest to come into view.
using System.Collections.Generic;
using System.Linq;
using KorvaEngine;
using KorvaTestHost;

namespace GameTests.Campaign
{
    public class MissionTapAdvisor
    {
        // The squad's rifles reach 105 units (70 a second for 1.5 s); taps wait until it stands nearer.
        public const float FiringRange = 60f;
        const int TapGap = 20;
        const int WalkStartFrames = 30;

        static readonly string[] EnemyTags = { GameLiterals.EnemySoldierTag, GameLiterals.SecondEnemyTag };
        static readonly string[] StructureTags = { GameLiterals.ObjectiveTag, GameLiterals.FirstStructureTag,
                                                   GameLiterals.SecondStructureTag };

        int lastTapFrame = -1000;
        int lastWalkFrame = -1000;
        Vector2 pendingUp;
        int upFrame = -1;
        public int taps, enemyTaps, structureTaps, walkTaps;
        public bool holdFire, attackOnly;
        // Closes the pop-ups and gives no other tap.
        public bool popupsOnly;
        // Ground taps given while a target still stood (none when played by attack taps alone).
        public int walkTapsBeforeClear;
        int aimHeight;

        // No finger of the advisor's is down.
        public bool Idle
        {
            get { return upFrame < 0; }
        }

        // The mission's targets still standing: enemies alive, structures with health left.
        public static List<Transform> LivingTargets()
        {
            List<Transform> living = new List<Transform>();
            foreach (string tag in EnemyTags)
                foreach (GameObject o in GameObject.FindGameObjectsWithTag(tag))
                {
                    UnitBase unit = o.GetComponent<UnitBase>();
                    if (unit != null && !unit.dead && !unit.dying) living.Add(o.transform);
                }
            foreach (string tag in StructureTags)
                foreach (GameObject o in GameObject.FindGameObjectsWithTag(tag))
                {
                    UnitHealth health = o.GetComponent<UnitHealth>();
                    if (health != null && health.Current > 0) living.Add(o.transform);
                }
            return living;
        }

        public static bool Alive(Transform target)
        {
            if (target == null) return false;
            UnitBase unit = target.GetComponent<UnitBase>();
            if (unit != null) return !unit.dead && !unit.dying;
            UnitHealth health = target.GetComponent<UnitHealth>();
            return health != null && health.Current > 0;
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

        static int TargetMask()
        {
            return (1 << LayerMask.NameToLayer(GameLiterals.FirstTargetLayer)) |
                   (1 << LayerMask.NameToLayer(GameLiterals.SecondTargetLayer)) |
                   (1 << LayerMask.NameToLayer(GameLiterals.ThirdTargetLayer));
        }

        // Inside the play area: clear of the HUD's corner buttons and rows.
        public static bool InPlayArea(Vector3 screen)
        {
            return screen.z > 0 && screen.x > 0.1f * Screen.width && screen.x < 0.9f * Screen.width &&
                   screen.y > 0.15f * Screen.height && screen.y < 0.8f * Screen.height;
        }

        // Where a tap on the target reaches it: its tap zone (a unit) or its own collider.
        static Collider TapCollider(Transform target)
        {
            if (target.GetComponent<UnitBase>() == null) return target.collider;
            foreach (Transform child in target)
                if (child.gameObject.CompareTag(GameLiterals.UnitHitZoneTag) && child.collider != null)
                    return child.collider;
            return null;
        }

        void Tap(Vector2 at)
        {
            EngineHost.Touch(0, TouchPhase.Began, at, 1);
            pendingUp = at;
            upFrame = EngineHost.frameCount + 2;
            lastTapFrame = EngineHost.frameCount;
            taps++;
        }

        // The ground point toward the place, as far as the play area of the screen shows it.
        static bool TowardOnScreen(Vector3 to, out Vector2 at)
        {
            return TowardOnScreen(to, InPlayArea, out at);
        }

        // The same for a driver whose play area is its own.
        internal static bool TowardOnScreen(Vector3 to, System.Predicate<Vector3> inPlayArea, out Vector2 at)
        {
            at = Vector2.zero;
            Camera main = Camera.main;
            if (main == null) return false;
            Vector3 from = SquadSoldier.SquadCentre();
            int ground = 1 << LayerMask.NameToLayer(GameLiterals.GroundLayer);
            for (float share = 1f; share > 0.05f; share *= 0.8f)
            {
                Vector3 screen = main.WorldToScreenPoint(from + (to - from) * share);
                if (!inPlayArea(screen)) continue;
                RaycastHit hit;
                if (!Physics.Raycast(main.ScreenPointToRay(screen), out hit, GameSettings.RayLength, ground)) continue;
                at = new Vector2(screen.x, screen.y);
                return true;
            }
            return false;
        }

        // Where the target is drawn: the box of its models (not its effects), or its position.
        public static Bounds DrawnBounds(Transform target)
        {
            Bounds drawn = new Bounds(target.position, Vector3.zero);
            bool any = false;
            foreach (Renderer shown in target.GetComponentsInChildren<Renderer>())
            {
                if (!(shown is MeshRenderer) && !(shown is SkinnedMeshRenderer)) continue;
                if (!any) drawn = shown.bounds;
                else drawn.Encapsulate(shown.bounds);
                any = true;
            }
            return drawn;
        }

        // The screen point of the target's drawn body at the share of its height (0 its feet, 1
        // its head), on its upright axis.
        public static Vector3 DrawnPoint(Transform target, float share)
        {
            Bounds drawn = DrawnBounds(target);
            Vector3 at = drawn.center;
            at.y = drawn.min.y + (drawn.max.y - drawn.min.y) * share;
            return Camera.main.WorldToScreenPoint(at);
        }

        bool Walk(Vector3 to)
        {
            if (SquadWalking() || EngineHost.frameCount - lastWalkFrame < WalkStartFrames) return false;
            Vector2 at;
            if (!TowardOnScreen(to, out at)) return false;
            Tap(at);
            lastWalkFrame = EngineHost.frameCount;
            walkTaps++;
            if (LivingTargets().Count > 0) walkTapsBeforeClear++;
            return true;
        }

        // The message between waves, closed by its button as a player closes it.
        static bool CloseWaveMessage(out Vector2 at)
        {
            at = Vector2.zero;
            GameObject message = GameObject.FindWithTag(GameLiterals.InGameMessageTag);
            Transform button = message != null ? message.transform.Find("Message Close Button") : null;
            if (button == null) return false;
            UIPushButton push = button.GetComponent<UIPushButton>();
            Camera view = push != null && push.viewCamera != null ? push.viewCamera : null;
            if (view == null)
            {
                GameObject overlay = GameObject.Find("Overlay Camera");
                view = overlay != null ? overlay.camera : null;
            }
            if (view == null) return false;
            Vector3 screen = view.WorldToScreenPoint(button.collider.bounds.center);
            at = new Vector2(screen.x, screen.y);
            WaveMessages++;
            return true;
        }

        // How many messages between waves the advisor closed.
        public static int WaveMessages;

        static bool ClosePopup(out Vector2 at)
        {
            at = Vector2.zero;
            if (CloseWaveMessage(out at)) return true;
            bool open = false;
            foreach (Object found in Object.FindObjectsOfType(typeof(PopupAnimator)))
                if (((PopupAnimator)found).Idle) open = true;
            if (!open) return false;
            GameObject button = GameObject.Find("Popup Close Button");
            UIPushButton push = button != null ? button.GetComponent<UIPushButton>() : null;
            if (push == null || push.viewCamera == null) return false;
            Vector3 screen = push.viewCamera.WorldToScreenPoint(button.collider.bounds.center);
            at = new Vector2(screen.x, screen.y);
            return true;
        }

        // One frame's advice, acted on; call it before each stepped frame.
        public void Step(MissionController mission)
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
            if (ClosePopup(out at))
            {
                Tap(at);
                return;
            }
            if (popupsOnly || !LevelStats.SquadDeployed || !LevelStats.MissionRunning || PauseController.IsPaused())
                return;
            GameObject[] squad = SquadSoldier.GetSquad();
            if (squad.Length == 0) return;
            Vector3 centre = SquadSoldier.SquadCentre();
            List<Transform> living = LivingTargets();
            if (living.Count > 0)
            {
                UnitBase leader = squad[0].GetComponent<UnitBase>();
                if (!holdFire && leader != null && Alive(leader.target)) return;
                living.Sort((a, b) =>
                                Vector3.Distance(a.position, centre).CompareTo(Vector3.Distance(b.position, centre)));
                if (attackOnly)
                {
                    TapDrawn(living);
                    return;
                }
                Transform nearest = living[0];
                // The nearest target the screen shows within the rifles' reach, tapped where a tap
                // reaches it (one hidden or off the screen is passed over for the next).
                Camera main = Camera.main;
                foreach (Transform target in living)
                {
                    if (holdFire || Vector3.Distance(target.position, centre) >= FiringRange) break;
                    Collider zone = TapCollider(target);
                    Vector3 screen = zone != null ? main.WorldToScreenPoint(zone.bounds.center) : Vector3.zero;
                    RaycastHit hit;
                    Ray ray = main.ScreenPointToRay(screen);
                    if (zone == null || !InPlayArea(screen) ||
                        !Physics.Raycast(ray, out hit, GameSettings.RayLength, TargetMask()) ||
                        !living.Any(t => TapCollider(t) == hit.collider))
                        continue;
                    Tap(new Vector2(screen.x, screen.y));
                    if (target.GetComponent<UnitBase>() != null) enemyTaps++;
                    else structureTaps++;
                    return;
                }
                // Out of reach, hidden or off the screen: closer, to a spot short of it (walking
                // turns the squad and the camera toward it, so one near but off the screen shows).
                float distance = Vector3.Distance(nearest.position, centre);
                float shortOf = holdFire ? 2f : Mathf.Min(FiringRange * 0.4f, distance * 0.5f);
                if (distance > (holdFire ? 4f : 8f))
                    Walk(nearest.position + (centre - nearest.position).normalized * shortOf);
                return;
            }
            if (mission != null && mission.IsExtractionActive() && !mission.IsEnded()) Walk(mission.transform.position);
        }

        // The nearest target the play area shows, tapped where it is drawn; none shown, no tap.
        void TapDrawn(List<Transform> living)
        {
            float[] heights = { 0.1f, 0.5f, 0.9f };
            foreach (Transform target in living)
            {
                Vector3 screen = DrawnPoint(target, heights[aimHeight % heights.Length]);
                if (!InPlayArea(screen)) continue;
                aimHeight++;
                Tap(new Vector2(screen.x, screen.y));
                if (target.GetComponent<UnitBase>() != null) enemyTaps++;
                else structureTaps++;
                return;
            }
        }
    }
}
