// The loops of the radio-group and render-texture-proxy benchmark: joining a group after many
// earlier scenes' groups (their buttons joined and were destroyed) against a dictionary look-up,
// and a pointer record through the proxy (ControlFor and OnControlInput) against two bare rays.
using System;
using System.Collections.Generic;
using KorvaEngine;

public static class ControlActionBenchLoops
{
    static Func<long> allocated;
    static GameObject radioRoot;
    static UIRadioButton radio;
    static int nextId = 1 << 20;
    static int[] sceneIds = new int[10];
    static Dictionary<int, object> byId = new Dictionary<int, object>();
    static GameObject proxyScene;
    static UIRenderTextureProxy proxy;
    static Camera renderCamera;
    static POINTER_INFO record;
    public static long sink;

    static long Allocated()
    {
        if (allocated == null)
            allocated = (Func<long>)Delegate.CreateDelegate(typeof(Func<long>),
                                                            typeof(GC).GetMethod("GetAllocatedBytesForCurrentThread"));
        return allocated();
    }

    // --- radio groups ---

    // packed: earlier scene loads (bits 0-15); bit 16 keeps their emptied groups, as a registry
    // that never drops a group would.
    public static long SetupGroups(int packed)
    {
        int loads = packed & 0xffff;
        bool keep = (packed >> 16) != 0;
        object member = new object();
        for (int load = 0; load < loads; ++load)
        {
            for (int g = 0; g < 10; ++g)
            {
                RadioButtonGroup group = RadioButtonGroup.FindOrCreate(nextId++);
                group.members.Add(member);
                if (keep)
                    group.members.Remove(member);
                else
                    group.Leave(member);
            }
        }
        // this scene's ten groups and the button that moves between them
        for (int g = 0; g < 10; ++g)
        {
            sceneIds[g] = nextId++;
            // each with a member that stays, as a scene's group of several buttons
            RadioButtonGroup group = RadioButtonGroup.FindOrCreate(sceneIds[g]);
            group.members.Add(member);
            byId[sceneIds[g]] = group;
        }
        radioRoot = new GameObject("bench radio");
        radio = radioRoot.AddComponent<UIRadioButton>();
        return RadioButtonGroup.AllGroups.Count;
    }

    public static long JoinGroups(int count)
    {
        long before = Allocated();
        for (int i = 0; i < count; ++i) radio.JoinGroup(sceneIds[i % 10]);
        return Allocated() - before;
    }

    public static long LookUpGroups(int count)
    {
        long found = 0;
        for (int i = 0; i < count; ++i) found += ((RadioButtonGroup)byId[sceneIds[i % 10]]).groupId;
        sink = found;
        return 0;
    }

    public static long ClearGroups(int unused)
    {
        KorvaEngine.Object.Destroy(radioRoot);
        KorvaTestHost.EngineHost.StepFrames(1);
        foreach (RadioButtonGroup g in new List<RadioButtonGroup>(RadioButtonGroup.AllGroups))
            RadioButtonGroup.Remove(g);
        byId.Clear();
        return 0;
    }

    // --- the render-texture proxy ---

