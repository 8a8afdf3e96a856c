// The textured quad under every sprite of the toolkit: it computes its four corners (size,
// pivot, facing plane, trim, clip, winding), its UV rectangle (frame, bleed, trim, clip) and its
// colour, and hands them to its mesh back-end: its own mesh, or one block of a batching
// manager's shared mesh. Every setter rebuilds only what it changes.
using KorvaEngine;

public delegate void SpriteResizeDelegate(float width, float height, SpriteRoot sprite);

public abstract class SpriteRoot : MonoBehaviour, ILinkedItem<SpriteRoot>, ICameraUser, IEditMirrored
{
    // An instantiated copy is named with this suffix; its prior mesh belongs to the original.
    public const string CopyMarker = "(Clone)";
    // The smallest UV side: later divisions by the UV size never divide by zero.
    public const float MinimumUVSize = 1.0e-7f;

    public SpriteBatchManager batchManager;
    protected ISpriteMeshBackEnd meshImpl;
    protected SpriteRoot prevItem;
    protected SpriteRoot nextItem;
    public Camera viewCamera;
    protected SpriteResizeDelegate resizeDelegate;
    protected ScreenAnchoring anchoring;
    [System.NonSerialized]
    public SpriteRootSnapshot editMirror;
    protected Mesh priorMesh;
    protected SpriteBatchManager lastManager;
    public bool managed;
    protected bool attached;
    public int drawLayer;
    public bool persistent;
    public QuadPlane plane = QuadPlane.XYPlane;
    public QuadWinding winding = QuadWinding.Clockwise;
    public float width;
    public float height;
    public Vector2 bleedPixels;
    public QuadAnchor anchor = QuadAnchor.FromFrame;
    public bool pixelExact;
    public bool resizeWithFrame;
    protected Vector2 bleedUVOffset;
    protected Vector2 bleedUVSize;
    protected SPRITE_FRAME currentFrame = new SPRITE_FRAME(0);
    protected Rect uvArea;
    protected Vector2 frameExtentScale = new Vector2(0.5f, 0.5f);
    protected Vector2 frameTopLeftFactor = new Vector2(-1, 1);
    protected Vector2 frameBottomRightFactor = new Vector2(1, -1);
    protected Vector3 cornerTopLeft;
    protected Vector3 cornerBottomRight;
    protected Vector3 rawTopLeft;
    protected Vector3 rawBottomRight;
    protected Vector2 trimTopLeft = new Vector2(1, 1);
    protected Vector2 trimBottomRight = new Vector2(1, 1);
    protected bool trimmed;
    protected Rect3D clipArea;
    protected Rect localClipRect;
    protected float clipLeft = 1, clipRight = 1, clipTop = 1, clipBottom = 1;
    protected bool clipped;
    protected bool isCopy;
    [System.NonSerialized]
    public bool uvsInitialized;
    protected bool started;
    protected bool destroyed;
    public Vector3 localOffset;
    public Color tint = Color.white;
    protected Vector2 screenSize;
    protected Vector2 unitsPerUV;
    protected Vector2 texturePixels;
    protected float unitsPerScreenPixel;
    public bool startHidden;
    protected bool hidden;
    public bool clipExempt;
    protected Vector2 pixelPointScratch;
    // Woken outside the player (edit time): the per-frame setters ask this instead of the
    // engine, which answers the same for a component's whole life.
    protected bool editing;

    // --- links of the frame-animation pump ---

    public SpriteRoot prev
    {
        get { return prevItem; }
        set { prevItem = value; }
    }

    public SpriteRoot next
    {
        get { return nextItem; }
        set { nextItem = value; }
    }

    // --- camera and edit-time hooks ---

    public virtual void RefreshCamera()
    {
        SetCamera(viewCamera);
    }

    public virtual void OnDrawGizmos()
    {
        RefreshFromInspector();
    }

    public virtual void OnDrawGizmosSelected()
    {
        RefreshFromInspector();
    }

    // --- the kinds' states ---

    public abstract void SetState(int index);

    public abstract int GetStateIndex(string stateName);

    public delegate string AssetPathLookup(string identifier);

    public delegate Object AssetLoader(string path, System.Type type);

    public abstract Vector2 GetDefaultPixelSize(AssetPathLookup pathLookup, AssetLoader loader);

    // --- read-backs ---

    public Color Tint
    {
        get { return tint; }
        set { ApplyTint(value); }
    }

    public bool IsHidden()
    {
        return hidden;
    }

    public bool HasStarted
    {
        get { return started; }
    }

    public bool Attached
    {
        get { return attached; }
        set { attached = value; }
    }

