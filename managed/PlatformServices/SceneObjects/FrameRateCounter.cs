// Shows the average frame rate of the last half second in a GUI text at the top of the screen.
using KorvaEngine;

public class FrameRateCounter : MonoBehaviour
{
    public bool destroyAtStart;
    public float updateInterval = 0.5f;
    public float accumulated;
    public int frames;
    public float timeLeft;

    void Awake()
    {
        if (destroyAtStart) Object.Destroy(gameObject);
    }

    void Start()
    {
        if (guiText == null)
        {
            enabled = false;
            return;
        }
        transform.position = new Vector3(0.8f, 1.0f, 0f);
        timeLeft = updateInterval;
    }

    void Update()
    {
        float dt = Time.deltaTime;
        timeLeft -= dt;
        // A paused frame has no rate (0 / 0): it is left out of the average.
        if (dt > 0)
        {
            accumulated += Time.timeScale / dt;
            frames += 1;
        }
        if (timeLeft > 0) return;
        if (frames > 0) guiText.text = (accumulated / frames).ToString(GameLiterals.FrameRateFormat);
        timeLeft = updateInterval;
        accumulated = 0;
        frames = 0;
    }
}
