// Keeps its object at a position in a camera's pixel space: so many pixels from a screen edge,
// the centre or another object's screen position, at a distance in front of the camera. It is
// re-applied whenever its camera is assigned; nothing runs per frame.
using System.Collections.Generic;
using KorvaEngine;

public enum HorizontalAnchor
{
    None = 0,
    LeftEdge = 1,
    RightEdge = 2,
    Center = 3,
    Object = 4,
}

// Screen y grows upwards: TopEdge adds the screen height, BottomEdge nothing.
public enum VerticalAnchor
{
    None = 0,
    TopEdge = 1,
    BottomEdge = 2,
    Center = 3,
    Object = 4,
}

[System.Serializable]
public class AnchorReference
{
    public ScreenAnchoring owner;
    public HorizontalAnchor horizontal = HorizontalAnchor.LeftEdge;
    public VerticalAnchor vertical = VerticalAnchor.TopEdge;

    // For the stored form: a reference read from scene data gets its owner at start.
    public AnchorReference()
    {
    }

    public AnchorReference(ScreenAnchoring owner)
    {
        this.owner = owner;
    }

    public AnchorReference(ScreenAnchoring owner, AnchorReference other)
    {
        this.owner = owner;
        Copy(other);
    }

    public void Copy(AnchorReference other)
    {
        if (other == null) return;
        horizontal = other.horizontal;
        vertical = other.vertical;
    }

    // The owner is not compared.
    public bool Equals(AnchorReference other)
    {
        if (other == null) return false;
        return horizontal == other.horizontal && vertical == other.vertical;
    }
}

// What the edit-time mirror remembers of an anchoring, to see what an inspector changed.
public class AnchoringSnapshot
{
    public AnchorReference relativeTo = new AnchorReference(null);
    public Transform relativeObject;
    public Camera viewCamera;
    public Vector3 position;
    public Vector3 screenPos;
    public float cameraWidth;
    public float cameraHeight;

    public virtual bool Differs(ScreenAnchoring anchoring)
    {
        if (anchoring.transform.position != position)
        {
            if (anchoring.adoptMovedPosition)
                anchoring.AdoptWorldPosition(anchoring.transform.position);
            else
                anchoring.SetPosition();
            return true;
        }
        if (anchoring.screenPos != screenPos) return true;
        Camera camera = anchoring.viewCamera;
        if (camera != null && (camera.pixelWidth != cameraWidth || camera.pixelHeight != cameraHeight))
            return true;
        if (!relativeTo.Equals(anchoring.relativeTo)) return true;
        if (viewCamera != anchoring.viewCamera) return true;
        return relativeObject != anchoring.relativeObject;
    }

    // Clears a relative object that no anchor uses or that would close a cycle; true when the
    // settings needed no change.
    public virtual bool CheckSettings(ScreenAnchoring anchoring)
    {
        if (anchoring.relativeObject == null || anchoring.relativeTo == null) return true;
        if (anchoring.relativeTo.horizontal != HorizontalAnchor.Object &&
            anchoring.relativeTo.vertical != VerticalAnchor.Object)
        {
            anchoring.relativeObject = null;
            return false;
        }
        if (!anchoring.HasNoDependencyCycle())
        {
            Debug.LogError("ScreenAnchoring of " + anchoring.name + ": anchoring to " +
                           anchoring.relativeObject.name + " would close a cycle; the relative object is cleared");
            anchoring.relativeObject = null;
            return false;
        }
        return true;
    }

    public virtual void Snapshot(ScreenAnchoring anchoring)
    {
        relativeTo.Copy(anchoring.relativeTo);
        relativeObject = anchoring.relativeObject;
        viewCamera = anchoring.viewCamera;
        position = anchoring.transform.position;
        screenPos = anchoring.screenPos;
        if (viewCamera != null)
        {
            cameraWidth = viewCamera.pixelWidth;
            cameraHeight = viewCamera.pixelHeight;
        }
    }
}

