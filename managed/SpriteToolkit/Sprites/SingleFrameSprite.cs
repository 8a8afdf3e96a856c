// The simplest sprite: a quad showing one fixed rectangle of its texture, given in texture
// pixels (origin at the texture's top left). It has no states; set up without a camera it takes
// the interface's first UI camera at start.
using KorvaEngine;

public class SingleFrameSprite : SpriteRoot
{
    public Vector2 regionOrigin;
    public Vector2 regionSize;
    protected bool cameraWasMissing;

    public override void SetState(int index)
    {
    }

    public override int GetStateIndex(string stateName)
    {
        return -1;
    }

    public override Vector2 GetDefaultPixelSize(AssetPathLookup pathLookup, AssetLoader loader)
    {
        return regionSize;
    }

    // The UV rectangle of the region: x, y the origin's UV point, the sides from its UV size.
    Rect RegionUV()
    {
        Vector2 origin = PixelPointToUV(regionOrigin);
        Vector2 size = PixelSizeToUV(regionSize);
        Rect r = new Rect();
        r.x = origin.x;
        r.y = origin.y;
        r.width = (origin.x + size.x) - origin.x;
        r.height = (origin.y + size.y) - origin.y;
        return r;
    }

    public void SetRegionOrigin(float x, float y)
    {
        regionOrigin = new Vector2(x, y);
        uvArea = RegionUV();
        currentFrame.frameUV = uvArea;
        SetBleedPixels(bleedPixels);
        if (resizeWithFrame || pixelExact) ComputeSize();
    }

    public void SetRegionOrigin(int x, int y)
    {
        SetRegionOrigin((float)x, (float)y);
    }

    // Keeps the rectangle's origin and does not apply the bleed again.
    public void SetRegionSize(float w, float h)
    {
        regionSize = new Vector2(w, h);
        Rect r = RegionUV();
        uvArea.width = r.width;
        uvArea.height = r.height;
        currentFrame.frameUV = uvArea;
        if (resizeWithFrame || pixelExact) ComputeSize();
    }

    public void SetRegionSize(int w, int h)
    {
        SetRegionSize((float)w, (float)h);
    }

    public void Setup(float w, float h, Vector2 origin, Vector2 size)
    {
        Setup(w, h, origin, size, meshImpl != null ? meshImpl.MeshMaterial : null);
    }

    public void Setup(float w, float h, Vector2 origin, Vector2 size, Material material)
    {
        width = w;
        height = h;
        regionOrigin = origin;
        regionSize = size;
        uvsInitialized = false;
        if (!managed && meshImpl != null) ((StandaloneSpriteMesh)meshImpl).ApplyMaterial(material);
        Setup();
    }

    public static SingleFrameSprite Create(string name, Vector3 position)
    {
        GameObject holder = new GameObject(name);
        holder.transform.position = position;
        return holder.AddComponent<SingleFrameSprite>();
    }

    public static SingleFrameSprite Create(string name, Vector3 position, Quaternion rotation)
    {
        GameObject holder = new GameObject(name);
        holder.transform.position = position;
        holder.transform.rotation = rotation;
        return holder.AddComponent<SingleFrameSprite>();
    }

    public override void Awake()
    {
        base.Awake();
        Setup();
    }

    public override void Setup()
    {
        cameraWasMissing = viewCamera == null;
        base.Setup();
    }

    public override void Start()
    {
        if (started) return;
        base.Start();
        if (cameraWasMissing && UIManager.Exists)
        {
            UIRayCamera[] cameras = UIManager.Instance.pointerCameras;
            if (cameras != null && cameras.Length > 0 && cameras[0] != null) SetCamera(cameras[0].camera);
        }
    }

    public override void ResetUVArea()
    {
        uvArea = RegionUV();
        currentFrame.frameUV = uvArea;
    }

    public override void CopyFrom(SpriteRoot s)
    {
        base.CopyFrom(s);
        SingleFrameSprite other = s as SingleFrameSprite;
        if (other != null)
        {
            regionOrigin = other.regionOrigin;
            regionSize = other.regionSize;
        }
        ResetUVArea();
        SetBleedPixels(s.bleedPixels);
        if (resizeWithFrame || pixelExact)
            ComputeSize();
        else
            Resize(width, height);
    }

    public override void ResetToDefaults()
    {
        base.ResetToDefaults();
    }

    // One of the two edit-time hooks does nothing for this kind.
    public override void OnDrawGizmos()
    {
    }

    public override void RefreshFromInspector()
    {
        if (Application.isPlaying) return;
        if (texturePixels.x == 0 || texturePixels.y == 0) Start();
        if (editMirror == null)
        {
            editMirror = new SingleFrameSpriteSnapshot();
            editMirror.TakeSnapshot(this);
        }
        editMirror.CheckSettings(this);
        if (editMirror.Differs(this))
        {
            Setup();
            editMirror.TakeSnapshot(this);
        }
    }
}

public class SingleFrameSpriteSnapshot : SpriteRootSnapshot
{
    public Vector2 regionOrigin;
    public Vector2 regionSize;

    public override bool Differs(SpriteRoot s)
    {
        if (base.Differs(s)) return true;
        SingleFrameSprite sprite = (SingleFrameSprite)s;
        if (sprite.regionOrigin != regionOrigin || sprite.regionSize != regionSize)
        {
            sprite.uvsInitialized = false;
            return true;
        }
        return false;
    }

    public override void TakeSnapshot(SpriteRoot s)
    {
        base.TakeSnapshot(s);
        SingleFrameSprite sprite = (SingleFrameSprite)s;
        regionOrigin = sprite.regionOrigin;
        regionSize = sprite.regionSize;
    }
}
