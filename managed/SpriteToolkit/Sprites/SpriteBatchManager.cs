// Draws any number of sprites as one skinned mesh with one material: every sprite owns a block
// of the shared arrays (four vertices, UVs and colours, six triangle indices, one bone), and
// its own transform is the block's bone, so moving a sprite costs no upload. Only the arrays
// whose change flag is set are uploaded, once per frame.
using System.Collections.Generic;
using KorvaEngine;

// Orders blocks by their sprite's draw layer, ascending.
public class BlockLayerComparer : IComparer<BatchedSpriteMesh>
{
    public int Compare(BatchedSpriteMesh a, BatchedSpriteMesh b)
    {
        if (a.drawLayer > b.drawLayer) return 1;
        if (a.drawLayer < b.drawLayer) return -1;
        return 0;
    }
}

public class SpriteBatchManager : MonoBehaviour
{
    // The method the scheduled bounds update invokes.
    public const string BoundsUpdateMethod = "RequestBoundsUpdate";

    protected EZLinkedList<BatchedSpriteMesh> freeBlocks = new EZLinkedList<BatchedSpriteMesh>();
    protected BatchedSpriteMesh[] blocks;
    protected EZLinkedList<BatchedSpriteMesh> activeBlocks = new EZLinkedList<BatchedSpriteMesh>();
    protected List<BatchedSpriteMesh> drawOrder = new List<BatchedSpriteMesh>();
    protected BlockLayerComparer layerComparer = new BlockLayerComparer();
    protected List<SpriteRoot> pendingSprites;
    protected SkinnedMeshRenderer skinnedRenderer;
    protected Mesh mesh;
    protected Texture texture;
    protected Transform[] bones;
    protected BoneWeight[] boneWeights;
    protected Matrix4x4[] bindPoses;
    protected Vector3[] vertices;
    protected int[] triangles;
    protected Vector2[] uvs;
    protected Vector2[] uvs2 = new Vector2[0];
    protected Color[] colors;
    public QuadWinding winding = QuadWinding.Clockwise;
    public int growBy = 10;
    public bool autoUpdateBounds = true;
    public bool drawBoundsGizmo;
    public bool persistent;
    protected bool initialized;
    [System.NonSerialized]
    public bool verticesChanged;
    [System.NonSerialized]
    public bool uvsChanged;
    [System.NonSerialized]
    public bool colorsChanged;
    [System.NonSerialized]
    public bool layoutChanged;
    [System.NonSerialized]
    public bool boundsRequested;
    protected float boundsInterval;
    // Set while drawOrder is in layer order and its triangle groups are written with
    // keptWinding: an attach then moves its one block into place, which puts it where a full
    // stable sort would, instead of sorting every block again.
    [System.NonSerialized]
    bool orderKept;
    [System.NonSerialized]
    QuadWinding keptWinding;

    public bool IsInitialized
    {
        get { return initialized; }
    }

    // What tests and tools read back: the shared arrays and the block order.
    public Vector3[] Vertices { get { return vertices; } }
    public int[] Triangles { get { return triangles; } }
    public Vector2[] UVs { get { return uvs; } }
    public Color[] Colors { get { return colors; } }
    public Matrix4x4[] BindPoses { get { return bindPoses; } }
    public BoneWeight[] BoneWeights { get { return boneWeights; } }
    public Transform[] Bones { get { return bones; } }
    public Mesh SharedMesh { get { return mesh; } }
    public int BlockCount { get { return blocks != null ? blocks.Length : 0; } }
    public List<BatchedSpriteMesh> DrawOrder { get { return drawOrder; } }

    protected virtual void Awake()
    {
        InitializeManager();
    }

    protected virtual void LateUpdate()
    {
        UploadChanges();
    }

    protected virtual void OnDrawGizmos()
    {
        DrawBoundsGizmo();
    }

