// A list item with nothing to draw: fixed extents 2 x 2, its hiding and clipping only recorded,
// so that the list benchmark's largest lists measure the list's own walk on real scene objects.
using KorvaEngine;

public class BenchListItem : MonoBehaviour, IUIListObject
{
    UIItemList owner;
    int index;
    bool hidden, clipped, selected;
    Rect3D clip;
    string label;
    Camera eye;

    public bool IsContainer { get { return false; } }
    public void ComputeOuterEdges() {}
    public Vector2 UpperLeftExtent { get { return new Vector2(-1, 1); } }
    public Vector2 LowerRightExtent { get { return new Vector2(1, -1); } }
    public void Hide(bool hide) { hidden = hide; }
    public bool IsHidden { get { return hidden; } }
    public bool Managed { get { return false; } }

    public Rect3D ClipRect
    {
        get { return clip; }
        set
        {
            clip = value;
            clipped = true;
        }
    }

    public bool IsClipped
    {
        get { return clipped; }
        set { clipped = value; }
    }

    public void ClearClipping() { clipped = false; }
    public void RefitCollider() {}
    public UIItemList List { set { owner = value; } get { return owner; } }
    public int Index { get { return index; } set { index = value; } }
    public string Text { get { return label; } set { label = value; } }
    public SpriteText TextObject { get { return null; } }
    public bool Selected { get { return selected; } set { selected = value; } }
    public void Delete() {}
    public Camera ViewCamera { get { return eye; } set { eye = value; } }
}
