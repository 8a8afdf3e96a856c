// The one pump of every animating sprite: a component on an object of its own that survives level
// loads and advances each registered item once a frame by real seconds, whatever the time scale.
// Items sit in an intrusive list whose links they carry, so registering allocates nothing.
using System.Collections;
using KorvaEngine;

public class FrameAnimationDriver : MonoBehaviour
{
    public const string ObjectName = "FrameAnimationDriver";

    static FrameAnimationDriver instance;
    static IFrameAnimated head;
    static IFrameAnimated cursor;
    // The item the pass visits after the current one; Remove moves it on when it goes.
    static IFrameAnimated passNext;
    static float lastTime;
    static float now;
    static float pauseStart;
    static bool paused;
    static bool running;
    static bool loopFinished = true;

    public static FrameAnimationDriver Instance
    {
        get
        {
            if (instance == null)
            {
                GameObject holder = new GameObject(ObjectName);
                instance = holder.AddComponent<FrameAnimationDriver>();
            }
            return instance;
        }
    }

    public static void Add(IFrameAnimated item)
    {
        if (head != null)
        {
            item.next = head;
            head.prev = item;
            head = item;
            // Items still listed when the pump was torn down wait for a new pump's loop.
            if (instance == null) Instance.StartLoop();
        }
        else
        {
            head = item;
            Instance.StartLoop();
        }
    }

    public static void Remove(IFrameAnimated item)
    {
        if (item == passNext) passNext = item.next;
        if (item == head)
        {
            head = item.next;
            if (head != null) head.prev = null;
        }
        else if (item.next != null)
        {
            if (item.prev != null) item.prev.next = item.next;
            item.next.prev = item.prev;
        }
        else if (item.prev != null)
        {
            item.prev.next = null;
        }
        item.next = null;
        item.prev = null;
    }

    public static IFrameAnimated Head
    {
        get { return head; }
    }

    public static bool LoopFinished
    {
        get { return loopFinished; }
    }

    void Awake()
    {
        instance = this;
        DontDestroyOnLoad(this);
        DontDestroyOnLoad(gameObject);
    }

    // A pump torn down (a scene's teardown, DestroyImmediate) ends its loop, so that the next one
    // made by Add starts its own instead of waiting for a loop that no longer runs.
    void OnDestroy()
    {
        if (instance == this) instance = null;
        running = false;
        loopFinished = true;
    }

    public bool Running
    {
        get { return running; }
    }

    public void StartLoop()
    {
        if (running) return;
        running = true;
        StartCoroutine(WaitAndRun());
    }

    IEnumerator WaitAndRun()
    {
        while (!loopFinished) yield return null;
        StartCoroutine(Loop());
    }

    IEnumerator Loop()
    {
        lastTime = Time.realtimeSinceStartup;
        loopFinished = false;
        while (running)
        {
            bool stopped = Time.timeScale == 0;
            if (paused != stopped) SetPaused(stopped);
            yield return null;
            if (!running) break;
            now = Time.realtimeSinceStartup;
            float elapsed = now - lastTime;
            lastTime = now;
            for (cursor = head; cursor != null; cursor = passNext)
            {
                passNext = cursor.next;
                // One item's failing callback must not stop every other item's animation.
                try
                {
                    cursor.AdvanceAnimation(elapsed);
                }
                catch (System.Exception e)
                {
                    Debug.LogError("A frame-animated item failed and is skipped this frame: " + e);
                }
            }
            passNext = null;
        }
        loopFinished = true;
    }

    public void SetPaused(bool value)
    {
        if (value && !paused) pauseStart = Time.realtimeSinceStartup;
        if (!value && paused) lastTime += Time.realtimeSinceStartup - pauseStart;
        paused = value;
    }
}
