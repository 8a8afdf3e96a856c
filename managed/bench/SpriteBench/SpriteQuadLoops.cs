// The sprite benchmark's sprite loops: batch uploads of changing colours and UVs against one
// Mesh.set_colors or set_uv of a filled array (and the UVs against a plain loop laying out the
// same UVs before the same upload), the setters of standalone and batched sprites
// against the one mesh call each makes, and frames of moving sprites against moving plain mesh
// renderers.
using System;
using KorvaEngine;
using KorvaTestHost;

public static class SpriteQuadLoops
{
    public const string ShaderText =
        "Shader \"Bench/Sprite\" {\n" +
        "  Properties { _MainTex (\"Base\", 2D) = \"white\" {} }\n" +
        "  SubShader { Pass { Lighting Off Cull Off ZWrite Off\n" +
        "    BindChannels { Bind \"Vertex\", vertex Bind \"Color\", color Bind \"TexCoord\", texcoord }\n" +
        "    SetTexture [_MainTex] { combine texture * primary } } }\n" +
        "}\n";

    static Material material;
    static Camera camera;
    static SpriteBatchManager manager;
    static SingleFrameSprite[] sprites = new SingleFrameSprite[0];
    static GameObject[] plain = new GameObject[0];
    static Mesh referenceMesh;
    static GameObject referenceHolder;
    static Vector2[] filledUVs;
    static Color[] filledColors;
    static Vector3[] quad = new Vector3[4];
    static Vector2[] quadUVs = new Vector2[4];
    static Color[] quadColors = new Color[4];
    static int step;

    static void Clear()
    {
        foreach (SingleFrameSprite s in sprites)
            if (s != null) KorvaEngine.Object.Destroy(s.gameObject);
        foreach (GameObject g in plain)
            if (g != null) KorvaEngine.Object.Destroy(g);
        if (manager != null) KorvaEngine.Object.Destroy(manager.gameObject);
        sprites = new SingleFrameSprite[0];
        plain = new GameObject[0];
        manager = null;
        EngineHost.StepFrames(1);
    }

    static void Prepare()
    {
        if (material != null) return;
        material = new Material(ShaderText);
        material.mainTexture = new Texture2D(64, 64);
        camera = new GameObject("Sprite Bench Camera").AddComponent<Camera>();
        camera.transform.position = new Vector3(0, 0, -10);
        camera.orthographic = true;
        camera.orthographicSize = 5;
    }

    static SingleFrameSprite Make(int i, bool batched)
    {
        SingleFrameSprite s = SingleFrameSprite.Create("bench sprite",
                                                       new Vector3((i % 50) * 0.2f - 5, (i / 50) * 0.1f - 5, 0));
        if (batched)
        {
            s.IsManaged = true;
            s.batchManager = manager;
            manager.AttachSprite(s);
        }
        else
        {
            s.AssignMaterial(material);
        }
        s.Resize(0.15f, 0.15f);
        return s;
    }

