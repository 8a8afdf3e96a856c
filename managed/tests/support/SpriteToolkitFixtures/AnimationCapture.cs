// korva-player's view of two toolkit animations, started in the second frame: a sprite fading
// linearly from white to black over 1 s, and a white sprite 100 pixels wide whose x scale goes
// from 1 to 3 along a BackOut curve over 1 s. An orthographic camera shows one pixel a unit.
// Every frame prints its number and the real time since the start, which the capture's check
// turns into the colour and the width it expects.
using System.Globalization;
using KorvaEngine;

namespace SpriteToolkitFixtures
{
    public class AnimationCapture : MonoBehaviour
    {
        public const string LinePrefix = "animation-capture";
        public static readonly Vector3 FadePosition = new Vector3(-150, 200, 0);
        public static readonly Vector3 ScalePosition = new Vector3(0, -200, 0);
        public const float Size = 100;

        const string kShader =
            "Shader \"Capture/Sprite\" {\n" +
            "  Properties { _MainTex (\"Base\", 2D) = \"white\" {} }\n" +
            "  SubShader {\n" +
            "    Pass {\n" +
            "      Lighting Off Cull Off ZWrite Off\n" +
            "      BindChannels { Bind \"Vertex\", vertex Bind \"Color\", color Bind \"TexCoord\", texcoord }\n" +
            "      SetTexture [_MainTex] { combine texture * primary }\n" +
            "    }\n" +
            "  }\n" +
            "}\n";

        SingleFrameSprite fading, scaling;
        int updates;
        float startTime = -1;

        void Start()
        {
            Camera eye = new GameObject("Capture Camera").AddComponent<Camera>();
            eye.transform.position = new Vector3(0, 0, -10);
            eye.orthographic = true;
            eye.orthographicSize = Screen.height / 2f;
            eye.clearFlags = 2;
            eye.backgroundColor = new Color(0, 0, 0, 1);
            Material white = new Material(kShader);
            Texture2D texture = new Texture2D(4, 4);
            Color[] texels = new Color[16];
            for (int i = 0; i < texels.Length; ++i) texels[i] = Color.white;
            texture.SetPixels(texels);
            texture.Apply();
            white.mainTexture = texture;
            fading = Make("Fading", FadePosition, white);
            scaling = Make("Scaling", ScalePosition, white);
        }

        static SingleFrameSprite Make(string name, Vector3 at, Material material)
        {
            SingleFrameSprite sprite = SingleFrameSprite.Create(name, at);
            sprite.anchor = QuadAnchor.MiddleCenter;
            sprite.AssignMaterial(material);
            return sprite;
        }

        void Update()
        {
            if (++updates != 2) return;
            fading.Resize(Size, Size);
            scaling.Resize(Size, Size);
            startTime = Time.realtimeSinceStartup;
            SpriteColorFade.Do(fading, EZAnimation.VALUE_MODE.FromTo, Color.white, Color.black, EZAnimation.Linear, 1,
                               0, null, null);
            ScaleTween.Do(scaling.gameObject, EZAnimation.VALUE_MODE.To, new Vector3(3, 1, 1), EZAnimation.BackOut, 1,
                          0, null, null);
        }

        void LateUpdate()
        {
            if (startTime < 0) return;
            Debug.Log(string.Format(CultureInfo.InvariantCulture, "{0} frame={1} elapsed={2:R}", LinePrefix,
                                    Time.frameCount, Time.realtimeSinceStartup - startTime));
        }
    }
}
