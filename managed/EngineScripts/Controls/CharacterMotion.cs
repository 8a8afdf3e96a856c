// The movement step the joystick controls and the tap-to-move controller share: integrated
// vertical speed while airborne, horizontal input scaled by the air control, one frame of gravity
// on top of the carried velocity, the move, and the turn towards the horizontal travel.
using KorvaEngine;

public static class CharacterMotion
{
    // The spawn point the characters start at, when the scene has one.
    public const string SpawnPointName = "SpawnPoint";
    public const float TurnToTravelSpeed = 0.1f;

    // What every control takes from its own object at start: the transform and the character
    // controller; the character then stands at the spawn point when the scene has one.
    public static CharacterController Attach(MonoBehaviour control, out Transform own)
    {
        own = control.transform;
        GameObject spawn = GameObject.Find(SpawnPointName);
        if (spawn != null)
            own.position = spawn.transform.position;
        return (CharacterController)control.GetComponent(typeof(CharacterController));
    }

    // The velocity a jump carries: the character's own, going up at the take-off speed.
    public static Vector3 TakeOff(CharacterController character, float takeOffSpeed)
    {
        Vector3 velocity = character.velocity;
        velocity.y = takeOffSpeed;
        return velocity;
    }

    // While airborne the carried vertical speed grows by gravity and the horizontal input is
    // scaled; scaleZ is false for the side-scroller, whose airborne scaling touches x only.
    public static Vector3 Airborne(Vector3 movement, ref Vector3 carriedVelocity, float airControl, bool scaleZ)
    {
        carriedVelocity.y += Physics.gravity.y * Time.deltaTime;
        movement.x *= airControl;
        if (scaleZ)
            movement.z *= airControl;
        return movement;
    }

    // Adds the carried velocity and one frame of gravity, moves, and forgets the carried velocity
    // once the character stands on the ground again.
    public static void Move(CharacterController character, Vector3 movement, ref Vector3 carriedVelocity)
    {
        movement += carriedVelocity;
        movement += Physics.gravity;
        movement *= Time.deltaTime;
        character.Move(movement);
        if (character.isGrounded)
            carriedVelocity = Vector3.zero;
    }

    public static void TurnToTravel(CharacterController character, Transform own)
    {
        Vector3 horizontal = character.velocity;
        horizontal.y = 0;
        if (horizontal.magnitude > TurnToTravelSpeed)
            own.forward = horizontal.normalized;
    }

    // The speed a first-person style stick asks for: forward or back along y when it dominates,
    // else sideways.
    public static float StickSpeed(Vector2 axes, float runSpeed, float reverseSpeed, float strafeSpeed)
    {
        float ax = Mathf.Abs(axes.x), ay = Mathf.Abs(axes.y);
        if (ay > ax)
            return axes.y > 0 ? runSpeed * ay : reverseSpeed * ay;
        return strafeSpeed * ax;
    }

    // The stick's direction along the frame's axes, flattened onto the ground and made of length 1
    // (zero for a centred stick): what a walker multiplies by its speed.
    public static Vector3 FlatDirection(Transform frame, Vector2 stick)
    {
        Vector3 movement = frame.TransformDirection(new Vector3(stick.x, 0, stick.y));
        movement.y = 0;
        return movement.normalized;
    }
}