    void InitializeManager()
    {
        if (pendingSprites == null) pendingSprites = new List<SpriteRoot>();
        if (growBy < 1)
        {
            Debug.LogWarning("SpriteBatchManager of " + name + " grows by " + growBy + " blocks; it grows by 1");
            growBy = 1;
        }
        skinnedRenderer = GetComponent<SkinnedMeshRenderer>();
        if (skinnedRenderer == null)
        {
            Debug.LogError("SpriteBatchManager of " + name + " has no SkinnedMeshRenderer on its object; " +
                           "its sprites wait and are not drawn");
            return;
        }
        Material shared = skinnedRenderer.sharedMaterial;
        if (shared != null) texture = shared.GetTexture(SpriteTextures.MainTextureProperty);
        if (skinnedRenderer.sharedMesh == null) skinnedRenderer.sharedMesh = new Mesh();
        mesh = skinnedRenderer.sharedMesh;
        if (persistent)
        {
            DontDestroyOnLoad(this);
            DontDestroyOnLoad(mesh);
        }
        GrowBuffers(growBy);
        transform.rotation = Quaternion.identity;
        initialized = true;
        for (int i = 0; i < pendingSprites.Count; ++i) AttachSprite(pendingSprites[i]);
    }

    static void SetBlockWeights(BoneWeight[] weights, int block)
    {
        for (int j = 0; j < 4; ++j)
        {
            BoneWeight w = new BoneWeight();
            w.boneIndex0 = block;
            w.weight0 = 1;
            weights[4 * block + j] = w;
        }
    }

    static T[] Grown<T>(T[] old, int length)
    {
        T[] grown = new T[length];
        if (old != null) System.Array.Copy(old, grown, System.Math.Min(old.Length, length));
        return grown;
    }

    // Adds n blocks; returns the index of the first new one.
    protected int GrowBuffers(int n)
    {
        int first;
        if (blocks == null)
        {
            bones = new Transform[] { transform };
            bindPoses = new Matrix4x4[1];
            BatchedSpriteMesh block = new BatchedSpriteMesh();
            block.index = 0;
            for (int j = 0; j < 4; ++j) block.vertexIndices[j] = j;
            blocks = new BatchedSpriteMesh[] { block };
            vertices = new Vector3[4];
            uvs = new Vector2[4];
            colors = new Color[4];
            boneWeights = new BoneWeight[4];
            SetBlockWeights(boneWeights, 0);
            triangles = new int[6];
            first = 0;
            n -= 1;
        }
        else
        {
            first = blocks.Length;
        }
        // The new blocks join the end of the order on layer 0 with clockwise groups.
        if (drawOrder.Count != first || keptWinding != QuadWinding.Clockwise ||
            (first > 0 && drawOrder[first - 1].drawLayer > 0))
            orderKept = false;
        int count = blocks.Length + n;
        blocks = Grown(blocks, count);
        bones = Grown(bones, count);
        bindPoses = Grown(bindPoses, count);
        vertices = Grown(vertices, 4 * count);
        boneWeights = Grown(boneWeights, 4 * count);
        uvs = Grown(uvs, 4 * count);
        colors = Grown(colors, 4 * count);
        triangles = Grown(triangles, 6 * count);
        for (int i = 0; i < first; ++i) blocks[i].SetBuffers(vertices, uvs, uvs2, colors);
        // A block's vertices are in its sprite's space: its bind pose is the identity (the
        // product of a transform's world-to-local and local-to-world matrices, which a zero
        // scale would turn into NaN).
        for (int i = first; i < count; ++i)
        {
            BatchedSpriteMesh block = new BatchedSpriteMesh();
            block.index = i;
            block.SetManager(this);
            block.SetBuffers(vertices, uvs, uvs2, colors);
            for (int j = 0; j < 4; ++j)
            {
                block.vertexIndices[j] = 4 * i + j;
                block.uvIndices[j] = 4 * i + j;
                block.colorIndices[j] = 4 * i + j;
            }
            blocks[i] = block;
            freeBlocks.Insert(block);
            triangles[6 * i] = 4 * i;
            triangles[6 * i + 1] = 4 * i + 3;
            triangles[6 * i + 2] = 4 * i + 1;
            triangles[6 * i + 3] = 4 * i + 3;
            triangles[6 * i + 4] = 4 * i + 2;
            triangles[6 * i + 5] = 4 * i + 1;
            if (i >= drawOrder.Count) drawOrder.Add(block);
            else drawOrder[i] = block;
            bones[i] = transform;
            bindPoses[i] = Matrix4x4.identity;
            SetBlockWeights(boneWeights, i);
        }
        verticesChanged = uvsChanged = colorsChanged = layoutChanged = true;
        return first;
    }

