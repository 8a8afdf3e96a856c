// Puts the localised text of its key into the bitmap-font text of its object once, when it
// starts; {0} in the text becomes a line break. A key without text leaves the label as it is.
using KorvaEngine;

public class LocalizedLabelOnce : MonoBehaviour
{
    public string key = "";
    public string text = "";

    void Start()
    {
        text = LocalizedText.Get(key);
        if (text.Length == 0) return;
        text = string.Format(text, System.Environment.NewLine);
        SpriteText label = GetComponent<SpriteText>();
        if (label != null) label.SetText(text);
    }
}
