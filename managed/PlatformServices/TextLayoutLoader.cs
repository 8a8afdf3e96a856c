// The credits screen: the credits text from the resources becomes rows of a scrolling list
// (headings and plain lines, localised where a line names a key), followed by the roster's fallen
// soldiers; the list then scrolls slowly and endlessly, stops while touched and speeds up again
// over a second after the touch ends.
using System.Collections.Generic;
using System.IO;
using KorvaEngine;
using Object = KorvaEngine.Object;

public class TextLayoutLoader : MonoBehaviour
{
    public const int RosterRows = 30;
    public const int FillerRows = 8;
    public const int HeadingTextStart = 4;
    public const int ShortestKeyedLine = 8;
    public const float StartPosition = -1.0f;

    public GameObject listObject;
    public GameObject headingPrefab;
    public GameObject linePrefab;
    public UIItemList list;
    public List<string> lines = new List<string>();
    public float scrollSpeed;
    public Color textColour = Color.white;
    public bool touching;
    public float ramp;

    void Awake()
    {
        list = listObject != null ? listObject.GetComponent<UIItemList>() : null;
        if (list != null) list.SetInputHandler(OnListInput);
    }

    void Start()
    {
        ramp = 0f;
        if (list != null) list.ScrollFraction = StartPosition;
        Build();
    }

    public static bool IsComment(string line)
    {
        return line.StartsWith(GameLiterals.CreditsCommentMarker, System.StringComparison.Ordinal);
    }

    public static bool IsHeading(string line)
    {
        return line.Length >= HeadingTextStart &&
               line.StartsWith(GameLiterals.CreditsHeadingMarker, System.StringComparison.Ordinal);
    }

    public static string HeadingText(string line)
    {
        return line.Substring(HeadingTextStart);
    }

    // A line long enough that names a key (from the key marker to its end, trailing white space
    // dropped) shows the key's localised text wherever the key occurs in it.
    public static string WithKeys(string line)
    {
        if (line.Length < ShortestKeyedLine) return line;
        int at = line.IndexOf(GameLiterals.CreditsKeyMarker, System.StringComparison.Ordinal);
        if (at < 0) return line;
        string key = line.Substring(at).TrimEnd();
        return key.Length == 0 ? line : line.Replace(key, LocalizedText.Get(key));
    }

    public void LoadLines()
    {
        TextAsset asset = Resources.Load(GameLiterals.CreditsResourcePath, typeof(TextAsset)) as TextAsset;
        if (asset == null)
        {
            Debug.Log(GameLiterals.CreditsResourcePath + GameLiterals.MissingCreditsText);
            return;
        }
        AddLines(asset.text);
    }

    // The lines of a credits text, comments left out and keys replaced, appended to lines.
    public void AddLines(string text)
    {
        using (StringReader reader = new StringReader(text))
        {
            string line;
            while ((line = reader.ReadLine()) != null)
            {
                if (IsComment(line)) continue;
                lines.Add(WithKeys(line));
            }
        }
    }

    Transform Row(GameObject prefab)
    {
        GameObject row = (GameObject)Object.Instantiate(prefab);
        return row.transform;
    }

    static Transform LabelOf(Transform row)
    {
        return row.Find(GameLiterals.CreditsLabelChildName);
    }

    void AddRow(Transform row)
    {
        if (list != null) list.AddItem(row.gameObject);
    }

    void AddHeading(string text)
    {
        Transform row = Row(headingPrefab);
        Transform label = LabelOf(row);
        if (label != null)
        {
            SpriteText sprite = label.GetComponent<SpriteText>();
            if (sprite != null) sprite.SetColor(textColour);
            TextHolder holder = label.GetComponent<TextHolder>();
            if (holder != null) holder.SetText(text);
        }
        AddRow(row);
    }

    void AddSetRow(GameObject prefab, string text)
    {
        Transform row = Row(prefab);
        Transform label = LabelOf(row);
        SpriteText sprite = label != null ? label.GetComponent<SpriteText>() : null;
        if (sprite != null)
        {
            sprite.SetText(text);
            sprite.SetColor(textColour);
        }
        // A fresh row's text mesh has no font yet and ignores the text: its holder puts it on
        // once the mesh takes it (else the row would stay empty).
        TextHolder holder = label != null ? label.GetComponent<TextHolder>() : null;
        if (holder != null) holder.SetText(text);
        AddRow(row);
    }

    public void Build()
    {
        LoadLines();
        AddRows();
    }

    // The rows of lines, the fallen soldiers' section and the filler rows.
    public void AddRows()
    {
        string filler = GameLiterals.ThousandsSeparator;
        foreach (string line in lines)
        {
            if (IsHeading(line)) AddHeading(HeadingText(line));
            else AddSetRow(linePrefab, line.Length == 0 ? filler : line);
        }
        SoldierStorage.SoldierData[] roster = SoldierStorage.GetSortedRoster(RosterRows);
        if (roster.Length > 0)
        {
            AddSetRow(headingPrefab, filler);
            AddSetRow(headingPrefab, filler);
            AddSetRow(linePrefab, LocalizedText.Get(GameLiterals.CreditsFallenHeadingKey));
            AddSetRow(headingPrefab, filler);
            foreach (SoldierStorage.SoldierData soldier in roster)
                if (soldier.dead) AddSetRow(linePrefab, soldier.name);
        }
        for (int i = 0; i < FillerRows; i++) AddSetRow(linePrefab, filler);
    }

    void Update()
    {
        float dt = Time.deltaTime;
        if (list != null)
        {
            float position = list.ScrollFraction + scrollSpeed * dt / 100f * ramp;
            if (position > 1.0f) position = 0.0f;
            list.ScrollFraction = position;
        }
        if (!touching)
        {
            ramp += dt;
            if (ramp > 1.0f) ramp = 1.0f;
        }
    }

    public void OnListInput(ref POINTER_INFO ptr)
    {
        switch (ptr.eventKind)
        {
            case PointerEventKind.Press:
                ramp = 0f;
                touching = true;
                break;
            case PointerEventKind.Release:
            case PointerEventKind.Tap:
            case PointerEventKind.ReleaseOutside:
                touching = false;
                break;
        }
    }

    // Scene controls call it by name: back to the scene remembered last.
    public void GoBack()
    {
        SceneNavigator.GoBackImmediately();
    }
}
