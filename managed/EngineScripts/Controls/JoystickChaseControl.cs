// A walker seen by a chase camera: like the first-person walker without tilt, with the camera
// pivot sliding sideways while side-stepping and back while reversing or airborne.
using KorvaEngine;

public class JoystickChaseControl : MonoBehaviour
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
    public Vector3 carriedVelocity = Vector3.zero;
    public float pivotSpeedX;
    public float pivotSpeedZ;

    const float SideSlide = -0.5f, BackSlide = 0.75f, AirSlide = -0.25f;
    const float SideDampTime = 0.3f, BackDampTime = 0.5f;

    void Start()
    {
        character = CharacterMotion.Attach(this, out ownTransform);
    }

    void Update()
    {
        Vector2 stick = walkStick.axes;
        Vector3 movement = CharacterMotion.FlatDirection(ownTransform, stick);
        movement *= CharacterMotion.StickSpeed(stick, runSpeed, reverseSpeed, strafeSpeed);
        Vector3 pivotTarget = Vector3.zero;
        if (Mathf.Abs(stick.y) > Mathf.Abs(stick.x))
        {
            if (stick.y < 0)
                pivotTarget.z = stick.y * BackSlide;
        }
        else
        {
            pivotTarget.x = stick.x * SideSlide;
        }
        if (character.isGrounded)
        {
            if (turnStick.taps == 2)
            {
                carriedVelocity = CharacterMotion.TakeOff(character, takeOffSpeed);
            }
        }
        else
        {
            movement = CharacterMotion.Airborne(movement, ref carriedVelocity, airControl, true);
            pivotTarget.z = takeOffSpeed * AirSlide;
        }
        CharacterMotion.Move(character, movement, ref carriedVelocity);
        Vector3 pivot = viewPivot.localPosition;
        pivot.x = Mathf.SmoothDamp(pivot.x, pivotTarget.x, ref pivotSpeedX, SideDampTime);
        pivot.z = Mathf.SmoothDamp(pivot.z, pivotTarget.z, ref pivotSpeedZ, BackDampTime);
        viewPivot.localPosition = pivot;
        if (!character.isGrounded)
            return;
        Vector2 turn = new Vector2(turnStick.axes.x * turnRate.x, turnStick.axes.y * turnRate.y) * Time.deltaTime;
        ownTransform.Rotate(0, turn.x, 0, TransformSpace.World);
        viewPivot.Rotate(turn.y, 0, 0);
    }

    public void EndControl()
    {
        walkStick.Hide();
        turnStick.Hide();
        enabled = false;
    }
}
