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
