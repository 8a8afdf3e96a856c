// A sprite's own engine mesh, drawn by a mesh filter and mesh renderer on the sprite's object;
// every push uploads to the mesh at once.
using KorvaEngine;

public class StandaloneSpriteMesh : ISpriteMeshBackEnd
{
    protected SpriteRoot owner;
    protected MeshFilter meshFilter;
    protected MeshRenderer meshRenderer;
    protected Mesh mesh;
    protected Texture mainTexture;
    protected Vector3[] vertices = new Vector3[4];
    protected Color[] colors = new Color[4];
    protected Vector2[] uvs = new Vector2[4];
    protected Vector2[] uvs2 = new Vector2[4];
    protected int[] triangles = new int[6];
    protected bool useSecondUVs;

    public virtual SpriteRoot Owner
    {
        get { return owner; }
        set
        {
            owner = value;
            if (value == null) return;
            if (value.MeshImpl != this) value.MeshImpl = this;
            GameObject holder = value.gameObject;
            meshFilter = holder.GetComponent<MeshFilter>();
            if (meshFilter == null) meshFilter = holder.AddComponent<MeshFilter>();
            meshRenderer = holder.GetComponent<MeshRenderer>();
            if (meshRenderer == null) meshRenderer = holder.AddComponent<MeshRenderer>();
            mesh = meshFilter.sharedMesh;
            ReadMainTexture();
        }
    }

    void ReadMainTexture()
    {
        Material shared = meshRenderer != null ? meshRenderer.sharedMaterial : null;
        if (shared != null) mainTexture = shared.GetTexture(SpriteTextures.MainTextureProperty);
    }

    public virtual Texture MainTexture
    {
        get { return mainTexture; }
    }

    public virtual Material MeshMaterial
    {
        get { return meshRenderer != null ? meshRenderer.sharedMaterial : null; }
    }

    public virtual void ApplyMaterial(Material m)
    {
        meshRenderer.sharedMaterial = m;
        Material shared = meshRenderer.sharedMaterial;
        mainTexture = shared != null ? shared.mainTexture : null;
        if (owner != null && mainTexture != null) owner.SetTexturePixels(mainTexture);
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

    public virtual Mesh Mesh
    {
        get
        {
            if (mesh == null) CreateMesh();
            return mesh;
        }
        set { mesh = value; }
    }

    public void CreateMesh()
    {
        meshFilter.sharedMesh = new Mesh();
        mesh = meshFilter.sharedMesh;
        if (owner != null && owner.persistent) Object.DontDestroyOnLoad(mesh);
    }

    public void KeepMeshAcrossLoads()
    {
        if (mesh != null) Object.DontDestroyOnLoad(mesh);
    }

    public virtual void Rebuild()
    {
        if (mesh == null) CreateMesh();
        mesh.Clear();
        mesh.vertices = vertices;
        mesh.uv = uvs;
        mesh.colors = colors;
        mesh.triangles = triangles;
        SetTriangleWinding(owner.winding);
        if (!owner.uvsInitialized)
        {
            owner.ResetUVArea();
            owner.uvsInitialized = true;
        }
        owner.SetBleedPixels(owner.bleedPixels);
        if (owner.pixelExact)
        {
            if (mainTexture == null) ReadMainTexture();
            if (mainTexture != null) owner.SetTexturePixels(mainTexture);
            owner.SetCamera(owner.viewCamera != null ? owner.viewCamera : Camera.main);
        }
        else if (!owner.startHidden)
        {
            owner.Resize(owner.width, owner.height);
        }
        mesh.RecalculateNormals();
        owner.ApplyTint(owner.tint);
    }

    public virtual void PushVertices()
    {
        mesh.vertices = vertices;
        mesh.RecalculateBounds();
    }

    public virtual void PushUVs()
    {
        if (mesh == null) return;
        mesh.uv = uvs;
        if (useSecondUVs) mesh.uv2 = uvs2;
    }

    public virtual void PushColors(Color c)
    {
        colors[0] = colors[1] = colors[2] = colors[3] = c;
        if (mesh != null) mesh.colors = colors;
    }

    public virtual void SetHidden(bool hide)
    {
        if (meshRenderer != null) meshRenderer.enabled = !hide;
    }

    public virtual bool IsHidden()
    {
        if (meshRenderer == null) return true;
        return !meshRenderer.enabled;
    }

    // The triangles are the same for both windings: a counter-clockwise sprite mirrors its
    // corners instead.
    public virtual void SetTriangleWinding(QuadWinding w)
    {
        triangles[0] = 0;
        triangles[1] = 3;
        triangles[2] = 1;
        triangles[3] = 3;
        triangles[4] = 2;
        triangles[5] = 1;
        if (mesh != null) mesh.triangles = triangles;
    }
}