    public BatchedSpriteMesh AttachSprite(SpriteRoot sprite)
    {
        if (sprite.batchManager == this && sprite.Attached) return (BatchedSpriteMesh)sprite.MeshImpl;
        if (!initialized)
        {
            if (pendingSprites == null) pendingSprites = new List<SpriteRoot>();
            pendingSprites.Add(sprite);
            return null;
        }
        if (freeBlocks.IsEmpty) GrowBuffers(growBy);
        BatchedSpriteMesh block = freeBlocks.First;
        freeBlocks.Remove(block);
        int b = block.index;
        sprite.MeshImpl = block;
        sprite.batchManager = this;
        sprite.Attached = true;
        block.drawLayer = sprite.drawLayer;
        bones[b] = sprite.transform;
        bindPoses[b] = Matrix4x4.identity;
        activeBlocks.Insert(block);
        block.Rebuild();
        if (orderKept && keptWinding == winding)
            MoveIntoLayerOrder(block);
        else
            SortByLayer();
        layoutChanged = verticesChanged = uvsChanged = true;
        return block;
    }

    public BatchedSpriteMesh AttachSpriteObject(GameObject holder)
    {
        SpriteRoot sprite = (SpriteRoot)holder.GetComponent(typeof(SpriteRoot));
        if (sprite == null) return null;
        return AttachSprite(sprite);
    }

    public SpriteRoot SpawnSprite(GameObject prefab, Vector3 position, Quaternion rotation)
    {
        GameObject copy = (GameObject)Instantiate(prefab, position, rotation);
        SpriteRoot sprite = (SpriteRoot)copy.GetComponent(typeof(SpriteRoot));
        AttachSpriteObject(copy);
        return sprite;
    }

    public SpriteRoot SpawnSprite(GameObject prefab)
    {
        return SpawnSprite(prefab, Vector3.zero, Quaternion.identity);
    }

    public void DetachSprite(SpriteRoot sprite)
    {
        BatchedSpriteMesh block = sprite.MeshImpl as BatchedSpriteMesh;
        if (block == null) return;
        if (sprite.batchManager == this)
        {
            sprite.batchManager = null;
            sprite.Attached = false;
        }
        ReleaseBlock(block);
    }

    // The layer of a block changed without a sort: the next attach sorts every block.
    internal void ForgetLayerOrder() { orderKept = false; }

    public void ReleaseBlock(BatchedSpriteMesh block)
    {
        for (int j = 0; j < 4; ++j) vertices[block.vertexIndices[j]] = Vector3.zero;
        activeBlocks.Remove(block);
        if (gameObject != null) bones[block.index] = transform;
        block.ClearHidden();
        SpriteRoot sprite = block.Owner;
        if (sprite != null) sprite.MeshImpl = null;
        block.Owner = null;
        freeBlocks.Insert(block);
        verticesChanged = true;
    }

    void WriteGroup(int place, BatchedSpriteMesh block)
    {
        int[] v = block.vertexIndices;
        int t = 6 * place;
        if (winding == QuadWinding.CounterClockwise)
        {
            triangles[t] = v[0];
            triangles[t + 1] = v[1];
            triangles[t + 2] = v[3];
            triangles[t + 3] = v[3];
            triangles[t + 4] = v[1];
            triangles[t + 5] = v[2];
        }
        else
        {
            triangles[t] = v[0];
            triangles[t + 1] = v[3];
            triangles[t + 2] = v[1];
            triangles[t + 3] = v[3];
            triangles[t + 4] = v[2];
            triangles[t + 5] = v[1];
        }
    }