public partial class ScreenAnchoring : MonoBehaviour, ICameraUser, IEditMirrored
{
    // The camera-using component whose camera an anchoring takes at start, by type name.
    public const string CameraUserTypeName = "SpriteRoot";
    // Sent to the object's components after every move; no receiver is required.
    public const string MovedMessage = "OnScreenAnchorMoved";

    public Camera viewCamera;
    public AnchorReference relativeTo;
    public Transform relativeObject;
    [System.NonSerialized]
    public AnchoringSnapshot editMirror;
    public Vector3 screenPos = new Vector3(0, 0, 1);
    public bool keepDepth;
    public bool positionDependencyFirst = true;
    public bool adoptMovedPosition;
    [System.NonSerialized]
    public float screenWidth;
    [System.NonSerialized]
    public float screenHeight;
    protected bool started;
    protected bool screenSizeCached;
    Transform own;

    // The object's transform, asked of the engine once: placing runs for many objects at a time.
    Transform Own
    {
        get
        {
            if ((object)own == null) own = transform;
            return own;
        }
    }

    public bool Started
    {
        get { return started; }
    }

    public bool ScreenSizeCached
    {
        get { return screenSizeCached; }
    }

    protected virtual void Start()
    {
        started = true;
        Component user = GetComponent(CameraUserTypeName);
        if (user != null) viewCamera = ((ICameraUser)user).ViewCamera;
        if (viewCamera == null) viewCamera = Camera.main;
        if (relativeTo == null)
            relativeTo = new AnchorReference(this);
        else if (relativeTo.owner != this)
            relativeTo = new AnchorReference(this, relativeTo);
    }

    public Vector3 ScreenPosToWorldPos(Vector3 s)
    {
        if (!screenSizeCached) CacheScreenSize();
        if (viewCamera == null)
        {
            Debug.LogError("ScreenAnchoring of " + name + " has no camera; its position is kept");
            return Own.position;
        }
        Vector3 cur = viewCamera.WorldToScreenPoint(Own.position);
        Vector3 r = s;
        HorizontalAnchor horizontal = relativeTo != null ? relativeTo.horizontal : HorizontalAnchor.LeftEdge;
        VerticalAnchor vertical = relativeTo != null ? relativeTo.vertical : VerticalAnchor.TopEdge;
        Vector3 relative = cur;
        if ((horizontal == HorizontalAnchor.Object || vertical == VerticalAnchor.Object) && relativeObject != null)
            relative = viewCamera.WorldToScreenPoint(relativeObject.position);
        switch (horizontal)
        {
            case HorizontalAnchor.None: r.x = cur.x; break;
            case HorizontalAnchor.Object: r.x = relativeObject != null ? relative.x + s.x : cur.x; break;
            default: ScreenPlacement.AnchorX((int)horizontal, screenWidth, s.x, ref r.x); break;
        }
        switch (vertical)
        {
            case VerticalAnchor.None: r.y = cur.y; break;
            case VerticalAnchor.Object: r.y = relativeObject != null ? relative.y + s.y : cur.y; break;
            default: ScreenPlacement.AnchorY((int)vertical, screenHeight, s.y, ref r.y); break;
        }
        return viewCamera.ScreenToWorldPoint(r);
    }

    public void SetPosition()
    {
        if (!started) return;
        Transform placed = Own;
        if (keepDepth && viewCamera != null)
        {
            Transform eye = viewCamera.transform;
            screenPos.z = new Plane(eye.forward, eye.position).GetDistanceToPoint(placed.position);
        }
        Vector3 p = ScreenPosToWorldPos(screenPos);
        if (keepDepth) p.z = placed.position.z;
        placed.position = p;
        SendMessage(MovedMessage, MessageReceiverOption.DontRequireReceiver);
    }

