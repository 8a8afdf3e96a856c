// A post that waits for its network's sign-in: it survives scene loads, checks the service's
// signed-in flag every 15 seconds of real time (the game's time may be scaled or paused), posts
// once when it is set, and gives up after six checks.
using KorvaEngine;

public abstract class PendingPost : MonoBehaviour
{
    public const float CheckInterval = 15.0f;
    public const int MaxChecks = 6;

    public bool done;
    public float nextCheckTime;
    public int attempts;

    protected abstract bool LoggedIn();
    protected abstract void Post();

    void Awake()
    {
        DontDestroyOnLoad(gameObject);
        Debug.Log(GameLiterals.PendingPostWaitingLine);
    }

    void Start()
    {
        nextCheckTime = Time.realtimeSinceStartup + CheckInterval;
    }

    void Update()
    {
        float now = Time.realtimeSinceStartup;
        if (now > nextCheckTime)
        {
            nextCheckTime = now + CheckInterval;
            if (LoggedIn())
            {
                Post();
                done = true;
                Debug.Log(GameLiterals.PendingPostSentLine);
            }
            attempts++;
            if (attempts > MaxChecks - 1 && !done)
            {
                done = true;
                Debug.Log(GameLiterals.PendingPostGivenUpLine);
            }
        }
        if (done) Destroy(gameObject);
    }
}