    public ISpriteMeshBackEnd MeshImpl
    {
        get { return meshImpl; }
        set
        {
            meshImpl = value;
            if (value == null) return;
            if (value.Owner != this) value.Owner = this;
            if (managed) batchManager = ((BatchedSpriteMesh)value).Manager;
        }
    }

    public SPRITE_FRAME CurrentFrame
    {
        get { return currentFrame; }
    }

    public Vector3 CornerTopLeft { get { return cornerTopLeft; } }
    public Vector3 CornerBottomRight { get { return cornerBottomRight; } }
    public Vector2 TexturePixels { get { return texturePixels; } }
    public float UnitsPerScreenPixel { get { return unitsPerScreenPixel; } }
    public Vector2 UnitsPerUV { get { return unitsPerUV; } }
    public bool IsTrimmed { get { return trimmed; } }
    public bool IsClipped { get { return clipped; } }
    public Vector4 ClipFactors { get { return new Vector4(clipLeft, clipRight, clipTop, clipBottom); } }
    public Mesh PriorMesh { get { return priorMesh; } }

    public SpriteResizeDelegate ResizeDelegate
    {
        get { return resizeDelegate; }
        set { resizeDelegate = value; }
    }

    // --- placement settings ---

    public QuadAnchor PivotAnchor
    {
        get { return anchor; }
        set { SetAnchor(value); }
    }

    public void SetAnchor(QuadAnchor a)
    {
        anchor = a;
        Resize(width, height);
    }

    public Vector3 QuadOffset
    {
        set
        {
            localOffset = value;
            Resize(width, height);
        }
    }

    public QuadPlane FacingPlane
    {
        set
        {
            plane = value;
            Resize(width, height);
        }
    }

    public QuadWinding TriangleWinding
    {
        set
        {
            winding = value;
            if (!managed && meshImpl != null) ((StandaloneSpriteMesh)meshImpl).SetTriangleWinding(value);
        }
    }

    public void ChangeDrawLayer(int layer)
    {
        if (!managed) return;
        drawLayer = layer;
        BatchedSpriteMesh block = meshImpl != null ? (BatchedSpriteMesh)meshImpl : null;
        if (block != null) block.drawLayer = layer;
        if (batchManager != null)
            batchManager.SortByLayer();
        else if (block != null && block.Manager != null)
            block.Manager.ForgetLayerOrder();  // its manager sorts on its next attach
    }

    public bool IsManaged
    {
        get { return managed; }
        set
        {
            if (!value)
            {
                if (managed && batchManager != null)
                {
                    batchManager.DetachSprite(this);
                    batchManager = null;
                }
                managed = false;
                if (meshImpl == null || !(meshImpl is StandaloneSpriteMesh)) CreateOwnMesh();
            }
            else
            {
                if (!managed) DestroyOwnMesh();
                managed = true;
            }
        }
    }

    // --- frames and UVs ---

    public void SetFrame(SPRITE_FRAME frame)
    {
        currentFrame = frame;
        uvArea = frame.frameUV;
        RefreshBleed();
        if (resizeWithFrame || pixelExact) ComputeSize();
    }

    public void SetUVArea(Rect area)
    {
        currentFrame.frameUV = uvArea = area;
        RefreshBleed();
        if (editing) UpdateUnitsPerUV();
        if (resizeWithFrame || pixelExact) ComputeSize();
    }

    // A rectangle of texture pixels, origin at the texture's top left.
    public void SetUVAreaFromPixels(Rect p)
    {
        Vector2 a = PixelPointToUV((int)p.x, (int)(p.y + p.height));
        pixelPointScratch = a;
        uvArea.x = a.x;
        uvArea.y = a.y;
        Vector2 b = PixelPointToUV((int)(p.x + p.width), (int)p.y);
        pixelPointScratch = b;
        uvArea.width = b.x - uvArea.x;
        uvArea.height = b.y - uvArea.y;
        currentFrame.frameUV = uvArea;
        RefreshBleed();
        if (resizeWithFrame || pixelExact) ComputeSize();
    }

    public Rect UVArea
    {
        get { return uvArea; }
    }

    // Insets the current UV area by the bleed on every edge, then applies the UVs.
    // (Per-frame path: scalar arithmetic, no temporary vectors.)
    public void SetBleedPixels(Vector2 v)
    {
        bleedPixels = v;
        float ox = 0, oy = 0;
        float tw = texturePixels.x, th = texturePixels.y;
        if (tw != 0 && th != 0)
        {
            ox = v.x / tw;
            oy = v.y / th;
        }
        bleedUVOffset.x = ox;
        bleedUVOffset.y = oy;
        bleedUVSize.x = -2 * ox;
        bleedUVSize.y = -2 * oy;
        uvArea.x += ox;
        uvArea.y += oy;
        uvArea.width -= 2 * ox;
        uvArea.height -= 2 * oy;
        ApplyUVs();
    }

