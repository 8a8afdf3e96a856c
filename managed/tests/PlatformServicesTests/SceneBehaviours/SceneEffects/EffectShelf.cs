// The scene's shelf of effect and test shaders (set by korva-mkdata from the scene), found by name.
using KorvaEngine;

namespace GameTests.SceneEffects
{
    public class EffectShelf : MonoBehaviour
    {
        public Shader[] shaders;

        public static EffectShelf Find()
        {
            return (EffectShelf)GameObject.Find("Shelf").GetComponent(typeof(EffectShelf));
        }

        public Shader Effect(string name)
        {
            return Named("Hidden/SceneEffects/" + name);
        }

        public Shader Test(string name)
        {
            return Named("Hidden/SceneEffectTests/" + name);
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
