// Scripts that use the GUI layer elements and text meshes: hit tests, a GUI texture's texture,
// colour and inset, a GUI text's text and material, a text mesh's text.
using KorvaEngine;

namespace KorvaBehaviourFixtures
{
    public static class GUIApi
    {
        static string Hit(GUIElement element, float x, float y, Camera camera)
        {
            Vector3 p = new Vector3(x, y, 0);
            bool hit = camera != null ? element.HitTest(p, camera) : element.HitTest(p);
            return hit ? "1" : "0";
        }

        // Left and bottom edges inside, right and top edges outside; with and without a camera.
        public static string HitTests(GUITexture element, Camera camera)
        {
            return Hit(element, 16, 12, camera) + Hit(element, 47.9f, 35.9f, camera) +
                   Hit(element, 48, 20, camera) + Hit(element, 20, 36, camera) + " " +
                   Hit(element, 16, 12, null) + Hit(element, 15.9f, 12, null);
        }

        public static string Texture(GUITexture element, Texture texture)
        {
            string before = element.texture == null ? "none" : "set";
            element.texture = texture;
            element.color = new Color(1, 0.5f, 0.25f, 1);
            element.pixelInset = new Rect(-4, -2, 8, 4);
            Rect r = element.pixelInset;
            return before + " " + (element.texture == texture) + " " + element.color.g.ToString("F2") +
                   " " + r.x + "," + r.y + "," + r.width + "," + r.height;
        }

        public static string Text(GUIText element)
        {
            element.text = "score 12";
            Material first = element.material;
            Material second = element.material;
            return first.name + "|" + (first == second);
        }

        public static void SetMeshText(TextMesh mesh, string text)
        {
            mesh.text = text;
        }

        public static string Destroyed(GUIText element)
        {
            return Api.Try(() => { element.text = "x"; return "set"; });
        }
    }
}