    public void SetBleedPixels(float x, float y)
    {
        SetBleedPixels(new Vector2(x, y));
    }

    public void RefreshBleed()
    {
        SetBleedPixels(bleedPixels);
    }

    public Vector2 PixelSizeToUV(Vector2 v)
    {
        if (texturePixels.x == 0 || texturePixels.y == 0) return Vector2.zero;
        return new Vector2(v.x / texturePixels.x, v.y / texturePixels.y);
    }

    public Vector2 PixelSizeToUV(int x, int y)
    {
        return PixelSizeToUV(new Vector2(x, y));
    }

    public Vector2 PixelPointToUV(Vector2 v)
    {
        if (texturePixels.x == 0 || texturePixels.y == 0) return Vector2.zero;
        return new Vector2(v.x / (texturePixels.x - 1), 1 - v.y / (texturePixels.y - 1));
    }

    public Vector2 PixelPointToUV(int x, int y)
    {
        return PixelPointToUV(new Vector2(x, y));
    }

    // A quad sized for the old texture keeps its size per texture pixel.
    public void SetTexturePixels(int tw, int th)
    {
        Vector2 old = texturePixels;
        texturePixels = new Vector2(tw, th);
        Rect f = currentFrame.frameUV;
        if (f.width != 0 && f.height != 0 && old.x != 0 && old.y != 0)
        {
            unitsPerUV.x = (width / (f.width * old.x)) * tw;
            unitsPerUV.y = (height / (f.height * old.y)) * th;
        }
    }

    public void SetTexturePixels(Texture texture)
    {
        SetTexturePixels(texture.width, texture.height);
    }

    public void ReadTexturePixelsFromMaterial()
    {
        Material material = null;
        if (managed)
        {
            if (meshImpl != null) material = meshImpl.MeshMaterial;
        }
        else if (renderer != null)
        {
            material = renderer.sharedMaterial;
        }
        if (material == null) return;
        Texture texture = material.mainTexture;
        if (texture != null) SetTexturePixels(texture);
    }

    public void AssignTexture(Texture2D texture)
    {
        if (managed || renderer == null) return;
        renderer.material.mainTexture = texture;
        SetTexturePixels(texture);
        RefreshCamera();
    }

    public void AssignMaterial(Material material)
    {
        if (managed || renderer == null) return;
        renderer.sharedMaterial = material;
        SetTexturePixels(material.mainTexture);
        RefreshCamera();
    }

    public void SetPixelSize(float x, float y)
    {
        Resize(x * unitsPerScreenPixel, y * unitsPerScreenPixel);
    }

    public Vector2 GetPixelSize()
    {
        return new Vector2(uvArea.width * texturePixels.x, uvArea.height * texturePixels.y);
    }

    public Vector3[] GetVertices()
    {
        if (!managed) return ((StandaloneSpriteMesh)meshImpl).Mesh.vertices;
        return meshImpl.VertexArray;
    }

    public Vector3 GetCenterPoint()
    {
        if (meshImpl == null) return Vector3.zero;
        Vector3[] q = meshImpl.VertexArray;
        Vector3 o = localOffset;
        switch (plane)
        {
            case QuadPlane.XZPlane:
                return new Vector3(q[0].x + 0.5f * (q[2].x - q[0].x), o.y, q[0].z - 0.5f * (q[0].z - q[2].z));
            case QuadPlane.ZYPlane:
                return new Vector3(o.x, q[0].y - 0.5f * (q[0].y - q[2].y), q[0].z - 0.5f * (q[0].z - q[2].z));
            default:
                return new Vector3(q[0].x + 0.5f * (q[2].x - q[0].x), q[0].y - 0.5f * (q[0].y - q[2].y), o.z);
        }
    }

    public Vector3 RawTopLeft
    {
        get
        {
            if (!started) Start();
            return rawTopLeft;
        }
    }

    public Vector3 RawBottomRight
    {
        get
        {
            if (!started) Start();
            return rawBottomRight;
        }
    }

    public Vector3 TopLeftVertex
    {
        get { return meshImpl != null ? meshImpl.VertexArray[0] : Vector3.zero; }
    }

    public Vector3 BottomRightVertex
    {
        get { return meshImpl != null ? meshImpl.VertexArray[2] : Vector3.zero; }
    }

    public void UpdateUnitsPerUV()
    {
        Rect f = currentFrame.frameUV;
        if (f.width == 0 || f.height == 0)
            unitsPerUV = Vector2.zero;
        else
            unitsPerUV = new Vector2(width / f.width, height / f.height);
    }

