// Draws the eye to a button: its highlight child fades in and out with one sine wave in every
// four (on real time, so also while the game is paused), and hides while the button is touched.
// The scripted first level has its own hints (on the button's tutorial highlight, a child of
// another name) and drops the pulse's highlight.
using KorvaEngine;

public class ButtonHighlightPulse : MonoBehaviour
{
    public Transform highlight;
    public UIPushButton button;
    public Color colour;
    public float wave;
    public float waveSpeed = 3f;
    public int completedWaves;
    public int wavesPerPulse = 4;
    public bool positiveHalf;
    public bool pulsePhase = true;

    void Start()
    {
        highlight = transform.Find(GameLiterals.PulseHighlightChildName);
        button = GetComponent<UIPushButton>();
        if (highlight != null && Application.loadedLevelName == GameLiterals.ScriptedFirstSceneName)
        {
            Destroy(highlight.gameObject);
            highlight = null;
        }
    }

    void Update()
    {
        if (highlight == null || highlight.renderer == null) return;
        if (LevelStats.LevelInProgress && !PauseController.IsPaused()) return;
        wave = Mathf.Sin(waveSpeed * Time.realtimeSinceStartup);
        bool touched = button != null && (button.ControlState == UIPushButton.ButtonState.Highlighted ||
                                          button.ControlState == UIPushButton.ButtonState.Pressed);
        Material material = highlight.renderer.material;
        if (pulsePhase && !touched)
        {
            colour = material.color;
            colour.a = wave;
        }
        if (touched) colour.a = 0f;
        if (!positiveHalf && wave > 0f) positiveHalf = true;
        if (wave <= 0f && positiveHalf)
        {
            completedWaves++;
            positiveHalf = false;
            pulsePhase = false;
            if (completedWaves % wavesPerPulse == 0) pulsePhase = true;
        }
        material.SetColor(GameLiterals.ColourProperty, colour);
    }
}
