// One button per listed scene, drawn with the engine's immediate-mode GUI: the first entry is
// the mission preparation, the others are scenes named by the list's prefix and the entry.
using System.Collections.Generic;
using KorvaEngine;

public class SceneListScreen : MonoBehaviour
{
    public List<string> Entries = new List<string>();

    void Start()
    {
        Entries.Clear();
        Entries.Add(GameLiterals.SceneListFirstEntry);
        Entries.Add(GameLiterals.SceneListSecondEntry);
        Entries.Add(GameLiterals.SceneListThirdEntry);
    }

    public static string SceneOf(string entry)
    {
        return entry == GameLiterals.SceneListFirstEntry ? GameLiterals.BarracksSceneName
                                                         : GameLiterals.SceneListPrefix + entry;
    }

    void OnGUI()
    {
        for (int i = 0; i < Entries.Count; i++)
        {
            if (GUI.Button(ImmediateLayout.AtPixel(Screen.width / 2, 0.12f * (i + 1), 0.3f, 0.1f), Entries[i]))
            {
                ImmediateLayout.Open(SceneOf(Entries[i]));
                return;
            }
        }
        ImmediateLayout.BackButton();
    }
}
