// A 15-second countdown in whole seconds on the object's text mesh, turned parallel to the screen.
using KorvaEngine;

public class TextMeshClock : MonoBehaviour
{
    public float EndTime = 15.0f;
    public int ShownSeconds = 15;

    TextMesh label;

    void Start()
    {
        EndTime += Time.time;
        label = GetComponent<TextMesh>();
    }

    void Update()
    {
        float remaining = EndTime - Time.time;
        if (remaining <= 0f) return;
        int seconds = (int)remaining;
        if (seconds != ShownSeconds)
        {
            ShownSeconds = seconds;
            if (label != null) label.text = seconds.ToString(System.Globalization.CultureInfo.InvariantCulture);
        }
        Camera main = Camera.main;
        if (main != null) transform.forward = main.transform.forward;
    }
}
