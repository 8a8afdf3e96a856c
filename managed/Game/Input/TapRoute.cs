// The one reading of a finished tap in a level. Once a frame, the first of the squad controller's
// and the move input's updates to run reads the touch, casts the main camera's ray through it once
// and offers the tap, in this fixed order, to
//   1. the sprite toolkit's controls: a touch that pressed or ended on a control is theirs
//      (`UIManager.TouchHitControl`, which runs the toolkit's dispatch for the frame first);
//   2. the squad controller: the release of an aimed special weapon, a tap on a target or on a
//      soldier (`SquadController.TakeTap`); every finished tap ends an armed weapon's aim;
//   3. the move input: a move order on open ground (`TouchCommandInput.TakeTap`), given only when
//      no other behaviour consumed the tap (`touchConsumed`) and no special weapon was armed.
// The first stage that takes the tap ends the route and consumes the tap, so what a tap does no
// longer depends on the order in which the engine runs those behaviours' updates.
// A finger that shared the screen with another at any moment (a pinch, or a finger resting
// while the other gives orders) ends in no tap: its release is the end of a gesture, not an
// order to walk where it was lifted.
using KorvaEngine;

public static class TapRoute
{
    // The finished tap as the stages see it: the touch, the main camera's ray through it and every
    // hit along that ray (the default layers, as far as the game's ray length; none without a main
    // camera), in the physics world's order.
    public struct Tap
    {
        public Touch touch;
        public Ray ray;
        public RaycastHit[] hits;
    }

    // The default layers of a ray test: every layer but "Ignore Raycast".
    const int DefaultLayers = ~(1 << 2);
    static readonly RaycastHit[] NoHits = new RaycastHit[0];

    static int routedFrame = -1;
    // The fingers down now that have shared the screen with another finger.
    static readonly System.Collections.Generic.List<int> sharedFingers = new System.Collections.Generic.List<int>();

    // The frame's route, run by whichever of the two behaviours updates first (later calls in the
    // same frame do nothing). A stage that is missing or disabled is left out.
    public static void Run(SquadController squad, TouchCommandInput moves)
    {
        int frame = Time.frameCount;
        if (frame == routedFrame) return;
        routedFrame = frame;
        bool shared = NoteSharedFingers();
        if (!LevelStats.MissionRunning || PauseController.IsPaused() || Input.touchCount != 1 || shared) return;
        Touch touch = Input.GetTouch(0);
        if (touch.phase != TouchPhase.Ended) return;
        // Both stages sit on the controller object; a caller names the one it is.
        if (squad == null && moves != null) squad = moves.GetComponent<SquadController>();
        if (moves == null && squad != null) moves = squad.GetComponent<TouchCommandInput>();
        if (squad != null && !squad.enabled) squad = null;
        if (moves != null && !moves.enabled) moves = null;
        bool movesAllowed = moves != null && moves.movesEnabled;

        bool taken = ControlsTake(touch);
        Tap tap = new Tap();
        if (!taken) tap = Read(touch);
        if (squad != null)
        {
            if (!taken) taken = squad.TakeTap(tap);
            squad.Disarm();
        }
        if (moves == null) return;
        if (taken)
            moves.ConsumeTouch();
        else if (movesAllowed)
            moves.TakeTap(tap);
    }

    // Notes the fingers down together this frame and forgets the ones gone; true when the only
    // finger down ends a touch that shared the screen with another.
    static bool NoteSharedFingers()
    {
        int count = Input.touchCount;
        bool endsShared = false;
        for (int i = 0; i < count; ++i)
        {
            Touch touch = Input.GetTouch(i);
            if (touch.phase == TouchPhase.Began) sharedFingers.Remove(touch.fingerId);
            if (count > 1 && !sharedFingers.Contains(touch.fingerId)) sharedFingers.Add(touch.fingerId);
        }
        for (int k = sharedFingers.Count - 1; k >= 0; --k)
        {
            bool down = false;
            for (int i = 0; i < count && !down; ++i)
            {
                Touch touch = Input.GetTouch(i);
                if (touch.fingerId != sharedFingers[k]) continue;
                down = true;
                bool over = touch.phase == TouchPhase.Ended || touch.phase == TouchPhase.Canceled;
                if (over && count == 1) endsShared = true;
                if (over) sharedFingers.RemoveAt(k);
            }
            if (!down) sharedFingers.RemoveAt(k);
        }
        return endsShared;
    }

    static bool ControlsTake(Touch touch)
    {
        UIManager controls = UIManager.Exists ? UIManager.Instance : null;
        if (HudButtons.TakesTap(touch.position)) return true;
        return controls != null && controls.TouchHitControl(touch.fingerId);
    }

    static Tap Read(Touch touch)
    {
        Tap tap = new Tap();
        tap.touch = touch;
        tap.hits = NoHits;
        Camera main = Camera.main;
        if (main == null) return tap;
        tap.ray = main.ScreenPointToRay(touch.position);
        tap.hits = Cast(tap.ray);
        return tap;
    }

    // Every hit of the ray on the default layers, as far as the game's ray length.
    public static RaycastHit[] Cast(Ray ray)
    {
        return Physics.RaycastAll(ray, GameSettings.RayLength, DefaultLayers);
    }

    // The nearest of the hits whose collider lies on one of the mask's layers, as a ray test with
    // that mask finds it: of equal distances (colliders on the same spot) the later one. False when
    // there is none.
    public static bool Nearest(RaycastHit[] hits, int layerMask, out RaycastHit nearest)
    {
        nearest = new RaycastHit();
        bool found = false;
        for (int i = 0; i < hits.Length; ++i)
        {
            Collider collider = hits[i].collider;
            if (collider == null || (layerMask & (1 << collider.gameObject.layer)) == 0) continue;
            if (found && hits[i].distance > nearest.distance) continue;
            nearest = hits[i];
            found = true;
        }
        return found;
    }

    // Keeps this frame's tap from becoming a squad command: what a control or menu calls when the
    // tap that closed it must not also order the squad. The controller object is the one with the
    // controller tag unless given.
    public static void ConsumeTap()
    {
        ConsumeTap(GameObject.FindWithTag(GameLiterals.ControllerTag));
    }

    public static void ConsumeTap(GameObject controller)
    {
        TouchCommandInput input = controller != null ? controller.GetComponent<TouchCommandInput>() : null;
        if (input != null) input.ConsumeTouch();
    }
}
