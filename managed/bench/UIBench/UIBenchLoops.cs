// The UI manager benchmark's loops. Poll and dispatch: a frame with the manager over held fingers
// (on controls, or still over world boxes), several UI cameras, controls and world boxes, and
// pointer listeners, against a frame in which one behaviour makes the same ray casts bare, and an
// empty frame. Set-up without a manager: a frame in which 1,000 controls ask for it in Start,
// against one search per frame. The keyboard step: FirstDifference against string.CompareOrdinal.
using System;
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;

// The least a UI object can be: it takes every pointer and counts them.
public class BenchControl : MonoBehaviour, IUIObject
{
    public static long received;
    public bool IsEnabled { get { return true; } set {} }
    public bool ReleaseOnDisable { get { return false; } set {} }
    public IControlContainer Container { get { return null; } set {} }
    public IUIObject ControlFor(ref POINTER_INFO ptr) { return this; }
    public bool AcceptContainer(IControlContainer container) { return false; }
    public bool TakesFocus() { return false; }
    public void ReceivePointer(POINTER_INFO ptr) { ++received; }
    public void SetInputHandler(InputHandler handler) {}
    public void AddInputHandler(InputHandler handler) {}
    public void RemoveInputHandler(InputHandler handler) {}
    public void SetChangeHandler(ChangeHandler handler) {}
    public void AddChangeHandler(ChangeHandler handler) {}
    public void RemoveChangeHandler(ChangeHandler handler) {}
}

// The floor: each frame, the ray of every touch through every camera, cast bare.
public class BareRayCaster : MonoBehaviour
{
    public Camera[] cameras;
    public static long hits;

    void Update()
    {
        int touches = Input.touchCount;
        for (int t = 0; t < touches; ++t)
        {
            Vector3 position = Input.GetTouch(t).position;
            for (int c = 0; c < cameras.Length; ++c)
            {
                RaycastHit hit;
                if (Physics.Raycast(cameras[c].ScreenPointToRay(position), out hit, float.PositiveInfinity, -1)) ++hits;
            }
        }
    }
}

// Asks whether a manager exists, as controls do in Start.
public class ManagerAsker : MonoBehaviour
{
    public static long answers;

    void Start()
    {
        if (UIManager.Exists) ++answers;
    }
}

// The reference: one search per frame, the others read its answer.
public class OneSearchAsker : MonoBehaviour
{
    public static long answers;
    static int searchedFrame = -1;
    static bool found;

    void Start()
    {
        int frame = Time.frameCount;
        if (frame != searchedFrame)
        {
            searchedFrame = frame;
            found = FindObjectOfType(typeof(UIManager)) != null;
        }
        if (found) ++answers;
    }
}

public static class UIBenchLoops
{
    static readonly List<GameObject> objects = new List<GameObject>();
    static Func<long> allocated;
    static int fingersDown;
    static string oldText, newText;

    static long Allocated()
    {
        if (allocated == null)
            allocated = (Func<long>)Delegate.CreateDelegate(typeof(Func<long>),
                                                            typeof(GC).GetMethod("GetAllocatedBytesForCurrentThread"));
        return allocated();
    }

    static GameObject Made(string name)
    {
        GameObject o = new GameObject(name);
        objects.Add(o);
        return o;
    }

    static void Clear()
    {
        for (int f = 0; f < fingersDown; ++f) EngineHost.Touch(f, TouchPhase.Ended, new Vector2(10 + f, 10));
        fingersDown = 0;
        foreach (GameObject o in objects) KorvaEngine.Object.Destroy(o);
        objects.Clear();
        EngineHost.StepFrames(2);
        EngineHost.SetDeviceMachine("iPhone4,1");
    }

