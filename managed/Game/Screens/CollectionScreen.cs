// The collectibles found, drawn with the engine's immediate-mode GUI: the loaded scene's name
// and the names of the collected items in their order, a line break after every tenth.
using System.Text;
using KorvaEngine;

public class CollectionScreen : MonoBehaviour
{
    public bool[] collected = new bool[0];

    void Start()
    {
        collected = CollectedSetA.GetFlags();
    }

    public static string ListText(bool[] flags)
    {
        StringBuilder text = new StringBuilder();
        int names = 0;
        for (int i = 0; flags != null && i < flags.Length; i++)
        {
            if (!flags[i]) continue;
            text.Append(CollectedSetA.ItemName(i)).Append(GameLiterals.CollectionSeparator);
            if (++names % 10 == 0) text.Append(GameLiterals.LineSeparator);
        }
        return text.ToString();
    }

    void OnGUI()
    {
        ImmediateLayout.ShowField(ImmediateLayout.Fraction(0.25f, 0.3f, 0.5f, 0.2f), Application.loadedLevelName);
        GUI.Label(ImmediateLayout.Fraction(0.3f, 0.35f, 0.3f, 0.1f), ListText(collected));
        ImmediateLayout.BackButton();
    }
}
