// Places a flat interface object seen by an orthographic camera by percentages of the screen,
// can scale it so that its collider spans a share of the screen's width or height, lands a
// chosen edge of the collider on the anchor point, and re-places the placements that depend on
// it when the game asks.
using System.Collections.Generic;
using KorvaEngine;

public enum FitHorizontalAnchor
{
    FromCurrent = 0,
    LeftEdge = 1,
    RightEdge = 2,
    Center = 3,
    KeepCurrent = 4,
}

public enum FitVerticalAnchor
{
    FromCurrent = 0,
    TopEdge = 1,
    BottomEdge = 2,
    Center = 3,
    KeepCurrent = 4,
}

// Which edge of the object's collider lands on the anchor point.
public enum HorizontalPivot
{
    Center = 0,
    Left = 1,
    Right = 2,
}

public enum VerticalPivot
{
    Center = 0,
    Top = 1,
    Bottom = 2,
}

[System.Serializable]
public class FitAnchorReference
{
    public ScreenFitPlacement owner;
    public FitHorizontalAnchor horizontal = FitHorizontalAnchor.LeftEdge;
    public FitVerticalAnchor vertical = FitVerticalAnchor.TopEdge;

    // For the stored form: a reference read from scene data gets its owner at start.
    public FitAnchorReference()
    {
    }

    public FitAnchorReference(ScreenFitPlacement owner)
    {
        this.owner = owner;
    }

    public FitAnchorReference(ScreenFitPlacement owner, FitAnchorReference other)
    {
        this.owner = owner;
        Copy(other);
    }

    public void Copy(FitAnchorReference other)
    {
        if (other == null) return;
        horizontal = other.horizontal;
        vertical = other.vertical;
    }

    public bool Equals(FitAnchorReference other)
    {
        if (other == null) return false;
        return horizontal == other.horizontal && vertical == other.vertical;
    }
}

public partial class ScreenFitPlacement : MonoBehaviour, ICameraUser
{
    // An object whose name holds ObjectMarker, or whose parent's name holds one of the
    // ParentMarkers, takes its camera from the object named CameraObjectName when it has no
    // camera-using component of its own.
    public const string ObjectMarker = "[ScreenFit]";
    public static readonly string[] ParentMarkers = { "UI Root", "HUD", "Overlay" };
    public const string CameraObjectName = "UI Camera";
    public const string TextureProperty = "_MainTex";
    // A full share is widened a little, so that a full-width object covers the edges.
    public const float FullShare = 100.1f;

    public Camera viewCamera;
    public FitAnchorReference anchors;
    public Component offsetObject;
    public ScreenFitPlacement[] dependents = new ScreenFitPlacement[0];
    public bool placedOnce;
    public Vector3 screenPos = new Vector3(0, 0, 1);
    public Vector3 worldOffset;
    public float offsetPercentX;
    public float offsetPercentY;
    public float offsetPercentXOfHeight;
    public HorizontalPivot pivotX;
    public VerticalPivot pivotY;
    public float widthPercent = -1;
    public float heightPercent = -1;
    public bool keepTextureAspect;
    public bool swapScaleYZ;
    public bool directPlacement = true;
    [System.NonSerialized]
    public float screenWidth;
    [System.NonSerialized]
    public float screenHeight;
    protected bool started;
    protected bool screenSizeCached;

    public bool Started
    {
        get { return started; }
    }

    protected virtual void Start()
    {
        started = true;
        Component user = GetComponent(ScreenAnchoring.CameraUserTypeName);
        if (user != null) viewCamera = ((ICameraUser)user).ViewCamera;
        if (viewCamera == null && CarriesMarker())
        {
            GameObject holder = GameObject.Find(CameraObjectName);
            if (holder != null) viewCamera = holder.camera;
        }
        if (viewCamera == null) viewCamera = Camera.main;
        if (anchors == null)
            anchors = new FitAnchorReference(this);
        else if (anchors.owner != this)
            anchors = new FitAnchorReference(this, anchors);
    }

    bool CarriesMarker()
    {
        if (name.Contains(ObjectMarker)) return true;
        Transform parent = transform.parent;
        if (parent == null) return false;
        string parentName = parent.name;
        for (int i = 0; i < ParentMarkers.Length; ++i)
            if (parentName.Contains(ParentMarkers[i])) return true;
        return false;
    }

