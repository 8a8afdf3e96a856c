// Keeps a panel an orthographic camera shows on the screen, with a margin round it, whatever the
// screen's shape: where the panel and its margin do not fit the view as laid out, the view is
// centred on the panel and widened until they do. The briefing's panel was laid out for a phone's
// 3:2 screen, and a 4:3 tablet cut off its right rim and the ends of its objective rows. The panel
// is a unit quad scaled to its size, standing at its shown place when the scene starts.
using KorvaEngine;

public class PanelViewFit : MonoBehaviour
{
    public Transform Panel;
    // World units between the panel and each edge of the view.
    public float Margin = 0.4f;

    Camera view;
    float ownSize;
    Vector3 ownPosition;
    // The panel's middle from the camera as laid out, and its half size with the margin.
    Vector2 offset, reach;
    float fittedAspect;

    void Start()
    {
        view = GetComponent<Camera>();
        if (view == null || Panel == null) return;
        ownSize = view.orthographicSize;
        ownPosition = transform.position;
        Vector3 size = Panel.lossyScale;
        reach = new Vector2(Mathf.Abs(size.x) / 2 + Margin, Mathf.Abs(size.y) / 2 + Margin);
        offset = new Vector2(Panel.position.x - ownPosition.x, Panel.position.y - ownPosition.y);
        Fit();
    }

    // A window's shape may change while the scene runs.
    void Update()
    {
        if (view != null && view.aspect != fittedAspect) Fit();
    }

    void Fit()
    {
        fittedAspect = view.aspect;
        if (fittedAspect <= 0f) return;
        bool fits = Mathf.Abs(offset.x) + reach.x <= ownSize * fittedAspect && Mathf.Abs(offset.y) + reach.y <= ownSize;
        if (fits)
        {
            transform.position = ownPosition;
            view.orthographicSize = ownSize;
            return;
        }
        transform.position = new Vector3(ownPosition.x + offset.x, ownPosition.y + offset.y, ownPosition.z);
        view.orthographicSize = Mathf.Max(ownSize, Mathf.Max(reach.y, reach.x / fittedAspect));
    }
}