    // --- geometry ---

    protected void ComputeCorners()
    {
        float w = width, h = height;
        Vector3 tl = cornerTopLeft, br = cornerBottomRight;
        switch (anchor)
        {
            case QuadAnchor.UpperLeft: tl.x = 0; tl.y = 0; br.x = w; br.y = -h; break;
            case QuadAnchor.UpperCenter: tl.x = -0.5f * w; tl.y = 0; br.x = 0.5f * w; br.y = -h; break;
            case QuadAnchor.UpperRight: tl.x = -w; tl.y = 0; br.x = 0; br.y = -h; break;
            case QuadAnchor.MiddleLeft: tl.x = 0; tl.y = 0.5f * h; br.x = w; br.y = -0.5f * h; break;
            case QuadAnchor.MiddleCenter: tl.x = -0.5f * w; tl.y = 0.5f * h; br.x = 0.5f * w; br.y = -0.5f * h; break;
            case QuadAnchor.MiddleRight: tl.x = -w; tl.y = 0.5f * h; br.x = 0; br.y = -0.5f * h; break;
            case QuadAnchor.BottomLeft: tl.x = 0; tl.y = h; br.x = w; br.y = 0; break;
            case QuadAnchor.BottomCenter: tl.x = -0.5f * w; tl.y = h; br.x = 0.5f * w; br.y = 0; break;
            case QuadAnchor.BottomRight: tl.x = -w; tl.y = h; br.x = 0; br.y = 0; break;
            case QuadAnchor.FromFrame:
                float ex = w * frameExtentScale.x, ey = h * frameExtentScale.y;
                tl.x = ex * frameTopLeftFactor.x;
                tl.y = ey * frameTopLeftFactor.y;
                br.x = ex * frameBottomRightFactor.x;
                br.y = ey * frameBottomRightFactor.y;
                break;
        }
        Vector3 o = localOffset;
        rawTopLeft = tl + o;
        rawBottomRight = br + o;
        if (trimmed)
        {
            tl.x = br.x - (br.x - tl.x) * trimTopLeft.x;
            tl.y = br.y - (br.y - tl.y) * trimTopLeft.y;
            br.x = tl.x - (tl.x - br.x) * trimBottomRight.x;
            br.y = tl.y - (tl.y - br.y) * trimBottomRight.y;
        }
        if (clipped && br.x - tl.x != 0 && tl.y - br.y != 0)
        {
            float l = tl.x, t = tl.y, r = br.x, b = br.y;
            float cx = localClipRect.x - o.x, cy = localClipRect.y - o.y;
            float cw = localClipRect.width, ch = localClipRect.height;
            if (cx <= tl.x)
            {
                clipLeft = 1;
            }
            else
            {
                clipLeft = 1 - (cx - l) / (r - l);
                tl.x = Mathf.Clamp(cx, l, r);
                if (clipLeft <= 0) tl.x = br.x = cx;
            }
            if (br.x <= cx + cw)
            {
                clipRight = 1;
            }
            else
            {
                clipRight = (cx + cw - l) / (r - l);
                br.x = Mathf.Clamp(cx + cw, l, r);
                if (clipRight <= 0) tl.x = br.x = cx + cw;
            }
            if (tl.y <= cy + ch)
            {
                clipTop = 1;
            }
            else
            {
                clipTop = (cy + ch - b) / (t - b);
                tl.y = Mathf.Clamp(cy + ch, b, t);
                if (clipTop <= 0) tl.y = br.y = cy + ch;
            }
            if (cy <= br.y)
            {
                clipBottom = 1;
            }
            else
            {
                clipBottom = 1 - (cy - b) / (t - b);
                br.y = Mathf.Clamp(cy, b, t);
                if (clipBottom <= 0) tl.y = br.y = cy;
            }
        }
        if (winding == QuadWinding.CounterClockwise)
        {
            tl.x = -tl.x;
            br.x = -br.x;
        }
        cornerTopLeft = tl;
        cornerBottomRight = br;
    }

    protected void BuildQuadXY()
    {
        ComputeCorners();
        ISpriteMeshBackEnd back = meshImpl;
        Vector3[] v = back.VertexArray;
        float left = localOffset.x + cornerTopLeft.x, right = localOffset.x + cornerBottomRight.x;
        float top = localOffset.y + cornerTopLeft.y, bottom = localOffset.y + cornerBottomRight.y;
        float z = localOffset.z;
        v[0].x = left;
        v[0].y = top;
        v[0].z = z;
        v[1].x = left;
        v[1].y = bottom;
        v[1].z = z;
        v[2].x = right;
        v[2].y = bottom;
        v[2].z = z;
        v[3].x = right;
        v[3].y = top;
        v[3].z = z;
        back.PushVertices();
    }

