// Loops of the credits screen and of localised labels on their generated scenes: a 500-line
// credits text parsed and built into the list (ours) against as many copies of the line row added
// to the list alone, each timed alone and returning its microseconds; and frames of a screen with
// one label whose key has no text, or whose key resolves, returning the log lines of the frames.
using System;
using System.Diagnostics;
using System.Text;
using Object = KorvaEngine.Object;
using KorvaEngine;
using KorvaTestHost;

public static class CreditsBenchLoops
{
    public const int CreditsLines = 500;

    static TextLayoutLoader credits;
    static string longText;
    static int rowCount;
    static GameObject labelObject;

    static long Micros(Stopwatch watch)
    {
        return watch.ElapsedTicks * 1000000L / Stopwatch.Frequency;
    }

    // The credits screen and a text of 500 lines: headings, keyed lines, plain lines, empty lines.
    public static int OpenCredits(int n)
    {
        SoldierStorage.Reserve.Clear();
        SoldierStorage.Fallen.Clear();
        EngineHost.LoadLevel(GameLiterals.CreditsSceneName);
        EngineHost.StepFrames(2);
        credits = Object.FindObjectOfType(typeof(TextLayoutLoader)) as TextLayoutLoader;
        StringBuilder text = new StringBuilder();
        for (int i = 0; i < CreditsLines; i++)
        {
            switch (i % 5)
            {
                case 0: text.Append(GameLiterals.CreditsHeadingMarker).Append(" Section ").Append(i); break;
                case 1: text.Append("Made by key_team"); break;
                case 2: text.Append(GameLiterals.CreditsCommentMarker).Append(" a note"); break;
                case 3: text.Append("A plain line of the credits ").Append(i); break;
                default: break;
            }
            text.Append('\n');
        }
        longText = text.ToString();
        rowCount = CreditsLines - CreditsLines / 5 + TextLayoutLoader.FillerRows;
        return credits != null ? 0 : 1;
    }

    static void Empty()
    {
        credits.list.ClearList(true);
        credits.lines.Clear();
        EngineHost.StepFrames(1);
    }

    public static long BuildCredits(int n)
    {
        long micros = 0;
        for (int i = 0; i < n; i++)
        {
            Empty();
            Stopwatch watch = Stopwatch.StartNew();
            credits.AddLines(longText);
            credits.AddRows();
            micros += Micros(watch);
        }
        return micros;
    }

    // The same number of line rows copied and added to the list, without parsing or texts.
    public static long AddRowsAlone(int n)
    {
        long micros = 0;
        for (int i = 0; i < n; i++)
        {
            Empty();
            Stopwatch watch = Stopwatch.StartNew();
            for (int r = 0; r < rowCount; r++)
                credits.list.AddItem((GameObject)Object.Instantiate(credits.linePrefab));
            micros += Micros(watch);
        }
        return micros;
    }

    public static int RowCount(int n)
    {
        return credits.list.Count;
    }

    // A label on the credits screen with the key; 1: a key without text, 0: one that resolves.
    public static int StartLabel(int missing)
    {
        if (labelObject != null) Object.Destroy(labelObject);
        labelObject = (GameObject)Object.Instantiate(credits.linePrefab);
        labelObject.SetActiveRecursively(true);
        GameObject label = labelObject.transform.Find(GameLiterals.CreditsLabelChildName).gameObject;
        Object.Destroy(label.GetComponent<TextHolder>());
        label.active = false;
        LocalizedLabel localized = label.AddComponent<LocalizedLabel>();
        localized.key = missing != 0 ? "no_such_key" : "key_team";
        label.active = true;
        EngineHost.ClearLog();
        return 0;
    }

    // n frames; the log lines they wrote.
    public static long Frames(int n)
    {
        EngineHost.ClearLog();
        EngineHost.StepFrames(n);
        string log = EngineHost.ReadLog();
        long lines = 0;
        for (int i = 0; i < log.Length; i++)
            if (log[i] == '\n') lines++;
        return lines;
    }

    public static int StopLabel(int n)
    {
        if (labelObject != null) Object.Destroy(labelObject);
        labelObject = null;
        return 0;
    }
}
