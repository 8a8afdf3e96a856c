// The slider's knob: a push button that follows the pointer along its parent's x axis while it
// is dragged, between a start position and a travel length, and reports its place as a value
// from 0 to 1 to the slider that owns it.
using KorvaEngine;

public class UIScrollThumb : UIPushButton
{
    protected UISliderBar owner;
    protected Vector3 startPosition;
    protected float travel;
    protected Plane dragPlane;
    protected Vector2 colliderScale;
    protected float colliderHalfWidth;
    protected float dragDelta;
    protected Vector3 currentPoint;
    protected Vector3 newPosition;
    protected Vector3 lastPoint;
    // The size of a box the thumb was given (the base refit leaves such a box alone): each refit
    // scales it afresh instead of scaling the last result again.
    [System.NonSerialized]
    Vector3 givenBoxSize;

    public float Value
    {
        get { return (transform.localPosition.x - startPosition.x) / travel; }
    }

    public void SetValue(float v)
    {
        transform.localPosition = startPosition + new Vector3(1, 0, 0) * travel * v;
    }

    public void SetStartPosition(Vector3 position)
    {
        startPosition = position;
    }

    public void SetTravel(float length)
    {
        travel = length;
    }

    public void SetColliderScale(Vector2 scale)
    {
        colliderScale = scale;
    }

    public UISliderBar Owner
    {
        get { return owner; }
        set { owner = value; }
    }

    public Vector3 StartPosition
    {
        get { return startPosition; }
    }

    public float Travel
    {
        get { return travel; }
    }

    public float ColliderHalfWidth
    {
        get { return colliderHalfWidth; }
    }

    public Vector3 LastPoint
    {
        get { return lastPoint; }
    }

    // The ray's point on the plane through the thumb facing the viewer, in the parent's space.
    public Vector3 PointOnDragPlane(Ray ray)
    {
        dragPlane = new Plane(transform.forward * -1, transform.position);
        dragPlane.Raycast(ray, out dragDelta);
        Vector3 world = ray.origin + ray.direction * dragDelta;
        Transform parent = transform.parent;
        return parent != null ? parent.InverseTransformPoint(world) : world;
    }

    // Starts the thumb now, so that a slider draws it in the frame that made it.
    public void StartNow()
    {
        Start();
        ApplyUVs();
    }

    public override void ReceivePointer(ref POINTER_INFO ptr)
    {
        base.ReceivePointer(ref ptr);
        if (!isEnabled) return;
        switch (ptr.eventKind)
        {
            case PointerEventKind.Press:
                lastPoint = PointOnDragPlane(ptr.ray);
                break;
            case PointerEventKind.Drag:
                currentPoint = PointOnDragPlane(ptr.ray);
                dragDelta = currentPoint.x - lastPoint.x;
                lastPoint = currentPoint;
                newPosition = transform.localPosition;
                newPosition.x = Mathf.Clamp(newPosition.x + dragDelta, startPosition.x, startPosition.x + travel);
                transform.localPosition = newPosition;
                lastPoint.x = Mathf.Clamp(lastPoint.x, startPosition.x - colliderHalfWidth,
                                          startPosition.x + colliderHalfWidth + travel);
                if (owner != null) owner.OnKnobMoved(this, Value);
                break;
        }
    }

    public override void RefitCollider()
    {
        base.RefitCollider();
        BoxCollider box = collider as BoxCollider;
        if (box == null || IsHidden()) return;
        Vector3 size = hasOwnCollider ? givenBoxSize : box.size;
        box.size = new Vector3(size.x * colliderScale.x, size.y * colliderScale.y, 0.001f);
        colliderHalfWidth = box.size.x * 0.5f;
    }

    public override void Awake()
    {
        BoxCollider given = collider as BoxCollider;
        if (given != null) givenBoxSize = given.size;
        base.Awake();
        startPosition = transform.localPosition;
    }

    public override void CopyFrom(SpriteRoot s, int flags)
    {
        base.CopyFrom(s, flags);
        UIScrollThumb t = s as UIScrollThumb;
        if (t == null) return;
        if ((flags & CopyState) != 0)
        {
            startPosition = t.startPosition;
            dragPlane = t.dragPlane;
            owner = t.owner;
        }
        if ((flags & CopyReleaseOnDisable) != 0)
        {
            travel = t.travel;
            colliderScale = t.colliderScale;
        }
    }

    public static new UIScrollThumb Spawn(string name, Vector3 position)
    {
        return Spawn(name, position, Quaternion.identity);
    }

    public static new UIScrollThumb Spawn(string name, Vector3 position, Quaternion rotation)
    {
        GameObject holder = new GameObject(name);
        holder.transform.position = position;
        holder.transform.rotation = rotation;
        return holder.AddComponent<UIScrollThumb>();
    }
}
