// Moves a character to the point of the scene the player taps, jumps on a touch of the jump
// button, turns the camera rig with a two-finger twist and zooms it with a pinch.
using KorvaEngine;

public class PlatformController : MonoBehaviour
{
    // Gesture states: idle, one finger undecided, steering, two fingers undecided, pinching,
    // twisting, waiting for every finger to lift.
    public const int Idle = 0, OneFinger = 1, Steering = 2, TwoFingers = 3, Pinching = 4, Twisting = 5, WaitForLift = 6;
    const float DegreesToRadians = 0.017453292f, RadiansToDegrees = 57.29578f;
    const float RigYawDampTime = 0.3f;
    const float StopDistance = 1.0f;

    public GameObject cameraRig;
    public Transform rigPivot;
    public GUITexture jumpButton;
    public CameraZoomRig rigZoom;
    public Camera rigCamera;
    public Transform ownTransform;
    public CharacterController character;
    public int[] trackedFinger = { -1, -1 };
    public Vector2[] trackedStart = new Vector2[2];
    public int[] trackedFrame = new int[2];
    public float walkSpeed;
    public float takeOffSpeed;
    public float airControl = 0.25f;
    public float arriveDistance = 1.0f;
    public float holdBeforeMove = 0.25f;
    public bool pinchOn;
    public float pinchThreshold;
    public float pinchRate;
    public bool twistOn;
    public float twistThreshold = 1.0f;
    public Vector3 moveTarget;
    public bool walking;
    public float rigYawTarget;
    public float rigYawSpeed;
    public Vector3 carriedVelocity = Vector3.zero;
    public int gestureState;
    public float firstTouchTime;

    void Start()
    {
        rigZoom = (CameraZoomRig)cameraRig.GetComponent(typeof(CameraZoomRig));
        rigCamera = (Camera)cameraRig.GetComponent(typeof(Camera));
        ResetGesture();
        character = CharacterMotion.Attach(this, out ownTransform);
    }

    void ResetGesture()
    {
        gestureState = Idle;
        trackedFinger[0] = -1;
        trackedFinger[1] = -1;
    }

    void Update()
    {
        Touch[] touches = Input.touches;
        if (touches.Length == 0)
            ResetGesture();
        else
            StepGesture(touches);
        StepCharacter(touches);
    }

    void LateUpdate()
    {
        Vector3 angles = rigPivot.eulerAngles;
        angles.y = Mathf.SmoothDampAngle(angles.y, rigYawTarget, ref rigYawSpeed, RigYawDampTime);
        rigPivot.eulerAngles = angles;
    }

    void Track(int slot, Touch touch)
    {
        trackedFinger[slot] = touch.fingerId;
        trackedStart[slot] = touch.position;
        trackedFrame[slot] = Time.frameCount;
    }

    void StepGesture(Touch[] touches)
    {
        if (gestureState == Idle)
        {
            foreach (Touch touch in touches)
            {
                if (touch.phase == TouchPhase.Ended || touch.phase == TouchPhase.Canceled)
                    continue;
                gestureState = OneFinger;
                firstTouchTime = Time.time;
                Track(0, touch);
                break;
            }
        }
        if (gestureState == OneFinger)
        {
            foreach (Touch touch in touches)
            {
                if (touch.phase == TouchPhase.Canceled)
                    continue;
                if (touches.Length > 1 && touch.fingerId != trackedFinger[0])
                {
                    Track(1, touch);
                    gestureState = TwoFingers;
                }
                else if (touches.Length == 1 && touch.fingerId == trackedFinger[0] &&
                         (firstTouchTime + holdBeforeMove < Time.time || touch.phase == TouchPhase.Ended))
                {
                    gestureState = Steering;
                }
            }
        }
        if (gestureState == TwoFingers)
        {
            Touch first, second;
            bool hasFirst, hasSecond;
            CollectTwoFingers(touches, out first, out hasFirst, out second, out hasSecond);
            if (!hasFirst)
            {
                gestureState = WaitForLift;
            }
            else if (hasSecond)
            {
                Vector2 start = trackedStart[1] - trackedStart[0];
                Vector2 current = second.position - first.position;
                float c = CosineBetween(start, current);
                if (c < 1 && Mathf.Acos(c) > twistThreshold * DegreesToRadians)
                    gestureState = Twisting;
                else if (Mathf.Abs(start.magnitude - current.magnitude) > pinchThreshold)
                    gestureState = Pinching;
            }
        }
        if (gestureState == Pinching || gestureState == Twisting)
        {
            Touch first = new Touch(), second = new Touch();
            bool hasFirst = false, hasSecond = false;
            foreach (Touch touch in touches)
            {
                if (touch.phase != TouchPhase.Moved && touch.phase != TouchPhase.Stationary &&
                    touch.phase != TouchPhase.Ended)
                    continue;
                if (touch.fingerId == trackedFinger[0]) { first = touch; hasFirst = true; }
                else if (touch.fingerId == trackedFinger[1]) { second = touch; hasSecond = true; }
            }
            if (!hasFirst)
                gestureState = WaitForLift;
            else if (hasSecond)
                StepRig(first, second);
        }
    }

