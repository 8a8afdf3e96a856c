// A first-person walker: the walk joystick moves along the character's own axes (forward, back
// and sideways at their own speeds), the turn joystick — or, without one, the device's tilt —
// turns the character and pitches its view.
using KorvaEngine;

public class JoystickFirstPersonControl : MonoBehaviour
{
    public TouchJoystick walkStick;
    public TouchJoystick turnStick;
    public Transform viewPivot;
    public Transform ownTransform;
    public CharacterController character;
    public float runSpeed = 4.0f;
    public float reverseSpeed = 1.0f;
    public float strafeSpeed = 1.0f;
    public float takeOffSpeed = 8.0f;
    public float airControl = 0.25f;
    public Vector2 turnRate = new Vector2(50, 25);
    public float tiltHighLimit = 0.6f;
    public float tiltLowLimit = 0.4f;
    public float tiltPitchMinimum = 0.1f;
    public Vector3 carriedVelocity = Vector3.zero;
    public bool jumpArmed = true;

    void Start()
    {
        character = CharacterMotion.Attach(this, out ownTransform);
    }

    void Update()
    {
        Vector2 stick = walkStick.axes;
        Vector3 movement = CharacterMotion.FlatDirection(ownTransform, stick);
        movement *= CharacterMotion.StickSpeed(stick, runSpeed, reverseSpeed, strafeSpeed);
        TouchJoystick jumpStick = turnStick != null ? turnStick : walkStick;
        if (character.isGrounded)
        {
            if (!jumpStick.IsHeld())
                jumpArmed = true;
            if (jumpArmed && jumpStick.taps > 1)
            {
                carriedVelocity = CharacterMotion.TakeOff(character, takeOffSpeed);
                jumpArmed = false;
            }
        }
        else
        {
            movement = CharacterMotion.Airborne(movement, ref carriedVelocity, airControl, true);
        }
        CharacterMotion.Move(character, movement, ref carriedVelocity);
        if (!character.isGrounded)
            return;
        Vector2 raw = turnStick != null ? turnStick.axes : TiltTurn(Input.acceleration);
        Vector2 turn = new Vector2(raw.x * turnRate.x, raw.y * turnRate.y) * Time.deltaTime;
        ownTransform.Rotate(0, turn.x, 0, TransformSpace.World);
        viewPivot.Rotate(-turn.y, 0, 0);
    }

    // Yaw from rolling the device about its long axis, pitch from tilting it towards or away
    // from the player while held in landscape (a.z < 0 and a.x < 0); both before the turn rate.
    public Vector2 TiltTurn(Vector3 a)
    {
        Vector2 turn = Vector2.zero;
        if (a.z < 0 && a.x < 0)
        {
            float t = Mathf.Abs(a.x);
            if (t >= tiltHighLimit)
                turn.y = (t - tiltHighLimit) / (1 - tiltHighLimit);
            else if (t <= tiltLowLimit)
                turn.y = -(tiltLowLimit - t) / tiltLowLimit;
        }
        if (Mathf.Abs(a.y) >= tiltPitchMinimum)
            turn.x = -(a.y - tiltPitchMinimum) / (1 - tiltPitchMinimum);
        return turn;
    }

    public void EndControl()
    {
        walkStick.Hide();
        if (turnStick != null)
            turnStick.Hide();
        enabled = false;
    }
}
