// Pushes a text into this object's bitmap-font text until the text has taken it: written every
// frame while the text shows something else, and once more in the frame it shows it.
using KorvaEngine;

public class TextHolder : MonoBehaviour
{
    public string text = "";
    public bool applied;
    SpriteText label;

    public void SetText(string value)
    {
        text = value;
        applied = false;
    }

    void Update()
    {
        if (applied) return;
        if (label == null) label = GetComponent<SpriteText>();
        if (label == null) return;
        if (label.Text == text) applied = true;
        label.SetText(text);
    }
}