    // n sprites: kind 0 standalone, 1 batched, 2 plain mesh renderers (quads) instead.
    public static long Setup(int n, int kind)
    {
        Clear();
        Prepare();
        if (kind == 1)
        {
            GameObject holder = new GameObject("bench batch");
            holder.active = false;
            holder.AddComponent<SkinnedMeshRenderer>().sharedMaterial = material;
            manager = holder.AddComponent<SpriteBatchManager>();
            manager.growBy = n;
            holder.active = true;
        }
        if (kind == 2)
        {
            plain = new GameObject[n];
            for (int i = 0; i < n; ++i)
            {
                plain[i] = GameObject.CreatePrimitive(PrimitiveShape.Cube);
                plain[i].renderer.sharedMaterial = material;
                KorvaEngine.Object.DestroyImmediate(plain[i].collider);  // renderers only, as sprites
                plain[i].transform.localScale = new Vector3(0.15f, 0.15f, 0.15f);
            }
        }
        else
        {
            sprites = new SingleFrameSprite[n];
            for (int i = 0; i < n; ++i) sprites[i] = Make(i, kind == 1);
        }
        referenceMesh = new Mesh();
        referenceMesh.vertices = new Vector3[4 * n];
        filledUVs = new Vector2[4 * n];
        filledColors = new Color[4 * n];
        // the reference's mesh has the channels of a sprite's own mesh and is drawn
        referenceMesh.vertices = quad;
        referenceMesh.uv = quadUVs;
        referenceMesh.colors = quadColors;
        referenceMesh.triangles = new int[] { 0, 3, 1, 3, 2, 1 };
        referenceMesh.RecalculateNormals();
        if (referenceHolder != null) KorvaEngine.Object.Destroy(referenceHolder);
        referenceHolder = new GameObject("bench reference quad");  // drawn, as a sprite's mesh is
        referenceHolder.AddComponent<MeshFilter>().sharedMesh = referenceMesh;
        referenceHolder.AddComponent<MeshRenderer>().sharedMaterial = material;
        EngineHost.StepFrames(2);
        return 0;
    }

    // Every batched sprite changes its colour, then the manager's upload runs, for n frames. A
    // negative n measures -n frames' allocated bytes outside the timed runs (asking the collector
    // costs more than a frame).
    public static long BatchColors(int frames)
    {
        long before = frames < 0 ? GC.GetTotalMemory(false) : 0;
        for (int f = Math.Abs(frames); f > 0; --f)
        {
            Color c = (++step & 1) == 0 ? Color.white : new Color(1, 0.5f, 0.5f, 1);
            for (int i = 0; i < sprites.Length; ++i) sprites[i].ApplyTint(c);
            manager.UploadChanges();
        }
        return frames < 0 ? GC.GetTotalMemory(false) - before : 0;
    }

    public static long BatchUVs(int frames)
    {
        long before = frames < 0 ? GC.GetTotalMemory(false) : 0;
        for (int f = Math.Abs(frames); f > 0; --f)
        {
            float x = (++step & 1) * 0.5f;
            Rect area = new Rect(x, 0, 0.5f, 0.5f);
            for (int i = 0; i < sprites.Length; ++i) sprites[i].SetUVArea(area);
            manager.UploadChanges();
        }
        return frames < 0 ? GC.GetTotalMemory(false) - before : 0;
    }

    // The marshalling floor: one upload of a filled array of the batch's size.
    public static long UploadColorsReference(int unused)
    {
        Mesh mesh = manager.SharedMesh;
        mesh.colors = filledColors;
        return 0;
    }

    public static long UploadUVsReference(int unused)
    {
        Mesh mesh = manager.SharedMesh;
        mesh.uv = filledUVs;
        return 0;
    }

    // The same-work reference of BatchUVs: each sprite's four UVs of the frame's area inset by its
    // bleed, as SetUVArea lays them out, written by a plain loop at the sprite's slots of an array
    // of the batch's size, then one upload of it. The slots and bleed offsets are read once.
    static int[] uvSlots = new int[0];
    static float[] uvBleeds = new float[0];
    static Vector2[] loopUVs;
    static int loopStep;

    static void PrepareUVLoop()
    {
        int n = sprites.Length;
        if (uvSlots.Length == 4 * n && loopUVs != null && loopUVs.Length == manager.UVs.Length) return;
        uvSlots = new int[4 * n];
        uvBleeds = new float[2 * n];
        loopUVs = new Vector2[manager.UVs.Length];
        for (int i = 0; i < n; ++i)
        {
            BatchedSpriteMesh block = (BatchedSpriteMesh)sprites[i].MeshImpl;
            for (int k = 0; k < 4; ++k) uvSlots[4 * i + k] = block.uvIndices[k];
            Vector2 v = sprites[i].bleedPixels, t = sprites[i].TexturePixels;
            if (t.x != 0 && t.y != 0)
            {
                uvBleeds[2 * i] = v.x / t.x;
                uvBleeds[2 * i + 1] = v.y / t.y;
            }
        }
    }

