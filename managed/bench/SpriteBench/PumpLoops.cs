// The sprite benchmark's pump loops: one pass of the frame-animation pump over n animating atlas
// sprites (standalone or batched, with or without the cross-fade), every sprite stepping one frame,
// then the batch's upload; against the floor, a loop writing the same four UVs per sprite (and
// the second UVs and colours of the cross-fade) and making the same mesh calls directly.
using System;
using KorvaEngine;
using KorvaTestHost;

public static class PumpLoops
{
    const int kFrames = 8;
    const float kRate = 30;

    static Material material;
    static SpriteBatchManager manager;
    static AtlasSprite[] sprites = new AtlasSprite[0];
    static Mesh[] meshes = new Mesh[0];
    static bool blend;
    static Vector2[] quadUVs = new Vector2[4];
    static Vector2[] quadUVs2 = new Vector2[4];
    static Color[] quadColors = new Color[4];
    static Vector2[] batchUVs;
    static Color[] batchColors;
    static int step;

    static void Clear()
    {
        foreach (AtlasSprite s in sprites)
            if (s != null) KorvaEngine.Object.Destroy(s.gameObject);
        if (manager != null) KorvaEngine.Object.Destroy(manager.gameObject);
        sprites = new AtlasSprite[0];
        manager = null;
        EngineHost.StepFrames(1);
    }

    static AtlasAnimationSource State()
    {
        AtlasAnimationSource s = new AtlasAnimationSource("Run");
        s.frames = new StoredFrame[kFrames];
        for (int i = 0; i < kFrames; ++i)
        {
            s.frames[i] = new StoredFrame();
            s.frames[i].frameUV = new Rect(i / (float)kFrames, 0, 1f / kFrames, 1);
        }
        s.frameRate = kRate;
        s.loopCycles = -1;
        return s;
    }

    // n animating sprites; kind bit 0: batched, bit 1: cross-fading.
    public static long Setup(int n, int kind)
    {
        Clear();
        if (material == null)
        {
            material = new Material(SpriteQuadLoops.ShaderText);
            material.mainTexture = new Texture2D(256, 32);
        }
        blend = (kind & 2) != 0;
        if ((kind & 1) != 0)
        {
            GameObject holder = new GameObject("pump batch");
            holder.active = false;
            holder.AddComponent<SkinnedMeshRenderer>().sharedMaterial = material;
            manager = holder.AddComponent<SpriteBatchManager>();
            manager.growBy = n;
            holder.active = true;
        }
        sprites = new AtlasSprite[n];
        meshes = new Mesh[manager == null ? n : 0];
        for (int i = 0; i < n; ++i)
        {
            GameObject holder = new GameObject("pump sprite");
            holder.transform.position = new Vector3((i % 50) * 0.2f - 5, (i / 50) * 0.1f - 5, 0);
            holder.active = false;
            AtlasSprite s = holder.AddComponent<AtlasSprite>();
            s.states = new[] { State() };
            s.blendFrames = blend;
            s.width = s.height = 0.15f;
            if (manager != null)
            {
                s.managed = true;
                s.batchManager = manager;
            }
            holder.active = true;
            if (manager == null) s.AssignMaterial(material);
            sprites[i] = s;
        }
        EngineHost.StepFrames(1);
        for (int i = 0; i < n; ++i)
        {
            sprites[i].PlayAnimation(0);
            if (manager == null) meshes[i] = ((StandaloneSpriteMesh)sprites[i].MeshImpl).Mesh;
        }
        if (manager != null)
        {
            batchUVs = new Vector2[4 * n];
            batchColors = new Color[4 * n];
        }
        return 0;
    }

    // The pump's pass: every registered item advanced by one frame's time, then the batch's
    // upload. A negative count measures allocated bytes over -count passes.
    public static long Pass(int passes)
    {
        long before = passes < 0 ? GC.GetTotalMemory(false) : 0;
        for (int p = Math.Abs(passes); p > 0; --p)
        {
            for (IFrameAnimated i = FrameAnimationDriver.Head; i != null; i = i.next) i.AdvanceAnimation(1 / kRate);
            if (manager != null) manager.UploadChanges();
        }
        return passes < 0 ? GC.GetTotalMemory(false) - before : 0;
    }

    static void Quad(Vector2[] uv, int at, int frame)
    {
        float x0 = frame / (float)kFrames, x1 = x0 + 1f / kFrames;
        uv[at].x = x0;
        uv[at].y = 1;
        uv[at + 1].x = x0;
        uv[at + 1].y = 0;
        uv[at + 2].x = x1;
        uv[at + 2].y = 0;
        uv[at + 3].x = x1;
        uv[at + 3].y = 1;
    }

    // The floor: the same UVs (and with the cross-fade the next frame's UVs and a fading colour)
    // written per sprite, and the same mesh calls: a batch keeps no second UV set (its manager
    // holds none of the batch's size), so its cross-fade uploads colours alone.
    public static long Floor(int passes)
    {
        for (int p = Math.Abs(passes); p > 0; --p)
        {
            int frame = ++step % kFrames;
            Color fade = new Color(1, 1, 1, 0.5f);
            if (manager == null)
            {
                for (int i = 0; i < meshes.Length; ++i)
                {
                    Quad(quadUVs, 0, frame);
                    Mesh mesh = meshes[i];
                    mesh.uv = quadUVs;
                    if (!blend) continue;
                    Quad(quadUVs2, 0, (frame + 1) % kFrames);
                    mesh.uv2 = quadUVs2;
                    quadColors[0] = quadColors[1] = quadColors[2] = quadColors[3] = fade;
                    mesh.colors = quadColors;
                }
                continue;
            }
            for (int i = 0; i < sprites.Length; ++i)
            {
                Quad(batchUVs, 4 * i, frame);
                if (!blend) continue;
                batchColors[4 * i] = batchColors[4 * i + 1] = batchColors[4 * i + 2] = batchColors[4 * i + 3] = fade;
            }
            Mesh shared = manager.SharedMesh;
            shared.uv = batchUVs;
            if (blend) shared.colors = batchColors;
        }
        return 0;
    }
}