    // Blocks of equal layer keep the order they had among themselves, so the same calls always
    // give the same drawing order.
    public void SortByLayer()
    {
        int n = drawOrder.Count;
        long[] keys = new long[n];
        BatchedSpriteMesh[] sorted = new BatchedSpriteMesh[n];
        for (int k = 0; k < n; ++k)
        {
            sorted[k] = drawOrder[k];
            keys[k] = ((long)sorted[k].drawLayer << 32) | (uint)k;
        }
        System.Array.Sort(keys, sorted);
        for (int k = 0; k < n; ++k)
        {
            drawOrder[k] = sorted[k];
            WriteGroup(k, sorted[k]);
        }
        layoutChanged = true;
        orderKept = true;
        keptWinding = winding;
    }

    // The block's layer changed while every other block is in layer order: it moves to where
    // the stable sort puts it, after the blocks of lower layer, before those of higher layer,
    // and among its equals by its place before the move. The groups between move with it.
    void MoveIntoLayerOrder(BatchedSpriteMesh block)
    {
        int from = drawOrder.IndexOf(block);
        int layer = block.drawLayer;
        int lower = OthersBelow(from, layer, false), notAbove = OthersBelow(from, layer, true);
        int at = from < lower ? lower : from > notAbove ? notAbove : from;
        if (at != from) MoveBlock(from, at, block);
        orderKept = true;
    }

    // How many blocks other than the one at place `skip` lie below the layer (or at it, with
    // orEqual); the others are in layer order, so a binary search over them finds it.
    int OthersBelow(int skip, int layer, bool orEqual)
    {
        int low = 0, high = drawOrder.Count - 1;
        while (low < high)
        {
            int mid = (low + high) >> 1;
            int l = drawOrder[mid < skip ? mid : mid + 1].drawLayer;
            if (l < layer || (orEqual && l == layer))
                low = mid + 1;
            else
                high = mid;
        }
        return low;
    }

    // Moves the entries from..to (inclusive) of drawOrder and their index groups by one place
    // (step -1 towards the start, +1 towards the end), then puts the block with its group at
    // place `at`.
    void MoveBlock(int from, int at, BatchedSpriteMesh block)
    {
        int[] group = new int[6];
        System.Array.Copy(triangles, 6 * from, group, 0, 6);
        if (at > from)
        {
            for (int k = from; k < at; ++k)
            {
                drawOrder[k] = drawOrder[k + 1];
                System.Array.Copy(triangles, 6 * (k + 1), triangles, 6 * k, 6);
            }
        }
        else
        {
            for (int k = from; k > at; --k)
            {
                drawOrder[k] = drawOrder[k - 1];
                System.Array.Copy(triangles, 6 * (k - 1), triangles, 6 * k, 6);
            }
        }
        drawOrder[at] = block;
        System.Array.Copy(group, 0, triangles, 6 * at, 6);
        layoutChanged = true;
        orderKept = false;
    }

    public void DrawLast(BatchedSpriteMesh block)
    {
        int k = drawOrder.IndexOf(block);
        if (k < 0) return;
        MoveBlock(k, drawOrder.Count - 1, block);
    }

    public void DrawFirst(BatchedSpriteMesh block)
    {
        int k = drawOrder.IndexOf(block);
        if (k < 0) return;
        MoveBlock(k, 0, block);
    }

    public void DrawAfter(BatchedSpriteMesh block, BatchedSpriteMesh reference)
    {
        int k = drawOrder.IndexOf(block);
        int r = drawOrder.IndexOf(reference);
        if (k < 0 || r < k) return;
        MoveBlock(k, r, block);
    }

    public void DrawBefore(BatchedSpriteMesh block, BatchedSpriteMesh reference)
    {
        int k = drawOrder.IndexOf(block);
        int r = drawOrder.IndexOf(reference);
        if (k < 0 || r < 0 || r > k) return;
        MoveBlock(k, r, block);
    }