    // packed: touches (bits 0-7), cameras (8-11), colliders / 10 (12-23), listeners (24-26),
    // what runs (27-28: 0 the manager, 1 the bare casts, 2 nothing), fingers over world boxes (29).
    public static long SetupPoll(int packed)
    {
        Clear();
        int touches = packed & 0xff, cameraCount = (packed >> 8) & 0xf, colliders = ((packed >> 12) & 0xfff) * 10;
        int listeners = (packed >> 24) & 7, runs = (packed >> 27) & 3;
        bool overWorld = ((packed >> 29) & 1) != 0;
        EngineHost.SetDeviceMachine("iPad2,1");  // 11 touch slots
        Camera[] cameras = new Camera[cameraCount];
        for (int c = 0; c < cameraCount; ++c)
        {
            GameObject holder = Made("bench camera " + c);
            holder.transform.position = new Vector3(c * 1000, 0, -10);
            cameras[c] = holder.AddComponent<Camera>();
            cameras[c].orthographic = true;
            cameras[c].orthographicSize = 5;
            cameras[c].cullingMask = 0;
            cameras[c].clearFlags = 4;  // nothing to clear: the frame's floor stays low
        }
        // A grid of boxes over the first camera's view, UI and world boxes alternating; the
        // fingers rest on the first ones of their kind. Only the last camera finds controls, so
        // that every camera casts.
        int side = Mathf.Max(1, (int)Mathf.Sqrt(colliders));
        float step = 6f / side;
        for (int i = 0; i < colliders; ++i)
        {
            bool ui = i % 2 == 0;
            GameObject box = Made(ui ? "control " + i : "world " + i);
            float x = -3 + step * (i % side + 0.5f), y = -3 + step * (i / side % side + 0.5f);
            box.transform.position = new Vector3(x + (ui ? (cameraCount - 1) * 1000 : 0), y, i / (side * side));
            BoxCollider collider = box.AddComponent<BoxCollider>();
            collider.size = new Vector3(step * 0.9f, step * 0.9f, 0.5f);
            collider.isTrigger = ui;
            if (ui) box.AddComponent<BenchControl>();
        }
        if (runs == 0)
        {
            GameObject holder = Made("bench manager");
            holder.active = false;
            UIManager manager = holder.AddComponent<UIManager>();
            manager.inputMode = PointerInputMode.TouchOnly;
            manager.pointerCameras = new UIRayCamera[cameraCount];
            for (int c = 0; c < cameraCount; ++c)
            {
                manager.pointerCameras[c] = new UIRayCamera();
                manager.pointerCameras[c].camera = cameras[c];
            }
            holder.active = true;
            for (int l = 0; l < listeners; ++l) manager.AddPointerListener(delegate(POINTER_INFO ptr) {});
        }
        else if (runs == 1)
        {
            Made("bench caster").AddComponent<BareRayCaster>().cameras = cameras;
        }
        // Fingers on the cells of their kind: even cells hold controls (seen by the last camera
        // at the same screen point), odd ones world boxes.
        for (int f = 0; f < touches; ++f)
        {
            int cell = 2 * f + (overWorld ? 1 : 0);
            float x = -3 + step * (cell % side + 0.5f), y = -3 + step * (cell / side % side + 0.5f);
            Vector3 screen = cameras[0].WorldToScreenPoint(new Vector3(x, y, 0));
            EngineHost.Touch(f, TouchPhase.Began, new Vector2(screen.x, screen.y));
        }
        fingersDown = touches;
        EngineHost.StepFrames(3);
        return objects.Count;
    }

    // Frames with the fingers held still; answers the bytes scripts allocated.
    public static long Frames(int count)
    {
        long before = Allocated();
        EngineHost.StepFrames(count);
        return Allocated() - before;
    }

    // Makes count controls that ask in their Start (kind 0) or share one search a frame (1).
    public static long SetupAskers(int packed)
    {
        int count = packed & 0xffff;
        bool reference = (packed >> 16) != 0;
        for (int i = 0; i < count; ++i)
        {
            GameObject o = Made("asker " + i);
            if (reference)
                o.AddComponent<OneSearchAsker>();
            else
                o.AddComponent<ManagerAsker>();
        }
        return count;
    }

    public static long ClearAll(int unused)
    {
        Clear();
        return 0;
    }

    // Two texts of the length that differ in their last character.
    public static long SetupTexts(int length)
    {
        char[] chars = new char[length];
        for (int i = 0; i < length; ++i) chars[i] = (char)('a' + i % 26);
        oldText = new string(chars);
        chars[length - 1] = '!';
        newText = new string(chars);
        return length;
    }

    public static long FirstDifference(int n)
    {
        long sum = 0;
        for (int i = 0; i < n; ++i) sum += UIManager.FirstDifference(oldText, newText);
        return sum;
    }

    public static long CompareOrdinal(int n)
    {
        long sum = 0;
        for (int i = 0; i < n; ++i) sum += string.CompareOrdinal(oldText, newText);
        return sum;
    }
}
