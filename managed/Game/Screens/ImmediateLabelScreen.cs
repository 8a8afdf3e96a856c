// A text screen of the engine's immediate-mode GUI: two localised texts on the scene's two GUI
// text objects, a button to a fixed scene and the back button.
using KorvaEngine;

public class ImmediateLabelScreen : MonoBehaviour
{
    public string firstText = "";
    public string secondText = "";

    void Start()
    {
        firstText = LocalizedText.Get(GameLiterals.LabelScreenFirstKey);
        secondText = LocalizedText.Get(GameLiterals.LabelScreenSecondKey);
    }

    static void Show(string objectName, string text)
    {
        GameObject holder = GameObject.Find(objectName);
        GUIText label = holder != null ? holder.GetComponent<GUIText>() : null;
        if (label != null) label.text = text;
    }

    void OnGUI()
    {
        Show(GameLiterals.LabelScreenFirstObjectName, firstText);
        Show(GameLiterals.LabelScreenSecondObjectName, secondText);
        float w = Screen.width;
        float h = Screen.height;
        if (GUI.Button(new Rect(0.2f * w, h - 0.2f * h, 0.3f * w, 0.1f * h), GameLiterals.LabelScreenSceneCaption))
        {
            SceneNavigator.LoadScene(GameLiterals.MainMenuSceneName);
            return;
        }
        ImmediateLayout.BackButton();
    }
}