    public static long UVLoopReference(int frames)
    {
        PrepareUVLoop();
        int[] slots = uvSlots;
        float[] bleeds = uvBleeds;
        Vector2[] uv = loopUVs;
        for (int f = Math.Abs(frames); f > 0; --f)
        {
            float x = (++loopStep & 1) * 0.5f;
            Rect area = new Rect(x, 0, 0.5f, 0.5f);
            for (int i = 0; i < slots.Length / 4; ++i)
            {
                float ox = bleeds[2 * i], oy = bleeds[2 * i + 1];
                float x0 = area.x + ox, y0 = area.y + oy;
                float x1 = x0 + (area.width - 2 * ox), y1 = y0 + (area.height - 2 * oy);
                uv[slots[4 * i]] = new Vector2(x0, y1);
                uv[slots[4 * i + 1]] = new Vector2(x0, y0);
                uv[slots[4 * i + 2]] = new Vector2(x1, y0);
                uv[slots[4 * i + 3]] = new Vector2(x1, y1);
            }
            manager.SharedMesh.uv = uv;
        }
        return 0;
    }

    // 1 when a frame of the reference uploads the UVs a frame of BatchUVs uploads (both frames on
    // the same area), on both areas.
    public static long UVLoopMatches(int unused)
    {
        for (int parity = 0; parity < 2; ++parity)
        {
            step = parity;
            BatchUVs(1);
            Vector2[] ours = manager.SharedMesh.uv;
            loopStep = parity;
            UVLoopReference(1);
            Vector2[] loop = manager.SharedMesh.uv;
            if (ours.Length != loop.Length) return 0;
            for (int i = 0; i < ours.Length; ++i)
                if (ours[i].x != loop[i].x || ours[i].y != loop[i].y) return 0;
        }
        return 1;
    }

    // Setters on the first sprite, n calls.
    public static long Resizes(int n)
    {
        SingleFrameSprite s = sprites[0];
        for (int i = 0; i < n; ++i) s.Resize(0.15f + (i & 1) * 0.01f, 0.15f);
        return 0;
    }

    public static long UVs(int n)
    {
        SingleFrameSprite s = sprites[0];
        for (int i = 0; i < n; ++i) s.ApplyUVs();
        return 0;
    }

    public static long Tints(int n)
    {
        SingleFrameSprite s = sprites[0];
        Color c = new Color(1, 1, 1, 1);
        for (int i = 0; i < n; ++i) s.ApplyTint(c);
        return 0;
    }

    // The one call each setter makes on a standalone sprite's four-vertex mesh.
    public static long ResizesReference(int n)
    {
        Mesh mesh = referenceMesh;
        for (int i = 0; i < n; ++i)
        {
            quad[2].x = 0.15f + (i & 1) * 0.01f;
            mesh.vertices = quad;
            mesh.RecalculateBounds();
        }
        return 0;
    }

    public static long UVsReference(int n)
    {
        Mesh mesh = referenceMesh;
        for (int i = 0; i < n; ++i) mesh.uv = quadUVs;
        return 0;
    }

    public static long TintsReference(int n)
    {
        Mesh mesh = referenceMesh;
        for (int i = 0; i < n; ++i) mesh.colors = quadColors;
        return 0;
    }

    // One player frame after every object moved a little.
    public static long MovingFrame(int unused)
    {
        float dx = (++step & 1) == 0 ? 0.01f : -0.01f;
        for (int i = 0; i < sprites.Length; ++i)
        {
            Transform t = sprites[i].transform;
            t.position = t.position + new Vector3(dx, 0, 0);
        }
        for (int i = 0; i < plain.Length; ++i)
        {
            Transform t = plain[i].transform;
            t.position = t.position + new Vector3(dx, 0, 0);
        }
        EngineHost.StepFrames(1);
        return 0;
    }
}
