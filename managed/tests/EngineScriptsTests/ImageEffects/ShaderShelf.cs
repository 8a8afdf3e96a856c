// The scene's shelf of effect and test shaders (set by korva-mkdata from the scene), found by name,
// and the sprite texture the bokeh effect scatters.
using KorvaEngine;

namespace GameTests.ImageEffects
{
    public class ShaderShelf : MonoBehaviour
    {
        public Shader[] shaders;
        public Texture2D sprite;

        public static ShaderShelf Find()
        {
            GameObject shelf = GameObject.Find("Shelf");
            return shelf != null ? (ShaderShelf)shelf.GetComponent(typeof(ShaderShelf)) : null;
        }

        public Shader Effect(string name)
        {
            return Named("Hidden/ImageEffects/" + name);
        }

        public Shader Mark(string name)
        {
            if (name == "Unsupported")
                return KorvaTestHost.UnsupportedShader.Get();
            return Named("Hidden/EffectMarks/" + name);
        }

        Shader Named(string name)
        {
            foreach (Shader shader in shaders)
                if (shader != null && shader.name == name)
                    return shader;
            throw new System.ArgumentException("no shader " + name + " on the shelf");
        }
    }
}