    public BatchedSpriteMesh GetBlock(int i)
    {
        if (blocks == null || i >= blocks.Length) return null;
        return blocks[i];
    }

    public bool ContainsSprite(SpriteRoot sprite)
    {
        for (bool more = activeBlocks.RestartWalk(); more; more = activeBlocks.WalkNext())
            if (activeBlocks.Current.Owner == sprite) return true;
        return false;
    }

    public Vector2 PixelSizeToUV(float x, float y)
    {
        if (texture == null) return Vector2.zero;
        return new Vector2(x / texture.width, y / texture.height);
    }

    public Vector2 PixelSizeToUV(int x, int y)
    {
        return PixelSizeToUV((float)x, (float)y);
    }

    public Vector2 PixelPointToUV(float x, float y)
    {
        if (texture == null) return Vector2.zero;
        return new Vector2(x / (texture.width - 1), 1 - y / (texture.height - 1));
    }

    public Vector2 PixelPointToUV(int x, int y)
    {
        return PixelPointToUV((float)x, (float)y);
    }

    public void MarkVerticesChanged() { verticesChanged = true; }
    public void MarkUVsChanged() { uvsChanged = true; }
    public void MarkColorsChanged() { colorsChanged = true; }
    public void RequestBoundsUpdate() { boundsRequested = true; }

    public void ScheduleBoundsUpdate(float seconds)
    {
        boundsInterval = seconds;
        InvokeRepeating(BoundsUpdateMethod, seconds, seconds);
    }

    public void CancelBoundsUpdate()
    {
        CancelInvoke(BoundsUpdateMethod);
    }

    public virtual void UploadChanges()
    {
        Upload(false);
    }

    // Edit time only: the same uploads, without normals and bounds in the full rebuild, and
    // bounds after every vertex change.
    public virtual void RefreshInEditor()
    {
        if (Application.isPlaying) return;
        Upload(true);
    }

    void Upload(bool editing)
    {
        if (mesh == null) return;
        if (layoutChanged)
        {
            layoutChanged = verticesChanged = uvsChanged = colorsChanged = false;
            if (!editing) boundsRequested = false;
            skinnedRenderer.bones = bones;
            mesh.Clear();
            mesh.vertices = vertices;
            mesh.bindposes = bindPoses;
            mesh.boneWeights = boneWeights;
            mesh.uv = uvs;
            mesh.colors = colors;
            mesh.triangles = triangles;
            if (editing) return;
            mesh.RecalculateNormals();
            if (autoUpdateBounds) mesh.RecalculateBounds();
            return;
        }
        if (verticesChanged)
        {
            verticesChanged = false;
            if (autoUpdateBounds || editing) boundsRequested = true;
            mesh.vertices = vertices;
        }
        if (boundsRequested)
        {
            mesh.RecalculateBounds();
            boundsRequested = false;
        }
        if (colorsChanged)
        {
            colorsChanged = false;
            mesh.colors = colors;
        }
        if (uvsChanged)
        {
            uvsChanged = false;
            mesh.uv = uvs;
        }
    }

    public virtual void DrawBoundsGizmo()
    {
        if (drawBoundsGizmo) DrawBoundsGizmoAlways();
    }

    public void DrawBoundsGizmoAlways()
    {
        Renderer shown = renderer;
        if (shown == null) return;
        Bounds b = shown.bounds;
        Gizmos.color = Color.yellow;
        Vector3 c = b.center, s = b.size;
        float len = 0.015f * Mathf.Max(s.x, Mathf.Max(s.y, s.z));
        Gizmos.DrawLine(c - Vector3.up * len, c + Vector3.up * len);
        Gizmos.DrawLine(c - Vector3.right * len, c + Vector3.right * len);
        Gizmos.DrawLine(c - Vector3.forward * len, c + Vector3.forward * len);
        Gizmos.DrawWireCube(c, s);
    }
}
