// The scene's water materials and meshes (set by korva-mkdata from the scene), and a counter of
// the renders of the camera on its object.
using KorvaEngine;

namespace GameTests.Water
{
    public class WaterShelf : MonoBehaviour
    {
        public Material water;
        public Material reflective;
        public Material plain;
        public Mesh plane;

        public static WaterShelf Find()
        {
            return (WaterShelf)GameObject.Find("Shelf").GetComponent(typeof(WaterShelf));
        }
    }

    public class RenderCounter : MonoBehaviour
    {
        public int renders;

        void OnPreRender()
        {
            renders++;
        }
    }
}
