// A selectable entry of an item list, built on the push button: it tells its list of drags,
// releases, taps and the wheel, turns a tap that travelled beyond the list's drag threshold into
// a release, shows the pressed look only while selected, and cuts its own box collider to the
// part of it that the list's clipping leaves visible.
using KorvaEngine;

public class UIListEntry : UIPushButton, IUIListObject
{
    public UIItemList list;
    public bool suppressPressLook = true;
    protected int index;
    protected bool selected;
    protected Vector2 fullTopLeft;
    protected Vector2 fullBottomRight;
    protected Vector3 fullColliderCentre;

    // --- as a list item ---

    public bool IsContainer
    {
        get { return false; }
    }

    public override void ComputeOuterEdges()
    {
        base.ComputeOuterEdges();
        if (hasOwnCollider) return;
        fullTopLeft = upperLeftExtent;
        fullBottomRight = lowerRightExtent;
    }

    public virtual void Hide(bool hide)
    {
        SetHidden(hide);
        if (overlaySprites != null)
            foreach (SpriteRoot overlay in overlaySprites)
                if (overlay != null) overlay.SetHidden(hide);
        if (textMesh != null) textMesh.gameObject.active = !hide;
    }

    public bool Managed
    {
        get { return managed; }
    }

    public Rect3D ClipRect
    {
        get { return ClipArea; }
        set { ClipArea = value; }
    }

    bool IUIListObject.IsClipped
    {
        get { return ClipEnabled; }
        set { ClipEnabled = value; }
    }

    public void ClearClipping()
    {
        RemoveClipping();
    }

    public UIItemList List
    {
        set { list = value; }
        get { return list; }
    }

    public int Index
    {
        get { return index; }
        set { index = value; }
    }

    // A label that wraps may change the entry's height: the list lays out again.
    public override string Text
    {
        get { return base.Text; }
        set
        {
            base.Text = value;
            if (textMesh != null && textMesh.maxWidth > 0 && list != null) list.LayoutAll();
        }
    }

    public SpriteText TextObject
    {
        get { return textMesh; }
    }

    public bool Selected
    {
        get { return selected; }
        set
        {
            selected = value;
            SetButtonState(value ? ButtonState.Pressed : ButtonState.Normal);
        }
    }

    public void Delete()
    {
        TearDown();
    }

    // --- input ---

    // The record as the entry's list sees it: a tap that travelled too far is a release.
    protected void TapTest(ref POINTER_INFO ptr)
    {
        if (list != null && list.BeyondTap(ptr))
        {
            ptr.stillTap = false;
            if (ptr.eventKind == PointerEventKind.Tap) ptr.eventKind = PointerEventKind.Release;
        }
        else
        {
            ptr.stillTap = true;
        }
    }

    public override void ReceivePointer(ref POINTER_INFO ptr)
    {
        if (destroyed) return;
        if (!isEnabled)
        {
            ReducedHandling(ref ptr);
            return;
        }
        TapTest(ref ptr);
        if (inputHandlers != null) inputHandlers(ref ptr);
        if (!isEnabled)
        {
            ReducedHandling(ref ptr);
            return;
        }
        ButtonState before = buttonState;
        React(ref ptr);
        WheelAndContainer(ref ptr);
        FireStep(ptr.eventKind, before);
    }

    // What the entry does with each kind of record while enabled.
    protected virtual void React(ref POINTER_INFO ptr)
    {
        switch (ptr.eventKind)
        {
            case PointerEventKind.Idle:
                if (list != null && ptr.isDown) list.DragStep(ptr);
                break;
            case PointerEventKind.Press:
                if (!suppressPressLook) SetButtonState(ButtonState.Pressed);
                break;
            case PointerEventKind.Release:
            case PointerEventKind.ReleaseOutside:
                if (!selected) SetButtonState(ButtonState.Normal);
                if (list != null) list.PressEnded();
                break;
            case PointerEventKind.Tap:
                if (list != null)
                {
                    list.EntryTapped(this);
                    list.PressEnded();
                }
                break;
            case PointerEventKind.Hover:
                if (selected) break;
                if (buttonState != ButtonState.Highlighted && hoverSound != null)
                    hoverSound.PlayOneShot(hoverSound.clip);
                SetButtonState(ButtonState.Highlighted);
                break;
            case PointerEventKind.Leave:
                if (!selected) SetButtonState(ButtonState.Normal);
                break;
            case PointerEventKind.Drag:
                if (!ptr.stillTap)
                {
                    if (!selected) SetButtonState(ButtonState.Normal);
                    if (list != null) list.DragStep(ptr);
                }
                else if (!suppressPressLook)
                {
                    SetButtonState(ButtonState.Pressed);
                }
                break;
        }
    }