    public void SetCamera(Camera c)
    {
        if (c == null) return;
        viewCamera = c;
        screenWidth = c.pixelWidth;
        screenHeight = c.pixelHeight;
        if (Application.isPlaying && !directPlacement)
        {
            SetPosition();
        }
        else
        {
            if (!screenSizeCached) CacheScreenSize();
            SetPosition();
        }
    }

    public void RefreshCamera()
    {
        SetCamera(viewCamera);
    }

    public Camera ViewCamera
    {
        get { return viewCamera; }
        set { SetCamera(value); }
    }

    public Vector3 ScreenPosToWorldPos(Vector3 s)
    {
        if (!screenSizeCached) CacheScreenSize();
        if (viewCamera == null)
        {
            Debug.LogError("ScreenFitPlacement of " + name + " has no camera; its position is kept");
            return transform.position;
        }
        Vector3 cur = viewCamera.WorldToScreenPoint(transform.position);
        Vector3 r = s;
        float px = Screen.width * offsetPercentX * 0.01f;
        if (offsetPercentXOfHeight != 0) px = Screen.height * offsetPercentXOfHeight * 0.01f;
        float py = Screen.height * offsetPercentY * 0.01f;
        FitHorizontalAnchor horizontal = anchors != null ? anchors.horizontal : FitHorizontalAnchor.LeftEdge;
        FitVerticalAnchor vertical = anchors != null ? anchors.vertical : FitVerticalAnchor.TopEdge;
        switch (horizontal)
        {
            case FitHorizontalAnchor.FromCurrent: r.x = cur.x + px; break;
            case FitHorizontalAnchor.KeepCurrent: r.x = cur.x; break;
            default: ScreenPlacement.AnchorX((int)horizontal, screenWidth, px, ref r.x); break;
        }
        switch (vertical)
        {
            case FitVerticalAnchor.FromCurrent: r.y = cur.y + py; break;
            case FitVerticalAnchor.KeepCurrent: r.y = cur.y; break;
            default: ScreenPlacement.AnchorY((int)vertical, screenHeight, py, ref r.y); break;
        }
        Vector3 w = viewCamera.ScreenToWorldPoint(r) + worldOffset;
        if (offsetObject != null && offsetObject.collider != null)
        {
            Vector3 size = offsetObject.collider.bounds.size;
            w.x += size.x;
            w.y -= size.y;
        }
        return w;
    }

    // The texture of the shared material whose aspect keepTextureAspect follows; false, with a
    // warning naming the object, when there is none or a side is 0 (the scale then ignores the
    // aspect rather than becoming infinite).
    bool TextureAspect(out float widthOverHeight)
    {
        widthOverHeight = 1;
        Renderer shown = renderer;
        Material material = shown != null ? shown.sharedMaterial : null;
        Texture texture = material != null ? material.GetTexture(TextureProperty) : null;
        if (texture == null || texture.width == 0 || texture.height == 0)
        {
            Debug.LogWarning("ScreenFitPlacement of " + name + " keeps the texture's aspect but has no texture " +
                             "with a size; it is scaled without the aspect");
            return false;
        }
        widthOverHeight = (float)texture.width / texture.height;
        return true;
    }

