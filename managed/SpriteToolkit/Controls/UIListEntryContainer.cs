// A list item made of several controls: the sprites, sprite controls, mesh controls and texts
// below it are moved, hidden, clipped and numbered as one item, their input reaches the list
// through it, and its extent is the box around them that only ever grows.
using System.Collections.Generic;
using KorvaEngine;

public class UIListEntryContainer : UIMeshControl, IUIListObject, IControlContainer
{
    protected List<SpriteRoot> controls = new List<SpriteRoot>();
    protected List<SpriteText> texts = new List<SpriteText>();
    public Camera viewCamera;
    public UIItemList list;
    protected bool started;
    protected Vector2 upperLeftExtent;
    protected Vector2 lowerRightExtent;
    protected Rect3D clipRect;
    protected bool clipped;
    protected int index;
    protected bool selected;

    // --- the children ---

    public override void Start()
    {
        if (started) return;
        started = true;
        ScanChildren();
    }

    public void ScanChildren()
    {
        controls.Clear();
        bool onUILayer = UIManager.Exists && gameObject.layer == UIManager.Instance.gameObject.layer;
        foreach (Component c in GetComponentsInChildren(typeof(SpriteRoot), true))
        {
            SpriteRoot sprite = (SpriteRoot)c;
            if (onUILayer) UIPanelSwitcher.SetLayerRecursively(c.gameObject, gameObject.layer);
            UISpriteControl control = sprite as UISpriteControl;
            if (control == null || control.AcceptContainer(this)) controls.Add(sprite);
            if (container != null) container.AttachSubject(c.gameObject);
            if (viewCamera != null) sprite.SetCamera(viewCamera);
        }
        foreach (Component c in GetComponentsInChildren(typeof(UIMeshControl), true))
        {
            if (c == this) continue;
            if (onUILayer) UIPanelSwitcher.SetLayerRecursively(c.gameObject, gameObject.layer);
            ((UIMeshControl)c).AcceptContainer(this);
            if (container != null) container.AttachSubject(c.gameObject);
        }
        texts.Clear();
        foreach (Component c in GetComponentsInChildren(typeof(SpriteText), true))
        {
            SpriteText t = (SpriteText)c;
            if (t.Parent != null) continue;
            if (onUILayer) UIPanelSwitcher.SetLayerRecursively(c.gameObject, gameObject.layer);
            texts.Add(t);
            if (container != null) container.AttachSubject(c.gameObject);
            if (viewCamera != null) t.SetCamera(viewCamera);
        }
    }

    public void MakeChild(GameObject obj)
    {
        obj.transform.parent = transform;
        AttachChild(obj);
    }

    public SpriteRoot FindChildControl(string childName)
    {
        if (!started) Start();
        foreach (SpriteRoot s in controls)
            if (s.name == childName) return s;
        return null;
    }

    public SpriteText FindChildText(string childName)
    {
        if (!started) Start();
        foreach (SpriteText t in texts)
            if (t.name == childName) return t;
        return null;
    }

    // --- as a container of its controls ---

    public void AttachChild(GameObject obj)
    {
        SpriteRoot sprite = (SpriteRoot)obj.GetComponent(typeof(SpriteRoot));
        if (sprite == null)
        {
            SpriteText t = (SpriteText)obj.GetComponent(typeof(SpriteText));
            if (t == null) return;
            texts.Add(t);
            if (container != null) container.AttachSubject(obj);
            return;
        }
        UISpriteControl control = sprite as UISpriteControl;
        if (control != null && control.Container != (IControlContainer)this)
        {
            control.Container = this;
            if (container != null) container.AttachSubject(obj);
        }
        controls.Add(sprite);
    }

    public void DetachChild(GameObject obj)
    {
        SpriteRoot sprite = (SpriteRoot)obj.GetComponent(typeof(SpriteRoot));
        if (sprite == null)
        {
            SpriteText t = (SpriteText)obj.GetComponent(typeof(SpriteText));
            if (t == null) return;
            texts.Remove(t);
            if (container != null) container.DetachSubject(obj);
            return;
        }
        controls.Remove(sprite);
        UISpriteControl control = sprite as UISpriteControl;
        if (control != null && control.Container == (IControlContainer)this) control.Container = null;
        if (container != null) container.DetachSubject(obj);
    }

    public void AttachSubject(GameObject obj) {}

    public void DetachSubject(GameObject obj) {}

    public override IControlContainer Container
    {
        get { return base.Container; }
        set
        {
            if (container != null)
            {
                foreach (SpriteRoot s in controls) container.DetachSubject(s.gameObject);
                foreach (SpriteText t in texts) container.DetachSubject(t.gameObject);
            }
            if (value != null)
            {
                foreach (SpriteRoot s in controls) value.AttachSubject(s.gameObject);
                foreach (SpriteText t in texts) value.AttachSubject(t.gameObject);
            }
            base.Container = value;
        }
    }

    // --- as a list item ---

    public bool IsContainer
    {
        get { return true; }
    }

