// A sample of the tween library placed in a scene: a short information panel drawn with the
// automatic layout, a title and then a row with a note and a button that opens the library's
// web page.
using KorvaEngine;

public class SampleInfoPanel : MonoBehaviour
{
    public const string Title = "Tween samples: the cube moves by 2, the other turns a quarter";
    public const string Note = "More:";
    public const string Address = "https://korva.example/tween";

    void OnGUI()
    {
        LayoutGUI.Label(Title);
        LayoutGUI.BeginHorizontal();
        LayoutGUI.Label(Note);
        if (LayoutGUI.Button(Address)) Application.OpenURL(Address);
        LayoutGUI.EndHorizontal();
    }
}
