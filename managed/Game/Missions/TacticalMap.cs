// The controller object's overview map of the battlefield. Its area is the bounding box of the
// object's collider, with the corner of smallest x and largest z at the object's position. Only
// the mapping of world positions into the map rectangle and the 4 x 4 cell codes that name places
// in analytics events are here yet, with the map's open, suspended and shown states and its
// real-time animation phase.
using KorvaEngine;

public class TacticalMap : MonoBehaviour
{
    const int kCells = 4;
    const float kMargin = 0.02f;  // of the area's size, keeping icons off the map's edge

    public Transform CachedTransform;
    public Rect MapRect;
    public bool IsOpen;
    public bool ContentShown;
    public bool Suspended;
    public float Phase;
    public float PhaseSpeed = 8.0f;

    bool warnedEmptyArea;

    void Awake()
    {
        CachedTransform = transform;
    }

    void Update()
    {
        if (IsOpen) Phase = Time.realtimeSinceStartup * PhaseSpeed;
    }

    public void Open(float x, float y, float width, float height)
    {
        Suspended = false;
        MapRect = new Rect(x, y, width, height);
        IsOpen = true;
        ContentShown = true;
    }

    public void Close()
    {
        IsOpen = false;
        ContentShown = false;
    }

    public void Suspend()
    {
        if (IsOpen) Suspended = true;
    }

    public void Resume()
    {
        Suspended = false;
    }

    public void ShowContent()
    {
        ContentShown = true;
    }

    public void HideContent()
    {
        ContentShown = false;
    }

    // The area's size; false without a collider, or (with one warning) when the collider has no
    // extent on x or z: every map point would be a division by zero.
    bool Area(out Vector3 corner, out Vector3 size)
    {
        corner = CachedTransform != null ? CachedTransform.position : transform.position;
        size = Vector3.zero;
        Collider area = collider;
        if (area == null) return false;
        size = area.bounds.size;
        if (size.x > 0 && size.z > 0) return true;
        if (!warnedEmptyArea) Debug.LogWarning(string.Format(GameLiterals.EmptyMapAreaWarning, name));
        warnedEmptyArea = true;
        return false;
    }

    // The map point of a world position: the area's x across the map's width, its z downwards
    // from the map's top, held 2 % inside the area's edges.
    public Vector2 WorldToMap(Vector3 position)
    {
        Vector3 p, s;
        if (!Area(out p, out s)) return Vector2.zero;
        float dx;
        if (position.x <= p.x) dx = kMargin * s.x;
        else
        {
            dx = position.x - p.x;
            if (dx > s.x) dx = s.x - kMargin * s.x;
        }
        float dz;
        if (position.z <= p.z)
        {
            dz = p.z - position.z;
            if (dz > s.z) dz = s.z - kMargin * s.z;
        }
        else dz = kMargin * s.z;
        return new Vector2(MapRect.x + dx * MapRect.width / s.x, MapRect.y + dz * MapRect.height / s.z);
    }

    // The cell code of a position: its column letter, then the separator and its row digit; an
    // axis outside the area, or on a cell border, gives nothing for that axis.
    public string EncodeCoveredCells(Vector3 position)
    {
        Vector3 p, s;
        if (!Area(out p, out s)) return "";
        float w = s.x / kCells;
        float h = s.z / kCells;
        string code = "";
        for (int k = 0; k < kCells; ++k)
        {
            if (position.x > p.x + k * w && position.x < p.x + (k + 1) * w)
            {
                code += (char)('a' + k);
                break;
            }
        }
        for (int k = 0; k < kCells; ++k)
        {
            float low = p.z - s.z + k * h;
            if (position.z > low && position.z < low + h)
            {
                code += GameLiterals.MapCellSeparator + (kCells - k);
                break;
            }
        }
        return code;
    }
}