    protected void BuildQuadXZ()
    {
        ComputeCorners();
        Vector3[] v = meshImpl.VertexArray;
        Vector3 o = localOffset, tl = cornerTopLeft, br = cornerBottomRight;
        v[0] = new Vector3(o.x + tl.x, o.y, o.z + tl.y);
        v[1] = new Vector3(o.x + tl.x, o.y, o.z + br.y);
        v[2] = new Vector3(o.x + br.x, o.y, o.z + br.y);
        v[3] = new Vector3(o.x + br.x, o.y, o.z + tl.y);
        meshImpl.PushVertices();
    }

    protected void BuildQuadZY()
    {
        ComputeCorners();
        Vector3[] v = meshImpl.VertexArray;
        Vector3 o = localOffset, tl = cornerTopLeft, br = cornerBottomRight;
        v[0] = new Vector3(o.x, o.y + tl.y, o.z + tl.x);
        v[1] = new Vector3(o.x, o.y + br.y, o.z + tl.x);
        v[2] = new Vector3(o.x, o.y + br.y, o.z + br.x);
        v[3] = new Vector3(o.x, o.y + tl.y, o.z + br.x);
        meshImpl.PushVertices();
    }

    // Without a back-end nothing happens, not even the new size is kept.
    public virtual void Resize(float nw, float nh)
    {
        if (meshImpl == null) return;
        width = nw;
        height = nh;
        UpdateUnitsPerUV();
        switch (plane)
        {
            case QuadPlane.XYPlane: BuildQuadXY(); break;
            case QuadPlane.XZPlane: BuildQuadXZ(); break;
            case QuadPlane.ZYPlane: BuildQuadZY(); break;
        }
        if (resizeDelegate != null) resizeDelegate(width, height, this);
    }

    public void Resize(Vector2 size)
    {
        Resize(size.x, size.y);
    }

    public void ComputeSize()
    {
        if (uvArea.width == 0) uvArea.width = MinimumUVSize;
        if (uvArea.height == 0) uvArea.height = MinimumUVSize;
        Rect f = currentFrame.frameUV;
        if (pixelExact)
        {
            width = unitsPerScreenPixel * f.width * texturePixels.x;
            height = unitsPerScreenPixel * f.height * texturePixels.y;
        }
        else if (resizeWithFrame && unitsPerUV.x != 0 && unitsPerUV.y != 0)
        {
            width = f.width * unitsPerUV.x;
            height = f.height * unitsPerUV.y;
        }
        Resize(width, height);
    }

    // --- camera ---

    // One screen pixel's length at the sprite's depth, for pixel-exact sizing.
    public virtual void SetCamera(Camera c)
    {
        if (c == null || !started) return;
        Transform eye = c.transform;
        Plane p = new Plane(eye.forward, eye.position);
        if (!Application.isPlaying)
        {
            screenSize = new Vector2(c.pixelWidth, c.pixelHeight);
            if (screenSize.x == 0) return;
            viewCamera = c;
            if (anchoring != null) anchoring.SetCamera(c);
            MeasurePixel(c, p);
            if (!startHidden) ComputeSize();
            return;
        }
        viewCamera = c;
        screenSize = new Vector2(c.pixelWidth, c.pixelHeight);
        if (anchoring != null) anchoring.SetCamera(c);
        MeasurePixel(c, p);
        ComputeSize();
    }

    void MeasurePixel(Camera c, Plane p)
    {
        float d = p.GetDistanceToPoint(transform.position);
        Vector3 a = c.ScreenToWorldPoint(new Vector3(0, 1, d));
        Vector3 b = c.ScreenToWorldPoint(new Vector3(0, 0, d));
        unitsPerScreenPixel = Vector3.Distance(a, b);
    }

    public virtual Camera ViewCamera
    {
        get { return viewCamera; }
        set
        {
            viewCamera = value;
            SetCamera(value);
        }
    }

    // --- colour and visibility ---

    public virtual void ApplyTint(Color c)
    {
        tint = c;
        if (meshImpl != null) meshImpl.PushColors(c);
    }

    public virtual void SetHidden(bool hide)
    {
        if (meshImpl != null) meshImpl.SetHidden(hide);
        hidden = hide;
    }

    // --- UVs ---

