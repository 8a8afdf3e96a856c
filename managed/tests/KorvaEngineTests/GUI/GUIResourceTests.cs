// What the GUI takes from the engine on the whole engine: its three materials on the built-in
// resources' GUI shaders (korva-mkdata wrote them; the engine's own parsed copies would be
// run-time objects), the pinned id list of the in-game windows, and the screen-space elements'
// members.
using System;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GUITests
{
    [TestFixture]
    public class GUIResourceTests
    {
        [Test]
        public void MaterialsUseTheBuiltInGUIShaders()
        {
            Material blend = GUI.blendMaterial, blit = GUI.blitMaterial;
            Assert.AreEqual("Hidden/Internal-GUITextureClip", blend.shader.name);
            Assert.AreEqual("Hidden/Internal-GUITextureBlit", blit.shader.name);
            // Loaded from the built-in resources file: a file's objects have positive ids.
            Assert.Greater(blend.shader.GetInstanceID(), 0);
            Assert.Greater(blit.shader.GetInstanceID(), 0);
            Assert.AreSame(blend, GUI.blendMaterial, "made once");
        }

        [Test]
        public void TheInGameWindowsListIsPinnedAndHandsOutIds()
        {
            IDList list = GUIUtility.GetInGameWindowsIDList() as IDList;
            Assert.IsNotNull(list);
            Assert.AreNotEqual(IntPtr.Zero, list.m_Ptr);
            Assert.AreSame(list, GUIUtility.GetInGameWindowsIDList());
            list.ResetIdx();
            int first = list.CalculateNextFromHintList(1234567);
            int second = list.CalculateNextFromHintList(7654321);
            list.ResetIdx();
            Assert.AreEqual(first, list.CalculateNextFromHintList(1234567));
            Assert.AreEqual(second, list.CalculateNextFromHintList(7654321));
            GC.Collect();
            Assert.AreEqual(list.m_Ptr, ((IDList)GUIUtility.GetInGameWindowsIDList()).m_Ptr);
        }

        [Test]
        public void ScreenSpaceElements()
        {
            GameObject holder = new GameObject("GUI element probe");
            holder.transform.position = Vector3.zero;
            holder.transform.localScale = new Vector3(0, 0, 1);
            GUITexture texture = holder.AddComponent<GUITexture>();
            Texture2D white = (Texture2D)Resources.Load("korva-testhost/White");
            texture.texture = white;
            texture.pixelInset = new Rect(10, 20, 30, 40);
            // Left and top (low) edges inside, right and bottom (high) edges outside.
            Assert.IsTrue(texture.HitTest(new Vector3(10, 20, 0)));
            Assert.IsTrue(texture.HitTest(new Vector3(39.9f, 59.9f, 5)));
            Assert.IsFalse(texture.HitTest(new Vector3(40, 30, 0)));
            Assert.IsFalse(texture.HitTest(new Vector3(20, 60, 0)));
            Assert.IsFalse(texture.HitTest(new Vector3(9.9f, 30, 0)));

            // Colour and inset are independent.
            texture.color = new Color(0.1f, 0.2f, 0.3f, 0.4f);
            Assert.AreEqual(new Rect(10, 20, 30, 40), texture.pixelInset);
            texture.pixelInset = new Rect(1, 2, 3, 4);
            Assert.AreEqual(new Color(0.1f, 0.2f, 0.3f, 0.4f), texture.color);

            Assert.AreSame(white, texture.texture);
            texture.texture = null;
            Assert.IsNull(texture.texture);

            GameObject first = new GameObject("GUI text one"), second = new GameObject("GUI text two");
            GUIText one = first.AddComponent<GUIText>(), two = second.AddComponent<GUIText>();
            Material a = one.material;
            Assert.IsNotNull(a);
            Assert.AreSame(a, one.material, "the same instance per element");
            Material b = two.material;
            Assert.AreNotSame(a, b, "a separate instance per element");
            StringAssert.EndsWith(" (Instance)", a.name);
            KorvaEngine.Object.DestroyImmediate(holder);
            KorvaEngine.Object.DestroyImmediate(first);
            KorvaEngine.Object.DestroyImmediate(second);
        }
    }
}