    public void SetPosition()
    {
        if (!started || viewCamera == null)
        {
            if (started) ScreenPosToWorldPos(screenPos);  // reports the missing camera
            return;
        }
        Transform own = transform;
        Transform eye = viewCamera.transform;
        screenPos.z = new Plane(eye.forward, eye.position).GetDistanceToPoint(own.position);
        Collider box = collider;
        bool widthFit = widthPercent > 0 && box != null;
        bool heightFit = heightPercent > 0 && box != null;
        float s = 1;
        if (widthFit)
        {
            own.localScale = Vector3.one;
            float w = Mathf.Abs(viewCamera.ScreenToWorldPoint(new Vector3(0, 0, 0)).x -
                                viewCamera.ScreenToWorldPoint(new Vector3(Screen.width, 0, 0)).x);
            s = w / box.bounds.size.x * widthPercent * 0.01f;
            float aspect;
            if (keepTextureAspect && TextureAspect(out aspect))
                own.localScale = new Vector3(s, s / aspect, 1);
            else
                own.localScale = new Vector3(s, s, 1);
        }
        if (heightFit)
        {
            own.localScale = Vector3.one;
            float h = Mathf.Abs(viewCamera.ScreenToWorldPoint(new Vector3(0, 0, 0)).y -
                                viewCamera.ScreenToWorldPoint(new Vector3(0, Screen.height, 0)).y);
            float t = h / box.bounds.size.y * heightPercent * 0.01f;
            float aspect;
            if (widthFit)
                own.localScale = new Vector3(s, t, t);
            else if (keepTextureAspect && TextureAspect(out aspect))
                own.localScale = new Vector3(t * aspect, t, 1);
            else
                own.localScale = new Vector3(t, t, t);
        }
        if (swapScaleYZ)
        {
            Vector3 scale = own.localScale;
            own.localScale = new Vector3(scale.x, scale.z, scale.y);
        }
        Vector3 p = ScreenPosToWorldPos(screenPos);
        if (box != null)
        {
            Vector3 size = box.bounds.size;
            if (pivotX == HorizontalPivot.Left) p.x += size.x / 2;
            else if (pivotX == HorizontalPivot.Right) p.x -= size.x / 2;
            if (pivotY == VerticalPivot.Top) p.y -= size.y / 2;
            else if (pivotY == VerticalPivot.Bottom) p.y += size.y / 2;
        }
        p.z = own.position.z;
        own.position = p;
        SendMessage(ScreenAnchoring.MovedMessage, MessageReceiverOption.DontRequireReceiver);
    }

    public void PositionOnScreen()
    {
        if (!screenSizeCached) CacheScreenSize();
        SetPosition();
    }

    public void AdoptWorldPosition(Vector3 world)
    {
        Camera c = viewCamera;
        if (c == null) return;
        Vector3 sp = c.WorldToScreenPoint(world);
        FitHorizontalAnchor horizontal = anchors != null ? anchors.horizontal : FitHorizontalAnchor.LeftEdge;
        FitVerticalAnchor vertical = anchors != null ? anchors.vertical : FitVerticalAnchor.TopEdge;
        ScreenPlacement.AdoptX((int)horizontal, sp.x, c, ref screenPos.x);
        ScreenPlacement.AdoptY((int)vertical, sp.y, c, ref screenPos.y);
        screenPos.z = sp.z;
        if (directPlacement && !screenSizeCached) CacheScreenSize();
        SetPosition();
    }

    public void AddDependent(ScreenFitPlacement p)
    {
        PruneDependents();
        for (int i = 0; i < dependents.Length; ++i)
            if (dependents[i] == p) return;
        System.Array.Resize(ref dependents, dependents.Length + 1);
        dependents[dependents.Length - 1] = p;
    }

    public void RemoveDependent(ScreenFitPlacement p)
    {
        if (dependents == null) return;
        List<ScreenFitPlacement> kept = new List<ScreenFitPlacement>(dependents);
        kept.Remove(p);
        dependents = kept.ToArray();
    }

    // Drops dependents that are missing or destroyed.
    public void PruneDependents()
    {
        if (dependents == null)
        {
            dependents = new ScreenFitPlacement[0];
            return;
        }
        int alive = 0;
        for (int i = 0; i < dependents.Length; ++i)
            if (dependents[i] != null) ++alive;
        if (alive == dependents.Length) return;
        ScreenFitPlacement[] kept = new ScreenFitPlacement[alive];
        alive = 0;
        for (int i = 0; i < dependents.Length; ++i)
            if (dependents[i] != null) kept[alive++] = dependents[i];
        dependents = kept;
    }

    public void RepositionDependents()
    {
        PruneDependents();
        for (int i = 0; i < dependents.Length; ++i) dependents[i].SetPosition();
    }

    public void PlaceOnce()
    {
        if (placedOnce) return;
        SetPosition();
        placedOnce = true;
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
        if (widthPercent == 100) widthPercent = FullShare;
        if (heightPercent == 100) heightPercent = FullShare;
    }

    // Stamped in by the build (see ../CMakeLists.txt): ScreenPositioning.cs.in.
}
