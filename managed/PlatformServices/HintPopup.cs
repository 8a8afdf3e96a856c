// The controller object's message popup. Only the message at a world position is here yet: it
// keeps the last one asked for until the popup's own issue shows them.
using KorvaEngine;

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

    public PlacedMessage lastPlaced;
    public int placedCount;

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
}
