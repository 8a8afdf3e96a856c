// Frames of the touch controls on the whole engine's empty level. The joystick frame: two
// joysticks and the walker on a character over a ground box, five fingers moving ("ours"); the
// same objects with an empty Update each in place of the controls, and with only the
// controller's move. The gesture frame: the tap-to-move controller under two twisting fingers,
// against an empty Update on the same objects. Frames returns the script bytes it allocated.
using System;
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;

public class EmptyUpdate : MonoBehaviour
{
    void Update() { }
}

// What the walker's frame costs the physics alone: one move by a frame of gravity.
public class MoveOnly : MonoBehaviour
{
    CharacterController m_Character;

    void Start() { m_Character = (CharacterController)GetComponent(typeof(CharacterController)); }

    void Update() { m_Character.Move(Physics.gravity * Time.deltaTime); }
}

public static class ControlsBenchLoops
{
    static readonly List<GameObject> objects = new List<GameObject>();
    static Func<long> allocated;
    static int fingers;
    static int frame;
    static bool twist;

    static long Allocated()
    {
        if (allocated == null)
            allocated = (Func<long>)Delegate.CreateDelegate(typeof(Func<long>),
                typeof(GC).GetMethod("GetAllocatedBytesForCurrentThread"));
        return allocated();
    }

    static void Clear()
    {
        for (int f = 0; f < fingers; f++)
            EngineHost.Touch(f, TouchPhase.Ended, FingerAt(f));
        fingers = 0;
        foreach (GameObject o in objects) KorvaEngine.Object.Destroy(o);
        objects.Clear();
        EngineHost.StepFrames(2);
    }

    static GameObject Add(GameObject o)
    {
        objects.Add(o);
        return o;
    }

    static Vector2 FingerAt(int f)
    {
        if (twist)
        {
            float angle = frame * 0.05f + f * 3.14159f;
            return new Vector2(320 + 100 * Mathf.Cos(angle), 480 + 100 * Mathf.Sin(angle));
        }
        return new Vector2(120 + 100 * f + (frame % 2) * 4, 120 + (frame % 2) * 4);
    }

    static GameObject Character(string kind)
    {
        GameObject ground = Add(GameObject.CreatePrimitive(PrimitiveShape.Cube));
        ground.transform.localScale = new Vector3(100, 1, 100);
        ground.transform.position = new Vector3(0, -0.5f, 0);
        GameObject character = Add(new GameObject("Character " + kind));
        character.transform.position = new Vector3(0, 1.1f, 0);
        character.AddComponent<CharacterController>();
        return character;
    }

    static GameObject Stick(string name, Rect inset, bool pad, bool controls)
    {
        GameObject go = Add(new GameObject(name));
        go.transform.localScale = Vector3.zero;
        GUITexture knob = go.AddComponent<GUITexture>();
        knob.texture = (Texture)Resources.Load("korva-testhost/White");
        knob.pixelInset = inset;
        if (controls)
            go.AddComponent<TouchJoystick>().padMode = pad;
        else
            go.AddComponent<EmptyUpdate>();
        return go;
    }

    static void Press(int count)
    {
        frame = 0;
        fingers = count;
        for (int f = 0; f < count; f++)
            EngineHost.Touch(f, TouchPhase.Began, FingerAt(f));
        EngineHost.StepFrames(30);
    }

    // mode 0: the controls; 1: an empty Update on the same objects; 2: the controller's move alone.
    public static int SetupJoysticks(int mode)
    {
        Clear();
        twist = false;
        GameObject walk = Stick("Walk", new Rect(60, 60, 120, 120), false, mode == 0);
        GameObject turn = Stick("Turn", new Rect(260, 60, 120, 120), true, mode == 0);
        GameObject character = Character("walker");
        GameObject pivot = Add(new GameObject("Pivot"));
        if (mode == 0)
        {
            JoystickWalkControl walker = character.AddComponent<JoystickWalkControl>();
            walker.walkStick = walk.GetComponent<TouchJoystick>();
            walker.turnStick = turn.GetComponent<TouchJoystick>();
            walker.viewPivot = pivot.transform;
            walker.viewFrame = pivot.transform;
        }
        else if (mode == 1)
        {
            character.AddComponent<EmptyUpdate>();
        }
        else
        {
            character.AddComponent<MoveOnly>();
        }
        Press(5);
        return mode;
    }

    // mode 0: the controller under two twisting fingers; 1: an empty Update on the same objects.
    public static int SetupGesture(int mode)
    {
        Clear();
        twist = true;
        GameObject rig = Add(new GameObject("Rig"));
        rig.transform.position = new Vector3(0, 20, 0);
        rig.transform.rotation = Quaternion.Euler(90, 0, 0);
        rig.AddComponent<Camera>();
        GameObject pivot = Add(new GameObject("Rig pivot"));
        GameObject button = Stick("Jump", new Rect(540, 20, 80, 80), false, false);
        GameObject character = Character("tap");
        if (mode == 0)
        {
            rig.AddComponent<CameraZoomRig>().origin = rig.transform;
            PlatformController controller = character.AddComponent<PlatformController>();
            controller.cameraRig = rig;
            controller.rigPivot = pivot.transform;
            controller.jumpButton = button.GetComponent<GUITexture>();
            controller.twistOn = controller.pinchOn = true;
        }
        else
        {
            rig.AddComponent<EmptyUpdate>();
            character.AddComponent<EmptyUpdate>();
        }
        Press(2);
        return mode;
    }

    public static long Frames(int n)
    {
        long before = Allocated();
        for (int i = 0; i < n; i++)
        {
            frame++;
            for (int f = 0; f < fingers; f++)
                EngineHost.Touch(f, TouchPhase.Moved, FingerAt(f));
            EngineHost.StepFrames(1);
        }
        return Allocated() - before;
    }

    public static int Teardown(int n)
    {
        Clear();
        return n;
    }
}