    public virtual void ApplyUVs()
    {
        frameExtentScale = currentFrame.extentScale;
        frameTopLeftFactor = currentFrame.topLeftFactor;
        frameBottomRightFactor = currentFrame.bottomRightFactor;
        if (trimmed || clipped) ApplyTrimAndClipUVs();
        ISpriteMeshBackEnd back = meshImpl;
        if (back == null) return;
        Vector2[] uv = back.UVArray;
        float x0 = uvArea.x, y0 = uvArea.y;
        float x1 = x0 + uvArea.width, y1 = y0 + uvArea.height;
        uv[0].x = x0;
        uv[0].y = y1;
        uv[1].x = x0;
        uv[1].y = y0;
        uv[2].x = x1;
        uv[2].y = y0;
        uv[3].x = x1;
        uv[3].y = y1;
        back.PushUVs();
    }

    // The UV area of the kept part of the frame, bleed included.
    void ApplyTrimAndClipUVs()
    {
        Rect f = currentFrame.frameUV;
        if (trimmed)
        {
            // Each far edge moves in by one bleed offset, as SetBleedPixels insets it, so that
            // factors of 1 give exactly the bleed's UVs.
            uvArea.x = (f.x + f.width + bleedUVOffset.x) - f.width * trimTopLeft.x * clipLeft;
            uvArea.y = (f.y + f.height + bleedUVOffset.y) - f.height * trimBottomRight.y * clipBottom;
            uvArea.width = (f.x - bleedUVOffset.x + f.width * trimBottomRight.x * clipRight) - uvArea.x;
            uvArea.height = (f.y - bleedUVOffset.y + f.height * trimTopLeft.y * clipTop) - uvArea.y;
        }
        else if (clipped)
        {
            Rect r = Rect.FromMinMax(f.x + bleedUVOffset.x, f.y + bleedUVOffset.y,
                                     f.x + f.width - bleedUVOffset.x, f.y + f.height - bleedUVOffset.y);
            uvArea.x = Lerp(r.x + r.width, r.x, clipLeft);
            uvArea.y = Lerp(r.y + r.height, r.y, clipBottom);
            uvArea.width = Lerp(r.x, r.x + r.width, clipRight) - uvArea.x;
            uvArea.height = Lerp(r.y, r.y + r.height, clipTop) - uvArea.y;
        }
    }

    static float Lerp(float a, float b, float t)
    {
        return a + (b - a) * Mathf.Clamp01(t);
    }

    // --- clipping ---

    public virtual bool ClipEnabled
    {
        get { return clipped; }
        set
        {
            if (clipExempt) return;
            if (value && !clipped)
            {
                clipped = true;
                ComputeSize();
            }
            else if (!value && clipped)
            {
                RemoveClipping();
            }
        }
    }

    public virtual Rect3D ClipArea
    {
        get { return clipArea; }
        set
        {
            if (clipExempt) return;
            clipArea = value;
            localClipRect = Rect3D.Multiply(value, transform.worldToLocalMatrix).GetRect();
            clipped = true;
            ComputeSize();
            ApplyUVs();
        }
    }

    public virtual void RemoveClipping()
    {
        if (clipExempt) return;
        clipLeft = clipRight = clipTop = clipBottom = 1;
        clipped = false;
        uvArea = currentFrame.frameUV;
        RefreshBleed();
        ComputeSize();
    }

    // --- trimming: the kept fraction of each side ---

    public virtual void RemoveTrim()
    {
        trimTopLeft = new Vector2(1, 1);
        trimBottomRight = new Vector2(1, 1);
        trimmed = false;
        uvArea = currentFrame.frameUV;
        RefreshBleed();
        ComputeSize();
    }

    void ApplyTrim()
    {
        if (trimTopLeft.x < 1 || trimTopLeft.y < 1 || trimBottomRight.x < 1 || trimBottomRight.y < 1)
        {
            trimmed = true;
            ApplyUVs();
            ComputeSize();
        }
        else
        {
            RemoveTrim();
        }
    }

    public virtual void TrimBottom(float p)
    {
        trimTopLeft.y = 1;
        trimBottomRight.y = Mathf.Clamp01(p);
        ApplyTrim();
    }

    public virtual void TrimTop(float p)
    {
        trimTopLeft.y = Mathf.Clamp01(p);
        trimBottomRight.y = 1;
        ApplyTrim();
    }

    public virtual void TrimLeft(float p)
    {
        trimTopLeft.x = Mathf.Clamp01(p);
        trimBottomRight.x = 1;
        ApplyTrim();
    }

    public virtual void TrimRight(float p)
    {
        trimTopLeft.x = 1;
        trimBottomRight.x = Mathf.Clamp01(p);
        ApplyTrim();
    }

    // --- life cycle ---

