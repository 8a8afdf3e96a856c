// The controller object's message popup. Only the asking is here yet: it records each message
// asked for (the last placed one, and every tips, numbered, banner and mission message in order)
// until the popup's own issue shows them. A banner kind is shown at most once per popup.
using System.Collections.Generic;
using KorvaEngine;

// The hints a level's tips list; their names make the tips' text keys.
public enum HintKind
{
    Move = 0,
    Attack = 1,
    Specials = 2,
    Pickups = 3,
    Waves = 4,
}

public class HintPopup : MonoBehaviour
{
    public struct PlacedMessage
    {
        public int kind;
        public float duration;  // seconds
        public Vector3 position;
        public int valueKind;
        public int amount;
    }

    // A tips, numbered or banner message: its kind, how long it shows, the round number of a
    // numbered one (0 otherwise) and the hints of a tips message (null otherwise).
    public struct ShownMessage
    {
        public int kind;
        public float duration;
        public int number;
        public HintKind[] tips;
        public bool banner;
        public ObjectiveType[] objectives;  // of the briefing (null otherwise)
        public bool timed;                  // an extraction-style message with an index
    }

    public PlacedMessage lastPlaced;
    public int placedCount;
    public readonly List<ShownMessage> shown = new List<ShownMessage>();
    readonly HashSet<int> bannersShown = new HashSet<int>();

    public void ShowAt(int kind, float duration, float x, float y, float z, int valueKind, int amount)
    {
        PlacedMessage message = new PlacedMessage();
        message.kind = kind;
        message.duration = duration;
        message.position = new Vector3(x, y, z);
        message.valueKind = valueKind;
        message.amount = amount;
        lastPlaced = message;
        placedCount++;
    }

    public void ShowTips(int kind, float duration, HintKind[] tips)
    {
        Record(kind, duration, 0, tips, false);
    }

    public void ShowNumbered(int kind, float duration, int number)
    {
        Record(kind, duration, number, null, false);
    }

    public void ShowBanner(int kind, float duration)
    {
        if (!bannersShown.Add(kind)) return;
        Record(kind, duration, 0, null, true);
    }

    public void ShowMessage(int kind, float duration)
    {
        Record(kind, duration, 0, null, false);
    }

    public void ShowMessageAt(int kind, float duration, Vector3 position)
    {
        ShowAt(kind, duration, position.x, position.y, position.z, 0, 0);
    }

    public void ShowObjectives(int kind, float duration, ObjectiveType[] objectives)
    {
        Record(kind, duration, 0, null, false);
        ShownMessage last = shown[shown.Count - 1];
        last.objectives = objectives;
        shown[shown.Count - 1] = last;
    }

    // The objective's value as the number.
    public void ShowObjectiveDone(int kind, float duration, int objective)
    {
        Record(kind, duration, objective, null, false);
    }

    public void ShowTimedMessage(int kind, float duration, int index)
    {
        Record(kind, duration, index, null, false);
        ShownMessage last = shown[shown.Count - 1];
        last.timed = true;
        shown[shown.Count - 1] = last;
    }

    public void ShowReward(int kind, float duration, Vector3 position, int valueKind, int amount)
    {
        ShowAt(kind, duration, position.x, position.y, position.z, valueKind, amount);
    }

    void Record(int kind, float duration, int number, HintKind[] tips, bool banner)
    {
        ShownMessage message = new ShownMessage();
        message.kind = kind;
        message.duration = duration;
        message.number = number;
        message.tips = tips;
        message.banner = banner;
        shown.Add(message);
    }
}
