// Writes every distinct character of a text resource to a file and the log, for preparing
// bitmap fonts. A character is a code point: a surrogate pair counts and is written as one.
using System.Collections.Generic;
using System.IO;
using System.Text;
using KorvaEngine;

public class CharacterSetCollector : MonoBehaviour
{
    public TextAsset sourceText;

    public static Dictionary<int, bool> SeenCharacters;

    // Where the characters go; tests point it into a temporary folder.
    public static string outputPath = GameLiterals.CharacterSetFilePath;

    const int MaxReads = 100000;

    void Start()
    {
        if (sourceText == null) return;
        SeenCharacters = new Dictionary<int, bool>();
        string text = sourceText.text;
        using (StreamWriter writer = new StreamWriter(outputPath, false, new UTF8Encoding(false)))
        {
            int reads = 0;
            for (int i = 0; i < text.Length && reads < MaxReads; reads++)
            {
                int length = char.IsSurrogatePair(text, i) ? 2 : 1;
                int codePoint = length == 2 ? char.ConvertToUtf32(text, i) : text[i];
                string character = text.Substring(i, length);
                i += length;
                if (SeenCharacters.ContainsKey(codePoint)) continue;
                SeenCharacters.Add(codePoint, true);
                writer.Write(character);
                Debug.Log(character);
            }
        }
        Debug.Log(GameLiterals.CharacterSetDoneMessage);
        Debug.Log(SeenCharacters.Count);
    }
}
