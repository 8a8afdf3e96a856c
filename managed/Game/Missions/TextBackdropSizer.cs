// Keeps a text label's backdrop as tall as the label's lines: the label moves up by its line
// count and the backdrop takes 7.5, 12 or 17 % of the screen height.
using KorvaEngine;

public class TextBackdropSizer : MonoBehaviour
{
    public Transform TextObject;
    public SpriteText Text;
    public int LastBreaks;
    public float HeightOneLine = 7.5f;
    public float HeightTwoLines = 12.0f;
    public float HeightMoreLines = 17.0f;
    public float BaseY;
    public bool BaseTaken;

    public const float OneBreakShift = 0.59f;   // character sizes up for two lines
    public const float MoreBreaksShift = 1.2f;  // for three or more

    SpriteBatchManager batch;

    void Start()
    {
        if (TextObject == null) return;
        Text = TextObject.GetComponent<SpriteText>();
        batch = TextObject.GetComponent<SpriteBatchManager>();
    }

    void Update()
    {
        if (TextObject == null || Text == null) return;
        if (batch != null && !batch.IsInitialized) return;  // a label without a batch is always ready
        if (!BaseTaken)
        {
            BaseTaken = true;
            BaseY = TextObject.localPosition.y;
        }
        int breaks = Text.LineBreakCount;
        if (breaks == LastBreaks) return;
        LastBreaks = breaks;
        float c = Text.characterSize;
        Vector3 at = TextObject.localPosition;
        if (breaks == 0)
        {
            TextObject.localPosition = new Vector3(at.x, BaseY, at.z);
            SetHeight(HeightOneLine);
        }
        else if (breaks == 1)
        {
            TextObject.localPosition = new Vector3(at.x, BaseY + c * OneBreakShift, at.z);
            SetHeight(HeightTwoLines);
        }
        else
        {
            TextObject.localPosition = new Vector3(at.x, BaseY + c * MoreBreaksShift, at.z);
            SetHeight(HeightMoreLines);
        }
    }

    public void SetHeight(float percent)
    {
        Collider box = collider;
        if (percent <= 0f || box == null) return;
        Vector3 noted = transform.localScale;
        transform.localScale = Vector3.one;
        Camera cam = Text != null && Text.viewCamera != null ? Text.viewCamera : Camera.main;
        if (cam == null) return;
        float h = Mathf.Abs(cam.ScreenToWorldPoint(new Vector3(0f, 0f, 0f)).y -
                            cam.ScreenToWorldPoint(new Vector3(0f, Screen.height, 0f)).y);
        float s = box.bounds.size.y;
        if (s <= 0f) return;
        transform.localScale = new Vector3(noted.x, noted.y, h / s * percent * 0.01f);
    }
}
