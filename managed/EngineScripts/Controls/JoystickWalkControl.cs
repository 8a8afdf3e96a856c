// Walks a character camera-relative from one joystick and turns the camera pivot with another,
// whose double tap jumps.
using KorvaEngine;

public class JoystickWalkControl : MonoBehaviour
{
    public TouchJoystick walkStick;
    public TouchJoystick turnStick;
    public Transform viewPivot;
    public Transform viewFrame;
    public Transform ownTransform;
    public CharacterController character;
    public float runSpeed = 5.0f;
    public float takeOffSpeed = 8.0f;
    public float airControl = 0.25f;
    public Vector2 turnRate = new Vector2(50, 25);
    public Vector3 carriedVelocity = Vector3.zero;
    public bool jumpArmed = true;

    void Start()
    {
        character = CharacterMotion.Attach(this, out ownTransform);
    }

    void Update()
    {
        Vector2 stick = walkStick.axes;
        Vector3 movement = CharacterMotion.FlatDirection(viewFrame, stick);
        movement *= runSpeed * Mathf.Max(Mathf.Abs(stick.x), Mathf.Abs(stick.y));
        if (character.isGrounded)
        {
            if (!turnStick.IsHeld())
                jumpArmed = true;
            if (jumpArmed && turnStick.taps == 2)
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
        TurnToTravel();
        Vector2 turn = new Vector2(turnStick.axes.x * turnRate.x, turnStick.axes.y * turnRate.y) * Time.deltaTime;
        viewPivot.Rotate(0, turn.x, 0, TransformSpace.World);
        viewPivot.Rotate(turn.y, 0, 0);
    }

    public void TurnToTravel()
    {
        CharacterMotion.TurnToTravel(character, ownTransform);
    }

    public void EndControl()
    {
        walkStick.Hide();
        turnStick.Hide();
        enabled = false;
    }
}
