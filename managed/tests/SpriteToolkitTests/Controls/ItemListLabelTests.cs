// Item lists whose entries carry labels in DejaVu Sans (the text field's level, text-field.txt): a
// wrapping label that grows lays the list out again, an entry made over a text adopts it, and a
// container item keeps the texts no control owns and the sprites its controls accept, offering
// itself to mesh controls without keeping them.
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace SpriteToolkitTests
{
    [TestFixture]
    public class ItemListLabelTests
    {
        Camera uiCamera;
        readonly List<Object> made = new List<Object>();

        [SetUp]
        public void FindLevel()
        {
            if (!EngineHost.hasBundle || !UIManager.Exists || UIManager.Instance.fallbackFont == null)
                Assert.Ignore("runs on the bundle of text-field.txt");
            uiCamera = GameObject.Find("UI Camera").GetComponent<Camera>();
        }

        [TearDown]
        public void DropScene()
        {
            UIScene.Destroy(made.ToArray());
            made.Clear();
            EngineHost.ClearLog();
        }

        UIListEntry Entry(string name)
        {
            GameObject holder = new GameObject(name);
            holder.active = false;
            UIListEntry entry = holder.AddComponent<UIListEntry>();
            entry.viewCamera = uiCamera;
            entry.width = 4;
            entry.height = 0.5f;
            holder.active = true;
            made.Add(holder);
            return entry;
        }

        [Test]
        public void AWrappingLabelThatGrowsLaysTheListOutAgain()
        {
            GameObject holder = new GameObject("labelled list");
            holder.active = false;
            UIItemList list = holder.AddComponent<UIItemList>();
            list.viewCamera = uiCamera;
            list.windowSize = new Vector2(6, 8);
            list.orientation = UIItemList.Orientation.Vertical;
            holder.active = true;
            made.Add(holder);
            UIListEntry first = Entry("wrapping"), second = Entry("below");
            first.Text = "one";
            first.textMesh.maxWidth = 0.01f;
            list.AddItem(first);
            list.AddItem(second);
            float below = second.transform.localPosition.y;
            first.Text = "one two three four five six seven eight nine ten";
            float tall = first.UpperLeftExtent.y - first.LowerRightExtent.y;
            Assert.Greater(tall, 0.6f, "the label wrapped a word a line, taller than the entry");
            Assert.Less(second.transform.localPosition.y, below, "the next entry moved down");
            Assert.AreEqual(first.transform.localPosition.y + first.LowerRightExtent.y,
                            second.transform.localPosition.y + second.UpperLeftExtent.y, 1e-4f,
                            "right below the first");
            Assert.AreEqual(tall + 0.5f, list.ContentLength, 1e-3f);
        }

        [Test]
        public void AnEntryMadeOverATextAdoptsIt()
        {
            GameObject holder = new GameObject("entry over a text");
            made.Add(holder);
            GameObject label = new GameObject("its text");
            label.transform.parent = holder.transform;
            SpriteText text = label.AddComponent<SpriteText>();
            UIListEntry entry = holder.AddComponent<UIListEntry>();
            Assert.AreSame(text, entry.textMesh, "found by the text search");
            Assert.AreSame(entry, text.Parent, "and owned by the entry");
            Assert.AreEqual(holder.layer, label.layer);
        }

        [Test]
        public void AContainerKeepsOwnerlessTextsAndAcceptingSpritesButNotMeshControls()
        {
            GameObject holder = new GameObject("container item");
            holder.active = false;
            UIListEntryContainer item = holder.AddComponent<UIListEntryContainer>();
            made.Add(holder);
            GameObject free = new GameObject("free text");
            free.transform.parent = holder.transform;
            SpriteText freeText = free.AddComponent<SpriteText>();
            UIPushButton button = ButtonScene.Button("labelled button", 0, 0);
            button.transform.parent = holder.transform;
            button.Text = "owned";
            GameObject meshHolder = new GameObject("mesh button");
            meshHolder.transform.parent = holder.transform;
            UIMeshButton mesh = meshHolder.AddComponent<UIMeshButton>();
            holder.active = true;
            item.ViewCamera = uiCamera;
            Assert.AreSame(freeText, item.FindChildText("free text"));
            Assert.IsNull(item.FindChildText(button.textMesh.name), "the button's label is the button's");
            Assert.AreSame(button, item.FindChildControl("labelled button"));
            Assert.IsNull(item.FindChildControl("mesh button"), "offered, not kept");
            Assert.AreSame(item, mesh.Container);
            Assert.AreSame(uiCamera, freeText.ViewCamera, "the camera reaches the texts");
            Assert.AreSame(uiCamera, button.ViewCamera);
            item.ClipRect = new Rect3D(new Rect(-1, -1, 2, 2));
            Assert.IsTrue(freeText.Clipped);
            item.ClearClipping();
            Assert.IsFalse(freeText.Clipped);
        }
    }
}