    public virtual void Awake()
    {
        editing = !Application.isPlaying;
        screenSize = Vector2.zero;
        if (name.EndsWith(CopyMarker)) isCopy = true;
        if (!managed)
        {
            MeshFilter filter = GetComponent<MeshFilter>();
            if (filter != null)
            {
                priorMesh = filter.sharedMesh;
                filter.sharedMesh = null;
            }
            CreateOwnMesh();
        }
        else if (batchManager != null)
        {
            batchManager.AttachSprite(this);
        }
        else
        {
            Debug.LogError("The managed sprite " + name + " has no SpriteBatchManager; it is not drawn");
        }
    }

    // Only a mesh made at runtime is the object's own to free: a mesh of the loaded data (runtime
    // objects have negative instance ids) may be shared by other renderers, which would lose it.
    public static bool IsMadeAtRuntime(Mesh mesh)
    {
        return mesh != null && mesh.GetInstanceID() < 0;
    }

    public virtual void Start()
    {
        if (started) return;
        started = true;
        if (!managed)
        {
            if (Application.isPlaying)
            {
                if (!isCopy && IsMadeAtRuntime(priorMesh)) Destroy(priorMesh);
                priorMesh = null;
            }
        }
        else if (meshImpl != null)
        {
            Setup();
        }
        if (persistent)
        {
            DontDestroyOnLoad(this);
            StandaloneSpriteMesh own = meshImpl as StandaloneSpriteMesh;
            if (own != null) own.KeepMeshAcrossLoads();
        }
        if (meshImpl == null && !managed) CreateOwnMesh();
        UpdateUnitsPerUV();
        if (meshImpl != null && meshImpl.MainTexture != null) SetTexturePixels(meshImpl.MainTexture);
        if (viewCamera == null) viewCamera = Camera.main;
        SetCamera(viewCamera);
        if (clipped) ApplyUVs();
        if (startHidden) SetHidden(true);
    }

    public virtual void Setup()
    {
        anchoring = GetComponent<ScreenAnchoring>();
        if (anchoring != null && viewCamera != null) anchoring.SetCamera(viewCamera);
        if (meshImpl != null)
        {
            StandaloneSpriteMesh own = meshImpl as StandaloneSpriteMesh;
            if (persistent && !managed && own != null)
            {
                Mesh kept = own.Mesh;
                DontDestroyOnLoad(kept);
            }
            if (meshImpl.MainTexture != null) SetTexturePixels(meshImpl.MainTexture);
            meshImpl.Rebuild();
        }
        if (!Application.isPlaying) UpdateUnitsPerUV();
    }

    public virtual void ResetToDefaults()
    {
        ApplyTint(Color.white);
        localOffset = Vector3.zero;
    }

    public virtual void CopyFrom(SpriteRoot s)
    {
        if (!managed)
        {
            StandaloneSpriteMesh own = meshImpl as StandaloneSpriteMesh;
            if (own != null && s.meshImpl != null)
                own.ApplyMaterial(s.meshImpl.MeshMaterial);
            else if (!s.managed && renderer != null && s.renderer != null)
                renderer.sharedMaterial = s.renderer.sharedMaterial;
        }
        drawLayer = s.drawLayer;
        if (s.viewCamera != null) SetCamera(s.viewCamera);
        if (viewCamera == null) viewCamera = Camera.main;
        if (meshImpl != null)
        {
            if (meshImpl.MainTexture != null)
            {
                SetTexturePixels(meshImpl.MainTexture);
            }
            else if (!managed)
            {
                StandaloneSpriteMesh own = (StandaloneSpriteMesh)meshImpl;
                own.ApplyMaterial(renderer.sharedMaterial);
                if (meshImpl.MainTexture != null) SetTexturePixels(meshImpl.MainTexture);
            }
        }
        plane = s.plane;
        winding = s.winding;
        localOffset = s.localOffset;
        anchor = s.anchor;
        bleedPixels = s.bleedPixels;
        resizeWithFrame = s.resizeWithFrame;
        pixelExact = s.pixelExact;
        clipExempt = s.clipExempt;
        uvArea = s.uvArea;
        frameExtentScale = s.frameExtentScale;
        frameTopLeftFactor = s.frameTopLeftFactor;
        frameBottomRightFactor = s.frameBottomRightFactor;
        width = s.width;
        height = s.height;
        ApplyTint(s.tint);
    }

    public virtual void ResetUVArea()
    {
        uvArea = currentFrame.frameUV;
    }

    public virtual void TearDown()
    {
        destroyed = true;
        if (!managed && Application.isPlaying)
        {
            StandaloneSpriteMesh own = meshImpl as StandaloneSpriteMesh;
            if (own != null)
            {
                Destroy(own.Mesh);
                own.Mesh = null;
            }
        }
    }