    // Positions the relative object's anchoring first, then this one. A chain of relative
    // objects that loops back is refused with an error: the object is placed against the
    // relative object where it stands, and nothing recurses.
    public void PositionOnScreen()
    {
        if (!screenSizeCached) CacheScreenSize();
        if (relativeObject != null)
        {
            ScreenAnchoring dependency = relativeObject.GetComponent<ScreenAnchoring>();
            if (dependency != null)
            {
                if (HasNoDependencyCycle())
                    dependency.PositionOnScreen();
                else
                    Debug.LogError("ScreenAnchoring of " + name + ": the chain of relative objects from " +
                                   relativeObject.name + " loops back; placed without positioning it first");
            }
        }
        SetPosition();
    }

    public void SetCamera(Camera c)
    {
        if (c == null) return;
        viewCamera = c;
        screenWidth = c.pixelWidth;
        screenHeight = c.pixelHeight;
        if (positionDependencyFirst || !Application.isPlaying)
            PositionOnScreen();
        else
            SetPosition();
    }

    public void RefreshCamera()
    {
        SetCamera(viewCamera);
    }

    // The same as RefreshCamera, for callers that name the camera's update.
    public void UpdateCamera()
    {
        SetCamera(viewCamera);
    }

    public Camera ViewCamera
    {
        get { return viewCamera; }
        set { SetCamera(value); }
    }

    // Rewrites screenPos so that the current anchors reproduce the world position.
    public void AdoptWorldPosition(Vector3 world)
    {
        Camera c = viewCamera;
        if (c == null) return;
        Vector3 sp = c.WorldToScreenPoint(world);
        HorizontalAnchor horizontal = relativeTo != null ? relativeTo.horizontal : HorizontalAnchor.LeftEdge;
        VerticalAnchor vertical = relativeTo != null ? relativeTo.vertical : VerticalAnchor.TopEdge;
        if (horizontal != HorizontalAnchor.Object)
            ScreenPlacement.AdoptX((int)horizontal, sp.x, c, ref screenPos.x);
        else if (relativeObject != null)
            screenPos.x = sp.x - c.WorldToScreenPoint(relativeObject.position).x;
        if (vertical != VerticalAnchor.Object)
            ScreenPlacement.AdoptY((int)vertical, sp.y, c, ref screenPos.y);
        else if (relativeObject != null)
            screenPos.y = sp.y - c.WorldToScreenPoint(relativeObject.position).y;
        screenPos.z = sp.z;
        if (positionDependencyFirst)
            PositionOnScreen();
        else
            SetPosition();
    }

    public void CacheScreenSize()
    {
        if (screenSizeCached) return;
        screenSizeCached = true;
        if (viewCamera != null)
        {
            screenWidth = viewCamera.pixelWidth;
            screenHeight = viewCamera.pixelHeight;
        }
        PositionOnScreen();
    }

    // False when the chain of relative objects' anchorings comes back to one it passed.
    public bool HasNoDependencyCycle()
    {
        if (relativeObject == null) return true;
        List<ScreenAnchoring> visited = new List<ScreenAnchoring>();
        visited.Add(this);
        ScreenAnchoring a = relativeObject.GetComponent<ScreenAnchoring>();
        while (a != null)
        {
            if (visited.Contains(a)) return false;
            visited.Add(a);
            if (a.relativeObject == null) return true;
            a = a.relativeObject.GetComponent<ScreenAnchoring>();
        }
        return true;
    }

    public virtual void OnDrawGizmos()
    {
        RefreshFromInspector();
    }

    public virtual void OnDrawGizmosSelected()
    {
        RefreshFromInspector();
    }

    // Edit time only: re-applies the placement when an inspector changed it.
    public virtual void RefreshFromInspector()
    {
        if (Application.isPlaying) return;
        if (editMirror == null)
        {
            editMirror = new AnchoringSnapshot();
            editMirror.Snapshot(this);
        }
        editMirror.CheckSettings(this);
        if (editMirror.Differs(this))
        {
            SetCamera(viewCamera);
            editMirror.Snapshot(this);
        }
    }

    // Stamped in by the build (see ../CMakeLists.txt): ScreenPositioning.cs.in.
}