    public void ComputeOuterEdges()
    {
        if (!started) Start();
        if (textMesh != null)
        {
            textMesh.UpdateMesh();
            Merge(textMesh.transform, textMesh.FullTopLeft, textMesh.FullBottomRight);
        }
        foreach (SpriteText t in texts)
        {
            t.UpdateMesh();
            Merge(t.transform, t.FullTopLeft, t.FullBottomRight);
        }
        foreach (SpriteRoot s in controls)
        {
            UISpriteControl control = s as UISpriteControl;
            if (control != null)
            {
                control.ComputeOuterEdges();
                Merge(s.transform, control.UpperLeftExtent, control.LowerRightExtent);
            }
            else
            {
                Merge(s.transform, s.RawTopLeft, s.RawBottomRight);
            }
        }
    }

    // Widens the extent by a child's corners, taken from its space into the item's; never shrinks.
    void Merge(Transform from, Vector3 topLeft, Vector3 bottomRight)
    {
        Vector3 a = transform.InverseTransformPoint(from.TransformPoint(topLeft));
        Vector3 b = transform.InverseTransformPoint(from.TransformPoint(bottomRight));
        upperLeftExtent.x = Mathf.Min(upperLeftExtent.x, a.x);
        upperLeftExtent.y = Mathf.Max(upperLeftExtent.y, a.y);
        lowerRightExtent.x = Mathf.Max(lowerRightExtent.x, b.x);
        lowerRightExtent.y = Mathf.Min(lowerRightExtent.y, b.y);
    }

    public Vector2 UpperLeftExtent
    {
        get { return upperLeftExtent; }
    }

    public Vector2 LowerRightExtent
    {
        get { return lowerRightExtent; }
    }

    public void Hide(bool hide)
    {
        foreach (SpriteRoot s in controls) s.SetHidden(hide);
        foreach (SpriteText t in texts) t.Hide(hide);
        if (textMesh != null) textMesh.Hide(hide);
    }

    // A container is never batched as a whole: the list deactivates it when hidden.
    public bool Managed
    {
        get { return false; }
    }

    public Rect3D ClipRect
    {
        get { return clipRect; }
        set
        {
            clipped = true;
            clipRect = value;
            foreach (SpriteRoot s in controls) s.ClipArea = value;
            foreach (SpriteText t in texts) t.ClipArea = value;
            if (textMesh != null) textMesh.ClipArea = value;
        }
    }

    public bool IsClipped
    {
        get { return clipped; }
        set
        {
            if (value && !clipped)
                ClipRect = clipRect;
            else if (!value && clipped)
                ClearClipping();
            clipped = value;
        }
    }

    public void ClearClipping()
    {
        clipped = false;
        foreach (SpriteRoot s in controls) s.RemoveClipping();
        foreach (SpriteText t in texts) t.Unclip();
        if (textMesh != null) textMesh.Unclip();
    }

    // The item sizes no collider of its own: each sprite control refits its own.
    public override void RefitCollider()
    {
        foreach (SpriteRoot s in controls)
        {
            UISpriteControl control = s as UISpriteControl;
            if (control != null) control.RefitCollider();
        }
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

    public override string Text
    {
        get { return base.Text; }
        set
        {
            base.Text = value;
            ComputeOuterEdges();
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
        set { selected = value; }
    }

    public void Delete()
    {
        foreach (SpriteRoot s in controls) s.TearDown();
        foreach (SpriteText t in texts) t.OnDestroy();
    }

    public Camera ViewCamera
    {
        get { return viewCamera; }
        set
        {
            viewCamera = value;
            foreach (SpriteRoot s in controls) s.SetCamera(value);
            foreach (SpriteText t in texts) t.SetCamera(value);
            if (textMesh != null) textMesh.SetCamera(value);
        }
    }

    // --- input: a child's tap is a click of the list; drags from anywhere scroll it ---

    public override void ReceivePointer(ref POINTER_INFO ptr)
    {
        if (destroyed) return;
        if (!isEnabled)
        {
            ListEvents(ref ptr);
            if (container == null) return;
            POINTER_INFO copy = ptr;
            copy.relayed = true;
            ((IUIObject)container).ReceivePointer(copy);
            return;
        }
        if (list != null && list.BeyondTap(ptr))
        {
            ptr.stillTap = false;
            if (ptr.eventKind == PointerEventKind.Tap) ptr.eventKind = PointerEventKind.Release;
        }
        else
        {
            ptr.stillTap = true;
        }
        if (inputHandlers != null) inputHandlers(ref ptr);
        ListEvents(ref ptr);
        base.ReceivePointer(ref ptr);
    }

    void ListEvents(ref POINTER_INFO ptr)
    {
        if (list == null) return;
        switch (ptr.eventKind)
        {
            case PointerEventKind.Idle:
                if (ptr.isDown) list.DragStep(ptr);
                break;
            case PointerEventKind.Drag:
                if (!ptr.stillTap) list.DragStep(ptr);
                break;
            case PointerEventKind.Tap:
                if (ptr.relayed)
                {
                    list.ReportClick(ptr.target);
                    list.PressEnded();
                }
                break;
            case PointerEventKind.Release:
            case PointerEventKind.ReleaseOutside:
                list.PressEnded();
                break;
        }
        if (ptr.delta.z != 0 && ptr.device != PointerDevice.Ray) list.WheelStep(ptr.delta.z);
    }

    // --- no states of its own ---

    public override string[] GetStateNames()
    {
        return null;
    }

    public override TransitionSet TransitionsOf(int i)
    {
        return null;
    }

    public override TransitionSet[] TransitionSets
    {
        get { return null; }
        set {}
    }
}
