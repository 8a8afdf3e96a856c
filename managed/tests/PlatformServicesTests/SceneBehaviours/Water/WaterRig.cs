// What the water tests share: the scene camera rendering into a small target, water objects on
// the water layer made from the shelf's materials, and what they leave behind removed.
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.Water
{
    public class WaterRig
    {
        public readonly WaterShelf shelf = WaterShelf.Find();
        public readonly Camera camera;
        public readonly RenderTexture target;
        readonly List<Object> made = new List<Object>();

        public WaterRig() : this(64, 48)
        {
        }

        public WaterRig(int width, int height)
        {
            camera = GameObject.Find("Main Camera").camera;
            target = new RenderTexture(width, height, 24);
            camera.targetTexture = target;
            camera.depthTextureMode = 0;
            made.Add(target);
        }

        // A 5 × 5 water square at the origin facing up, on the water layer.
        public GameObject Water(string name, Material material)
        {
            GameObject water = new GameObject(name);
            water.layer = PlanarMirror.WaterLayer;
            water.transform.localScale = new Vector3(0.5f, 1, 0.5f);
            MeshFilter filter = (MeshFilter)water.AddComponent(typeof(MeshFilter));
            filter.sharedMesh = shelf.plane;
            Renderer renderer = (Renderer)water.AddComponent("MeshRenderer");
            renderer.sharedMaterial = material;
            made.Add(water);
            return water;
        }

        public Camera SecondCamera()
        {
            GameObject holder = new GameObject("Second Camera");
            holder.transform.position = new Vector3(1, 3, -5);
            holder.transform.eulerAngles = new Vector3(25, -10, 0);
            Camera second = (Camera)holder.AddComponent(typeof(Camera));
            RenderTexture secondTarget = new RenderTexture(32, 32, 24);
            second.targetTexture = secondTarget;
            made.Add(holder);
            made.Add(secondTarget);
            return second;
        }

        public void Frame()
        {
            EngineHost.StepFrames(1);
        }

        public void Keep(Object o)
        {
            made.Add(o);
        }

        public static GameObject[] Named(string prefix)
        {
            var found = new List<GameObject>();
            foreach (Object o in Object.FindObjectsOfType(typeof(GameObject)))
            {
                GameObject g = (GameObject)o;
                if (g.name.StartsWith(prefix))
                    found.Add(g);
            }
            return found.ToArray();
        }

        public void Dispose()
        {
            foreach (Object o in made)
                if (o)
                    Object.DestroyImmediate(o);
            made.Clear();
            camera.targetTexture = null;
            camera.depthTextureMode = 0;
            EngineHost.StepFrames(1);
        }
    }
}