    // A disabled entry still scrolls its list and ends its presses; nothing else changes.
    protected void ReducedHandling(ref POINTER_INFO ptr)
    {
        if (list != null)
        {
            switch (ptr.eventKind)
            {
                case PointerEventKind.Idle:
                    if (ptr.isDown) list.DragStep(ptr);
                    break;
                case PointerEventKind.Drag:
                    if (!ptr.stillTap) list.DragStep(ptr);
                    break;
                case PointerEventKind.Release:
                case PointerEventKind.Tap:
                case PointerEventKind.ReleaseOutside:
                    list.PressEnded();
                    break;
            }
        }
        WheelAndContainer(ref ptr);
    }

    protected void WheelAndContainer(ref POINTER_INFO ptr)
    {
        if (list != null && ptr.delta.z != 0 && ptr.device != PointerDevice.Ray) list.WheelStep(ptr.delta.z);
        if (container == null) return;
        POINTER_INFO copy = ptr;
        copy.relayed = true;
        ((IUIObject)container).ReceivePointer(copy);
    }

    // --- life cycle ---

    public override void OnEnable()
    {
        base.OnEnable();
        if (!Application.isPlaying || !started) return;
        buttonState = UnsetState;
        if (!isEnabled)
            SetButtonState(ButtonState.Disabled, true);
        else if (selected)
            SetButtonState(ButtonState.Pressed);
        else
            SetButtonState(ButtonState.Normal, true);
    }

    public override void OnDisable()
    {
        ButtonState kept = buttonState;
        base.OnDisable();
        SetButtonState(kept);
    }

    public override void Awake()
    {
        base.Awake();
        BoxCollider box = collider as BoxCollider;
        if (!hasOwnCollider || box == null) return;
        Vector3 c = box.center, z = box.size;
        fullTopLeft = new Vector2(c.x - z.x / 2, c.y + z.y / 2);
        fullBottomRight = new Vector2(c.x + z.x / 2, c.y - z.y / 2);
        fullColliderCentre = c;
    }

    // The text search: an entry made without a label adopts the first text below it. The engine
    // sends this to every entry it makes at run time, right after Awake.
    public virtual void OnValidate()
    {
        if (textMesh == null) textMesh = (SpriteText)GetComponentInChildren(typeof(SpriteText));
        if (textMesh == null) return;
        textMesh.gameObject.layer = gameObject.layer;
        textMesh.Parent = this;
    }

    // --- copying ---

    public override void CopyFrom(SpriteRoot s, int flags)
    {
        base.CopyFrom(s, flags);
        UIListEntry e = s as UIListEntry;
        if (e == null) return;
        if ((flags & CopyReleaseOnDisable) != 0) list = e.list;
        if ((flags & CopySprite) != 0)
        {
            upperLeftExtent = e.upperLeftExtent;
            lowerRightExtent = e.lowerRightExtent;
            fullTopLeft = e.fullTopLeft;
            fullBottomRight = e.fullBottomRight;
            fullColliderCentre = e.fullColliderCentre;
            hasOwnCollider = e.hasOwnCollider;
        }
    }

    // --- the own box collider follows the kept part ---

    float FullWidth
    {
        get { return fullBottomRight.x - fullTopLeft.x; }
    }

    float FullHeight
    {
        get { return fullTopLeft.y - fullBottomRight.y; }
    }

    BoxCollider OwnBox
    {
        get { return hasOwnCollider ? collider as BoxCollider : null; }
    }

    public override void RemoveTrim()
    {
        base.RemoveTrim();
        BoxCollider box = OwnBox;
        if (box == null) return;
        box.center = fullColliderCentre;
        box.size = new Vector3(FullWidth, FullHeight, CopiedBoxDepth);
    }

    public override void TrimBottom(float p)
    {
        base.TrimBottom(p);
        p = Mathf.Clamp01(p);
        CutBox(false, (1 - p) * FullHeight / 2, p * FullHeight);
    }

    public override void TrimTop(float p)
    {
        base.TrimTop(p);
        p = Mathf.Clamp01(p);
        CutBox(false, -(1 - p) * FullHeight / 2, p * FullHeight);
    }

    public override void TrimLeft(float p)
    {
        base.TrimLeft(p);
        p = Mathf.Clamp01(p);
        CutBox(true, (1 - p) * FullWidth / 2, p * FullWidth);
    }

    public override void TrimRight(float p)
    {
        base.TrimRight(p);
        p = Mathf.Clamp01(p);
        CutBox(true, -(1 - p) * FullWidth / 2, p * FullWidth);
    }

    void CutBox(bool alongX, float centre, float size)
    {
        BoxCollider box = OwnBox;
        if (box == null) return;
        Vector3 c = box.center, z = box.size;
        if (alongX)
        {
            c.x = centre;
            z.x = size;
        }
        else
        {
            c.y = centre;
            z.y = size;
        }
        box.center = c;
        box.size = z;
    }

    // --- making entries ---

    public static new UIListEntry Spawn(string name, Vector3 position)
    {
        return Spawn(name, position, Quaternion.identity);
    }

    public static new UIListEntry Spawn(string name, Vector3 position, Quaternion rotation)
    {
        GameObject holder = new GameObject(name);
        holder.transform.position = position;
        holder.transform.rotation = rotation;
        return holder.AddComponent<UIListEntry>();
    }
}
