// One block of a batching manager's shared mesh: the block keeps its own four vertices and UVs,
// copies them into the manager's arrays at its indices and raises the manager's change flags;
// the manager uploads once per frame.
using KorvaEngine;

public class BatchedSpriteMesh : ILinkedItem<BatchedSpriteMesh>, ISpriteMeshBackEnd
{
    protected SpriteRoot owner;
    protected SpriteBatchManager manager;
    protected BatchedSpriteMesh prevBlock;
    protected BatchedSpriteMesh nextBlock;
    protected Vector3[] vertices = new Vector3[4];
    protected Vector2[] uvs = new Vector2[4];
    protected Vector2[] uvs2 = new Vector2[4];
    protected Material material;
    protected Texture mainTexture;
    protected Vector3[] sharedVertices;
    protected Vector2[] sharedUVs;
    protected Vector2[] sharedUVs2;
    protected Color[] sharedColors;
    protected bool hidden;
    public int index;
    public int drawLayer;
    protected bool useSecondUVs;
    public int[] vertexIndices = new int[4];
    public int[] uvIndices = new int[4];
    public int[] colorIndices = new int[4];

    public BatchedSpriteMesh prev
    {
        get { return prevBlock; }
        set { prevBlock = value; }
    }

    public BatchedSpriteMesh next
    {
        get { return nextBlock; }
        set { nextBlock = value; }
    }

    public virtual SpriteRoot Owner
    {
        get { return owner; }
        set
        {
            owner = value;
            if (value != null) PushColors(value.tint);
        }
    }

    public virtual Texture MainTexture
    {
        get { return mainTexture; }
    }

    public virtual Material MeshMaterial
    {
        get { return material; }
    }

    public virtual Vector3[] VertexArray
    {
        get { return vertices; }
    }

    public virtual Vector2[] UVArray
    {
        get { return uvs; }
    }

    public virtual Vector2[] SecondUVArray
    {
        get { return uvs2; }
    }

    public virtual bool UseSecondUVs
    {
        get { return useSecondUVs; }
        set { useSecondUVs = value; }
    }

    public SpriteBatchManager Manager
    {
        get { return manager; }
    }

    public void SetManager(SpriteBatchManager m)
    {
        manager = m;
        Renderer shown = m.renderer;
        material = shown != null ? shown.sharedMaterial : null;
        if (material != null) mainTexture = material.GetTexture(SpriteTextures.MainTextureProperty);
    }

    public void SetBuffers(Vector3[] v, Vector2[] uv, Vector2[] uv2, Color[] c)
    {
        sharedVertices = v;
        sharedUVs = uv;
        sharedUVs2 = uv2;
        sharedColors = c;
    }

    public void ClearHidden()
    {
        hidden = false;
    }

    public virtual void Rebuild()
    {
        if (!owner.HasStarted) owner.Start();
        if (!owner.uvsInitialized)
        {
            owner.ResetUVArea();
            owner.uvsInitialized = true;
        }
        owner.SetBleedPixels(owner.bleedPixels);
        if (owner.pixelExact)
        {
            if (mainTexture != null) owner.SetTexturePixels(mainTexture);
            owner.SetCamera(owner.viewCamera != null ? owner.viewCamera : Camera.main);
        }
        else if (!owner.startHidden)
        {
            owner.Resize(owner.width, owner.height);
        }
        owner.ApplyTint(owner.tint);
    }

    public virtual void PushVertices()
    {
        if (hidden) return;
        for (int i = 0; i < 4; ++i) sharedVertices[vertexIndices[i]] = vertices[i];
        manager.verticesChanged = true;
    }

    // UVs are pushed even while hidden.
    public virtual void PushUVs()
    {
        Vector2[] to = sharedUVs, from = uvs;
        int[] at = uvIndices;
        to[at[0]] = from[0];
        to[at[1]] = from[1];
        to[at[2]] = from[2];
        to[at[3]] = from[3];
        if (useSecondUVs && sharedUVs2 != null && sharedUVs2.Length == to.Length)
            for (int i = 0; i < 4; ++i) sharedUVs2[at[i]] = uvs2[i];
        manager.uvsChanged = true;
    }

    public virtual void PushColors(Color c)
    {
        Color[] to = sharedColors;
        int[] at = colorIndices;
        to[at[0]] = c;
        to[at[1]] = c;
        to[at[2]] = c;
        to[at[3]] = c;
        manager.colorsChanged = true;
    }

    public virtual void SetHidden(bool hide)
    {
        if (hide)
        {
            if (hidden) return;
            vertices[0] = vertices[1] = vertices[2] = vertices[3] = Vector3.zero;
            PushVertices();
            hidden = true;
            return;
        }
        hidden = false;
        if (owner == null) return;
        if (owner.pixelExact)
            owner.ComputeSize();
        else
            owner.Resize(owner.width, owner.height);
    }

    public virtual bool IsHidden()
    {
        return hidden;
    }
}
