// Scripts that use a renderer's materials, enabled flag and bounds, and a camera's skybox,
// through the Renderer and Skybox API; each returns what it saw as text.
using KorvaEngine;

namespace KorvaBehaviourFixtures
{
    public static class RendererApi
    {
        static string Name(Material m) { return m == null ? "null" : m.name; }

        // The shared slot is copied on first use of material, and the copy stays.
        public static string Materials(Renderer renderer, Material shared)
        {
            string empty = Name(renderer.sharedMaterial) + " " + renderer.sharedMaterials.Length;
            renderer.sharedMaterial = shared;
            string stored = Name(renderer.sharedMaterial) + " " + renderer.sharedMaterials.Length;
            Material instance = renderer.material;
            string copied = Name(instance) + " " + (instance == shared) + " " + (renderer.material == instance) +
                            " " + (renderer.sharedMaterial == instance) + " " + Name(shared);
            renderer.material = null;
            string cleared = Name(renderer.sharedMaterials[0]);
            return empty + " | " + stored + " | " + copied + " | " + cleared;
        }

        public static string AllMaterials(Renderer renderer)
        {
            string text = "";
            foreach (Material m in renderer.sharedMaterials) text += Name(m) + ";";
            text += " ";
            foreach (Material m in renderer.materials) text += Name(m) + ";";
            return text;
        }

        public static void Enable(Renderer renderer, bool enabled) { renderer.enabled = enabled; }

        public static string Enabled(Renderer renderer) { return renderer.enabled.ToString(); }

        public static string Bounds(Renderer renderer)
        {
            Bounds b = renderer.bounds;
            return b.center.x + "," + b.center.y + "," + b.center.z + " " + b.extents.x + "," + b.extents.y + "," +
                   b.extents.z;
        }

        public static string Sky(Skybox skybox, Material material)
        {
            string before = Name(skybox.material);
            skybox.material = material;
            return before + " " + Name(skybox.material);
        }
    }
}
