// Sprites for the fixtures: a textured material of a vertex-coloured, unlit shader, single-frame
// sprites on it, and batching managers on their skinned mesh renderers.
using KorvaEngine;
using KorvaTestHost;

namespace SpriteToolkitSceneTests
{
    public static class SpriteScene
    {
        public const string ShaderText =
            "Shader \"Tests/Sprite\" {\n" +
            "  Properties { _MainTex (\"Base\", 2D) = \"white\" {} }\n" +
            "  SubShader {\n" +
            "    Tags { \"Queue\" = \"Transparent\" }\n" +
            "    Pass {\n" +
            "      Lighting Off Cull Off ZWrite Off\n" +
            "      Blend SrcAlpha OneMinusSrcAlpha\n" +
            "      BindChannels { Bind \"Vertex\", vertex Bind \"Color\", color Bind \"TexCoord\", texcoord }\n" +
            "      SetTexture [_MainTex] { combine texture * primary }\n" +
            "    }\n" +
            "  }\n" +
            "}\n";

        public static Material Textured(int width, int height)
        {
            Material material = new Material(ShaderText);
            material.mainTexture = new Texture2D(width, height);
            return material;
        }

        // A material whose texture is filled with one colour.
        public static Material Filled(int width, int height, Color color)
        {
            Material material = new Material(ShaderText);
            Texture2D texture = new Texture2D(width, height);
            Color[] pixels = new Color[width * height];
            for (int i = 0; i < pixels.Length; ++i) pixels[i] = color;
            texture.SetPixels(pixels);
            texture.Apply();
            material.mainTexture = texture;
            return material;
        }

        // An orthographic camera looking along +z from (0, 0, -10), clearing to black: 5 units
        // above and below the centre, 96 pixels a unit on the 640 x 960 screen.
        public static Camera OrthoCamera(string name)
        {
            Camera camera = new GameObject(name).AddComponent<Camera>();
            camera.transform.position = new Vector3(0, 0, -10);
            camera.orthographic = true;
            camera.orthographicSize = 5;
            camera.clearFlags = 2;
            camera.backgroundColor = new Color(0, 0, 0, 1);
            return camera;
        }

        // Switches every other enabled camera off, so that captures show only this one's view;
        // returns them for Restore.
        public static Camera[] Solo(Camera keep)
        {
            var off = new System.Collections.Generic.List<Camera>();
            foreach (Object o in Object.FindObjectsOfType(typeof(Camera)))
            {
                Camera c = (Camera)o;
                if (c == keep || !c.enabled) continue;
                c.enabled = false;
                off.Add(c);
            }
            return off.ToArray();
        }

        public static void Restore(Camera[] cameras)
        {
            foreach (Camera c in cameras)
                if (c != null) c.enabled = true;
        }

        // A standalone single-frame sprite on the material, started.
        public static SingleFrameSprite Sprite(string name, Material material)
        {
            SingleFrameSprite sprite = SingleFrameSprite.Create(name, Vector3.zero);
            if (material != null) sprite.AssignMaterial(material);
            EngineHost.StepFrames(1);
            return sprite;
        }

        // A manager on its own skinned mesh renderer drawing with the material.
        public static SpriteBatchManager Manager(string name, Material material, int growBy)
        {
            GameObject holder = new GameObject(name);
            holder.active = false;
            SkinnedMeshRenderer skinned = holder.AddComponent<SkinnedMeshRenderer>();
            skinned.sharedMaterial = material;
            SpriteBatchManager manager = holder.AddComponent<SpriteBatchManager>();
            manager.growBy = growBy;
            holder.active = true;
            return manager;
        }

        // A sprite drawn by the manager.
        public static SingleFrameSprite Batched(string name, SpriteBatchManager manager)
        {
            SingleFrameSprite sprite = SingleFrameSprite.Create(name, Vector3.zero);
            sprite.IsManaged = true;
            sprite.batchManager = manager;
            manager.AttachSprite(sprite);
            return sprite;
        }

        public static void Destroy(params Component[] components)
        {
            foreach (Component c in components)
                if (c != null) Object.Destroy(c.gameObject);
            EngineHost.StepFrames(1);
        }
    }
}