    // A render camera into a 1024 x 512 texture, a button in its view, a quad showing the texture
    // with a mesh collider and the proxy; onDemand 1 keeps the render camera off between records.
    public static long SetupProxy(int onDemand)
    {
        proxyScene = new GameObject("bench proxy scene");
        GameObject cameraHolder = new GameObject("bench render camera");
        cameraHolder.transform.parent = proxyScene.transform;
        cameraHolder.transform.position = new Vector3(100, 0, -10);
        renderCamera = cameraHolder.AddComponent<Camera>();
        renderCamera.orthographic = true;
        renderCamera.orthographicSize = 5;
        renderCamera.targetTexture = new RenderTexture(1024, 512, 16);
        GameObject controls = new GameObject("bench rendered controls");
        controls.transform.parent = proxyScene.transform;
        GameObject buttonHolder = new GameObject("bench rendered button");
        buttonHolder.active = false;
        buttonHolder.transform.parent = controls.transform;
        buttonHolder.transform.position = new Vector3(100, -2.5f, 0);
        UIPushButton button = buttonHolder.AddComponent<UIPushButton>();
        button.width = button.height = 2;
        buttonHolder.active = true;
        GameObject quad = new GameObject("bench quad");
        quad.active = false;
        quad.transform.parent = proxyScene.transform;
        Mesh mesh = new Mesh();
        mesh.vertices =
            new[] { new Vector3(-2, -1, 0), new Vector3(2, -1, 0), new Vector3(-2, 1, 0), new Vector3(2, 1, 0) };
        mesh.uv = new[] { new Vector2(0, 0), new Vector2(1, 0), new Vector2(0, 1), new Vector2(1, 1) };
        mesh.triangles = new[] { 0, 2, 1, 2, 3, 1 };
        quad.AddComponent<MeshCollider>().sharedMesh = mesh;
        proxy = quad.AddComponent<UIRenderTextureProxy>();
        proxy.viewCamera = renderCamera;
        proxy.controlRoot = controls;
        proxy.cameraOnDemand = onDemand != 0;
        quad.active = true;
        KorvaTestHost.EngineHost.StepFrames(2);
        record = new POINTER_INFO();
        record.eventKind = PointerEventKind.Drag;
        record.ray = new Ray(new Vector3(0, -0.5f, -10), Vector3.forward);
        record.prevRay = new Ray(new Vector3(0.1f, -0.5f, -10), Vector3.forward);
        record.rayLength = 100;
        record.rayMask = -1;
        proxy.collider.Raycast(record.ray, out record.hit, 100);
        return proxy.ControlFor(ref record) == (IUIObject)button ? 1 : 0;
    }

    public static long ProxyRecords(int count)
    {
        long before = Allocated();
        bool off = proxy.cameraOnDemand;
        GameObject cameraObject = renderCamera.gameObject;
        for (int i = 0; i < count; ++i)
        {
            if (off) cameraObject.active = false;
            POINTER_INFO p = record;
            IUIObject found = proxy.ControlFor(ref p);
            proxy.OnControlInput(ref p);
            if (found != null) ++sink;
        }
        return Allocated() - before;
    }

    public static long BareRays(int count)
    {
        RaycastHit hit;
        Ray ray = renderCamera.ScreenPointToRay(new Vector3(512, 128, 0));
        for (int i = 0; i < count; ++i)
        {
            if (Physics.Raycast(ray, out hit, float.PositiveInfinity, -1)) ++sink;
            if (Physics.Raycast(record.ray, out hit, float.PositiveInfinity, -1)) ++sink;
        }
        return 0;
    }

    // Pieces of a record's cost, for looking into it: 1 ControlFor, 2 OnControlInput, 3 the
    // control look-up by interface, 4 ScreenPointToRay, 5 the pixel size.
    public static long Piece(int what)
    {
        int count = what >> 8;
        Ray ray = renderCamera.ScreenPointToRay(new Vector3(512, 128, 0));
        RaycastHit hit;
        Physics.Raycast(ray, out hit, 100);
        GameObject hitObject = hit.collider.gameObject;
        for (int i = 0; i < count; ++i)
        {
            POINTER_INFO p = record;
            switch (what & 0xff)
            {
                case 1: proxy.ControlFor(ref p); break;
                case 2: proxy.OnControlInput(ref p); break;
                case 3: if (hitObject.GetComponent(typeof(IUIObject)) != null) ++sink; break;
                case 4: ray = renderCamera.ScreenPointToRay(new Vector3(512, 128, 0)); break;
                case 5: sink += (long)renderCamera.pixelWidth; break;
            }
        }
        return 0;
    }

    public static long ClearProxy(int unused)
    {
        KorvaEngine.Object.Destroy(proxyScene);
        KorvaTestHost.EngineHost.StepFrames(1);
        return 0;
    }
}
