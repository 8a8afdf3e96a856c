// A side-scroller: the walk joystick moves along the world's right axis, and touching the jump
// pad jumps — once per touch, re-armed when the pad is released while on the ground.
using KorvaEngine;

public class JoystickSideScrollControl : MonoBehaviour
{
    public TouchJoystick walkStick;
    public TouchJoystick jumpPad;
    public Transform ownTransform;
    public CharacterController character;
    public float runSpeed = 4.0f;
    public float reverseSpeed = 4.0f;
    public float takeOffSpeed = 16.0f;
    public float airControl = 0.25f;
    public Vector3 carriedVelocity = Vector3.zero;
    public bool jumpArmed = true;

    void Start()
    {
        character = CharacterMotion.Attach(this, out ownTransform);
    }

    void Update()
    {
        float x = walkStick.axes.x;
        Vector3 movement = Vector3.right * (x > 0 ? runSpeed : reverseSpeed) * x;
        if (character.isGrounded)
        {
            if (!jumpPad.IsHeld())
                jumpArmed = true;
            if (jumpArmed && jumpPad.IsHeld())
            {
                carriedVelocity = CharacterMotion.TakeOff(character, takeOffSpeed);
                jumpArmed = false;
            }
        }
        else
        {
            movement = CharacterMotion.Airborne(movement, ref carriedVelocity, airControl, false);
        }
        CharacterMotion.Move(character, movement, ref carriedVelocity);
    }

    public void EndControl()
    {
        walkStick.Hide();
        jumpPad.Hide();
        enabled = false;
    }
}
