// Puts the localised text of its key into the bitmap-font text of its object every frame until
// the text shows it ({0} in the text becomes a line break); a text without its font ignores the
// first attempts. The key is looked up every frame, so a text that appears later still resolves,
// but a missing key is logged once per label, not once per frame.
using KorvaEngine;

public class LocalizedLabel : MonoBehaviour
{
    public string key = "";
    public string text = "";
    public bool done;

    SpriteText label;
    bool missingLogged;

    void Update()
    {
        if (done) return;
        if (!missingLogged || LocalizedText.Has(key))
        {
            text = LocalizedText.Get(key);
            missingLogged = missingLogged || !LocalizedText.Has(key);
        }
        else text = "";
        if (label == null) label = GetComponent<SpriteText>();
        if (label == null) return;
        if (text.Length > 0)
        {
            text = string.Format(text, System.Environment.NewLine);
            label.SetText(text);
        }
        if (label.Text != null && label.Text == text) done = true;
    }
}
