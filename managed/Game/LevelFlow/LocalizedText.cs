// The table from text keys to the texts of the current language, loaded from one text resource
// per language: a key line, then its text line, and so on. The behaviour is a singleton on an
// object of its own; the table is class state and survives scene changes.
using System.Collections.Generic;
using System.IO;
using KorvaEngine;

public class LocalizedText : MonoBehaviour
{
    public static bool loaded;
    static LocalizedText instance;
    static Dictionary<string, string> table;
    public static string language;

    public static LocalizedText Instance
    {
        get
        {
            if (instance == null)
                instance = new GameObject(GameLiterals.LocalizationObjectName).AddComponent<LocalizedText>();
            return instance;
        }
    }

    public static bool IsLoaded
    {
        get { return loaded; }
    }

    // False, with the previous table kept, when the language has no resource.
    public static bool Load(string languageCode)
    {
        LocalizedText unused = Instance;
        language = languageCode;
        string path = GameLiterals.LocalizationPathPrefix + languageCode;
        TextAsset asset = Resources.Load(path, typeof(TextAsset)) as TextAsset;
        if (asset == null)
        {
            Debug.Log(path + GameLiterals.MissingTextResourceSuffix);
            return false;
        }
        if (table == null) table = new Dictionary<string, string>();
        table.Clear();
        string text = asset.text;
        // A resource saved with a byte-order mark would otherwise start its first key with it.
        if (text.Length > 0 && text[0] == '\uFEFF') text = text.Substring(1);
        using (StringReader reader = new StringReader(text))
        {
            // ReadLine ends a line at a line feed, a carriage return or both.
            for (;;)
            {
                string key = reader.ReadLine();
                string value = key != null ? reader.ReadLine() : null;
                if (value == null) break;
                int count = table.Count;
                table[key] = value;
                if (table.Count == count)
                    Debug.LogError(GameLiterals.TextKeyMessagePrefix + key + GameLiterals.DuplicateTextKeySuffix);
            }
        }
        loaded = true;
        return true;
    }

    // Whether the loaded table holds the key (nothing is logged).
    public static bool Has(string key)
    {
        return table != null && key != null && table.ContainsKey(key);
    }

    // The empty text for a key the language lacks (with an error) or before any load (silently).
    public static string Get(string key)
    {
        if (table == null) return "";
        string text;
        if (key != null && table.TryGetValue(key, out text)) return text;
        Debug.LogError(GameLiterals.TextKeyMessagePrefix + key + GameLiterals.MissingTextKeySuffix);
        return "";
    }
}