    public virtual void OnEnable()
    {
        if (managed && batchManager != null && started)
        {
            SPRITE_FRAME saved = currentFrame;
            batchManager.AttachSprite(this);
            currentFrame = saved;
            uvArea = currentFrame.frameUV;
            RefreshBleed();
        }
        else if (lastManager != null)
        {
            lastManager.AttachSprite(this);
        }
    }

    public virtual void OnDisable()
    {
        if (managed && batchManager != null)
        {
            lastManager = batchManager;
            batchManager.DetachSprite(this);
        }
    }

    public virtual void OnDestroy()
    {
        TearDown();
    }

    protected void CreateOwnMesh()
    {
        StandaloneSpriteMesh own = new StandaloneSpriteMesh();
        meshImpl = own;
        own.Owner = this;
    }

    protected void DestroyOwnMesh()
    {
        if (meshImpl != null)
        {
            meshImpl.Owner = null;
            meshImpl = null;
        }
        if (renderer != null) DestroyImmediate(renderer);
        MeshFilter filter = GetComponent<MeshFilter>();
        if (filter != null) DestroyImmediate(filter);
    }

    // --- edit-time mirror ---

    public virtual void RefreshFromInspector()
    {
        if (Application.isPlaying) return;
        if (screenSize.x == 0 || screenSize.y == 0) Start();
        if (editMirror == null)
        {
            editMirror = new SpriteRootSnapshot();
            editMirror.TakeSnapshot(this);
        }
        editMirror.CheckSettings(this);
        if (editMirror.Differs(this))
        {
            Setup();
            editMirror.TakeSnapshot(this);
        }
    }

    public SpriteBatchManager LastManager
    {
        get { return lastManager; }
    }
}

// What the edit-time mirror remembers of a sprite, to see what an inspector changed.
public class SpriteRootSnapshot
{
    public bool managed;
    public SpriteBatchManager batchManager;
    public int drawLayer;
    public QuadPlane plane;
    public QuadWinding winding;
    public float width;
    public float height;
    public Vector2 bleedPixels;
    public QuadAnchor anchor;
    public Vector3 localOffset;
    public Color tint;
    public bool pixelExact;
    public bool resizeWithFrame;
    public Camera viewCamera;
    public bool startHidden;

    public virtual void OnDrawLayerChanged(SpriteRoot s)
    {
        if (!s.managed)
            s.drawLayer = 0;
        else
            s.ChangeDrawLayer(s.drawLayer);
    }

    public virtual void OnManagerChanged(SpriteRoot s)
    {
        if (!s.managed)
        {
            s.batchManager = null;
            return;
        }
        SpriteBatchManager now = s.batchManager;
        if (batchManager != null) batchManager.DetachSprite(s);
        if (now != null) now.AttachSprite(s);
    }

    public virtual void OnManagedChanged(SpriteRoot s)
    {
        bool wanted = s.managed;
        s.managed = managed;
        s.IsManaged = wanted;
    }

    public virtual bool Differs(SpriteRoot s)
    {
        if (s.managed != managed)
        {
            OnManagedChanged(s);
            return true;
        }
        if (s.batchManager != batchManager)
        {
            OnManagerChanged(s);
            return true;
        }
        if (s.drawLayer != drawLayer)
        {
            OnDrawLayerChanged(s);
            return true;
        }
        if (s.plane != plane || s.winding != winding || s.width != width || s.height != height) return true;
        if (s.bleedPixels != bleedPixels || s.anchor != anchor || s.localOffset != localOffset) return true;
        if (s.tint.r != tint.r || s.tint.g != tint.g || s.tint.b != tint.b || s.tint.a != tint.a) return true;
        if (s.pixelExact != pixelExact || s.resizeWithFrame != resizeWithFrame || s.viewCamera != viewCamera)
            return true;
        if (s.startHidden != startHidden)
        {
            s.SetHidden(s.startHidden);
            return true;
        }
        return false;
    }

    public virtual bool CheckSettings(SpriteRoot s)
    {
        if (s.pixelExact) s.resizeWithFrame = true;
        return true;
    }

    public virtual void TakeSnapshot(SpriteRoot s)
    {
        managed = s.managed;
        batchManager = s.batchManager;
        drawLayer = s.drawLayer;
        plane = s.plane;
        winding = s.winding;
        width = s.width;
        height = s.height;
        bleedPixels = s.bleedPixels;
        anchor = s.anchor;
        localOffset = s.localOffset;
        tint = s.tint;
        pixelExact = s.pixelExact;
        resizeWithFrame = s.resizeWithFrame;
        viewCamera = s.viewCamera;
        startHidden = s.startHidden;
    }
}
