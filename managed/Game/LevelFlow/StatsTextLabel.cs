// The money earned in the current level, as the text of this object's label.
using KorvaEngine;

public class StatsTextLabel : MonoBehaviour
{
    GUIText label;

    void Start()
    {
        label = GetComponent<GUIText>();
    }

    void Update()
    {
        if (label != null) label.text = LevelStats.MoneyEarned.ToString();
    }
}
