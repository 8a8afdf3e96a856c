// Loads the texts once, drives TouchInput's mouse state every frame and turns the screen to the
// device's landscape orientation; other device orientations keep the screen as it is.
using KorvaEngine;

public class OrientationWatcher : MonoBehaviour
{
    void Start()
    {
        if (!LocalizedText.loaded) LocalizedText.Load(LanguageSettings.GetLanguage());
    }

    void Update()
    {
        TouchInput.UpdateMouse();
        DeviceOrientation device = Input.deviceOrientation;
        if (device == DeviceOrientation.LandscapeLeft && Screen.orientation != ScreenOrientation.LandscapeLeft)
            Screen.orientation = ScreenOrientation.LandscapeLeft;
        else if (device == DeviceOrientation.LandscapeRight && Screen.orientation != ScreenOrientation.LandscapeRight)
            Screen.orientation = ScreenOrientation.LandscapeRight;
    }
}