    void CollectTwoFingers(Touch[] touches, out Touch first, out bool hasFirst, out Touch second, out bool hasSecond)
    {
        first = new Touch();
        second = new Touch();
        hasFirst = hasSecond = false;
        foreach (Touch touch in touches)
        {
            if (touch.phase == TouchPhase.Began)
            {
                if (touch.fingerId == trackedFinger[0])
                {
                    if (trackedFrame[0] == Time.frameCount) { first = touch; hasFirst = true; }
                }
                else if (touch.fingerId != trackedFinger[1])
                {
                    Track(1, touch);
                    second = touch;
                    hasSecond = true;
                }
                else
                {
                    second = touch;
                    hasSecond = true;
                }
            }
            else if (touch.phase == TouchPhase.Moved || touch.phase == TouchPhase.Stationary ||
                     touch.phase == TouchPhase.Ended)
            {
                if (touch.fingerId == trackedFinger[0]) { first = touch; hasFirst = true; }
                else if (touch.fingerId == trackedFinger[1]) { second = touch; hasSecond = true; }
            }
        }
    }

    // The cosine of the angle between two screen vectors' directions, held to [-1, 1] so that
    // rounding never hands acos a value outside its range; 1 (no angle) when either is zero.
    public static float CosineBetween(Vector2 a, Vector2 b)
    {
        float la = a.magnitude, lb = b.magnitude;
        if (la == 0 || lb == 0)
            return 1;
        return Mathf.Clamp(Vector2.Dot(a, b) / (la * lb), -1, 1);
    }

    void StepRig(Touch a, Touch b)
    {
        Vector2 current = b.position - a.position;
        Vector2 previous = (b.position - b.deltaPosition) - (a.position - a.deltaPosition);
        if (twistOn && gestureState == Twisting)
        {
            float c = CosineBetween(current, previous);
            if (c < 1)
            {
                Vector3 axis =
                    Vector3.Cross(new Vector3(current.x, current.y, 0), new Vector3(previous.x, previous.y, 0))
                        .normalized;
                rigYawTarget += Mathf.Acos(c) * RadiansToDegrees * axis.z;
                if (rigYawTarget < 0)
                    rigYawTarget += 360;
                else if (rigYawTarget > 360)
                    rigYawTarget -= 360;
            }
        }
        if (pinchOn && gestureState == Pinching)
        {
            float change = current.magnitude - previous.magnitude;
            rigZoom.zoom += change * pinchRate * Time.deltaTime;
        }
    }

    void StepCharacter(Touch[] touches)
    {
        if (touches.Length == 1 && gestureState == Steering)
        {
            Touch t = touches[0];
            Vector3 screen = new Vector3(t.position.x, t.position.y, 0);
            bool onJump = jumpButton != null && jumpButton.HitTest(screen);
            if (character.isGrounded && onJump)
            {
                carriedVelocity = CharacterMotion.TakeOff(character, takeOffSpeed);
            }
            else if (!onJump && t.phase != TouchPhase.Began)
            {
                RaycastHit hit;
                if (Physics.Raycast(rigCamera.ScreenPointToRay(screen), out hit))
                {
                    walking = true;
                    if (Vector3.Distance(hit.point, ownTransform.position) > arriveDistance)
                        moveTarget = hit.point;
                }
            }
        }
        Vector3 movement = Vector3.zero;
        if (walking)
        {
            movement = moveTarget - ownTransform.position;
            movement.y = 0;
            if (movement.magnitude >= StopDistance)
                movement = movement.normalized * walkSpeed;
            else
                walking = false;
        }
        if (!character.isGrounded)
            movement = CharacterMotion.Airborne(movement, ref carriedVelocity, airControl, true);
        CharacterMotion.Move(character, movement, ref carriedVelocity);
        CharacterMotion.TurnToTravel(character, ownTransform);
    }

    public void EndControl()
    {
        enabled = false;
    }
}
