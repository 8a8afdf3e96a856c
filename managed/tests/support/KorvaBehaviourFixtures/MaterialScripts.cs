// Scripts that make materials and set their properties through the Material and Shader API;
// each returns what it saw as text for the native test to compare.
using System;
using KorvaEngine;

namespace KorvaBehaviourFixtures
{
    public static class MaterialApi
    {
        public const string kTwoPasses =
            "Shader \"Two\" { Properties { _Color (\"c\", Color) = (0, 1, 0, 1) _Gloss (\"g\", Float) = 0.5" +
            " _MainTex (\"t\", 2D) = \"white\" {} }" +
            " SubShader { Tags { \"RenderType\" = \"Tinted\" } Pass { Color [_Color] } Pass { } } }";

        static string F(float value) { return value.ToString("F2"); }
        static string C(Color c) { return "(" + F(c.r) + "," + F(c.g) + "," + F(c.b) + "," + F(c.a) + ")"; }

        public static Material Make() { return new Material(kTwoPasses); }

        public static string FromText()
        {
            Material material = Make();
            Material copy = new Material(material.shader);
            Material broken = new Material("Shader \"Broken\" { SubShader { Pass { Nonsense } } }");
            return material.name + " " + material.passCount + " " + material.shader.isSupported + " " +
                   material.HasProperty("_Gloss") + " " + material.HasProperty("_Missing") + " " +
                   material.GetTag("RenderType", false) + " [" + material.GetTag("Queue", false) + "] " +
                   material.GetTag("Queue", true, "none") + " | " + copy.name + " " + F(copy.GetFloat("_Gloss")) +
                   " " + (copy.shader == material.shader) + " | " + broken.shader.isSupported;
        }

        public static string Properties(Texture texture)
        {
            Material material = Make();
            string defaults = F(material.GetFloat("_Gloss")) + " " + C(material.color);
            material.SetFloat("_Gloss", 0.25f);
            material.color = new Color(0.5f, 0.25f, 1, 1);
            material.SetVector("_Offset", new Vector4(1, 2, 3, 4));
            string name = "_Long" + new string('x', 300);
            material.SetFloat(name, 7);
            material.SetFloat("_Grüße", 9);
            material.mainTexture = texture;
            string bound = (material.mainTexture == texture) + " " + (material.GetTexture("_Other") == null);
            Vector4 v = material.GetVector("_Offset");
            return defaults + " | " + F(material.GetFloat("_Gloss")) + " " + C(material.GetColor("_Color")) + " " +
                   F(v.x) + F(v.y) + F(v.z) + F(v.w) + " " + F(material.GetFloat(name)) + " " +
                   F(material.GetFloat("_Grüße")) + " " + bound;
        }

        public static string Passes(Material material)
        {
            return material.SetPass(2) + " " + material.SetPass(-1);
        }

        public static void Keywords(string enable, string disable)
        {
            Shader.EnableKeyword(enable);
            Shader.DisableKeyword(disable);
        }
    }
}
