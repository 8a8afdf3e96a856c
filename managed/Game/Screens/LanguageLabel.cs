// Makes sure the texts of the device's language are loaded before any label asks for one, also
// in a scene entered without the start-up screen; once loaded, later scenes load nothing.
using KorvaEngine;

public class LanguageLabel : MonoBehaviour
{
    // Set in the scenes; not read here.
    public GameObject firstLabel;
    public GameObject secondLabel;

    void Start()
    {
        if (!LocalizedText.IsLoaded) LocalizedText.Load(LanguageSettings.GetLanguage());
    }
}
