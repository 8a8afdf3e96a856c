// The loops of the water benchmark (bench/water), on this assembly's bundle: frames of the scene
// camera at 480 x 320 with no water, with a planar surface (reflection and refraction at 256²),
// with a tiled water of ten patches, and with the tiled water seen by a second camera; each frame
// answers the mirror and auxiliary cameras' renders in it.
using KorvaEngine;
using KorvaTestHost;

namespace GameTests.Water
{
    public static class WaterBenchLoops
    {
        static WaterRig rig;
        static RenderCounter[] counters = new RenderCounter[0];
        static GameObject lake;

        // 0 no water, 1 planar, 2 tiled, 3 tiled with a second camera.
        public static int Setup(int kind)
        {
            Teardown(0);
            rig = new WaterRig(480, 320);
            if (kind == 1)
            {
                rig.Water("Pool", rig.shelf.water).AddComponent(typeof(PlanarWaterSurface));
            }
            else if (kind >= 2)
            {
                lake = new GameObject("Bench Lake");
                rig.Keep(lake);
                var control = (WaterMaterialControl)lake.AddComponent(typeof(WaterMaterialControl));
                control.waterMaterial = rig.shelf.reflective;
                var reflection = (SharedPlanarReflection)lake.AddComponent(typeof(SharedPlanarReflection));
                reflection.reflectionLayers = -1;
                for (int i = 0; i < 10; i++)
                {
                    GameObject patch = rig.Water("Patch " + i, rig.shelf.reflective);
                    patch.transform.parent = lake.transform;
                    patch.transform.localPosition = new Vector3((i % 5) - 2, 0, i / 5);
                    patch.transform.localScale = new Vector3(0.1f, 1, 0.1f);
                    patch.AddComponent(typeof(WaterPatch));
                }
                if (kind == 3)
                    rig.SecondCamera();
            }
            EngineHost.StepFrames(2);
            var found = new System.Collections.Generic.List<RenderCounter>();
            foreach (Object o in Object.FindObjectsOfType(typeof(Camera)))
            {
                Camera c = (Camera)o;
                if (!c.enabled)
                    found.Add((RenderCounter)c.gameObject.AddComponent(typeof(RenderCounter)));
            }
            counters = found.ToArray();
            return 0;
        }

        public static int Frames(int count)
        {
            int before = 0, after = 0;
            foreach (RenderCounter c in counters)
                before += c.renders;
            EngineHost.StepFrames(count);
            foreach (RenderCounter c in counters)
                after += c.renders;
            return after - before;
        }

        public static int Teardown(int unused)
        {
            foreach (RenderCounter c in counters)
                if (c)
                    Object.DestroyImmediate(c);
            counters = new RenderCounter[0];
            if (rig != null)
                rig.Dispose();
            rig = null;
            foreach (GameObject mirror in WaterRig.Named("Bench Lake"))
                Object.DestroyImmediate(mirror);
            return 0;
        }
    }
}
