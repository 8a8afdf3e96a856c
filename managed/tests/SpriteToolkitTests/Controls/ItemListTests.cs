// The item list: its field tables, the layout's pinned example and the two passes agreeing over
// every orientation, direction and alignment, insertion at the front, the contents operations
// (the warning, prefabs, removal, clearing, selection and clicks), the clipping of the edge
// items, the input lock of moving items, and lists too short to scroll.
using System.Collections.Generic;
using System.Reflection;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace SpriteToolkitTests
{
    [TestFixture]
    public class ItemListTests
    {
        Camera listCamera;
        UIManager manager;
        readonly List<Object> made = new List<Object>();

        [TestFixtureSetUp]
        public void MakeScene()
        {
            listCamera = UIScene.MakeCamera("list camera", 0, 0);
            manager = UIScene.Manager(PointerInputMode.TouchOnly, listCamera);
        }

        [TestFixtureTearDown]
        public void DropScene()
        {
            UIScene.Destroy(manager, listCamera);
        }

        [TearDown]
        public void DropObjects()
        {
            UIScene.Destroy(made.ToArray());
            made.Clear();
            EngineHost.ClearLog();
        }

        public static object Field(object owner, string name)
        {
            for (System.Type t = owner.GetType(); t != null; t = t.BaseType)
            {
                FieldInfo f = t.GetField(name, BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Instance |
                                                   BindingFlags.DeclaredOnly);
                if (f != null) return f.GetValue(owner);
            }
            throw new System.ArgumentException(name);
        }

        public static void SetField(object owner, string name, object value)
        {
            for (System.Type t = owner.GetType(); t != null; t = t.BaseType)
            {
                FieldInfo f = t.GetField(name, BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Instance |
                                                   BindingFlags.DeclaredOnly);
                if (f == null) continue;
                f.SetValue(owner, value);
                return;
            }
            throw new System.ArgumentException(name);
        }

        int LockCount()
        {
            return (int)Field(manager, "lockCount");
        }

        // A list with a window of (w, h) local units at the origin, set up before it wakes.
        UIItemList List(float w, float h, System.Action<UIItemList> setUp)
        {
            GameObject holder = new GameObject("list");
            holder.active = false;
            UIItemList list = holder.AddComponent<UIItemList>();
            list.viewCamera = listCamera;
            list.windowSize = new Vector2(w, h);
            if (setUp != null) setUp(list);
            holder.active = true;
            made.Add(holder);
            return list;
        }

        // A w x h entry anchored as given (its origin then is not its centre).
        UIListEntry Entry<T>(string name, float w, float h, QuadAnchor anchor) where T : UIListEntry
        {
            GameObject holder = new GameObject(name);
            holder.active = false;
            T entry = holder.AddComponent<T>();
            entry.viewCamera = listCamera;
            entry.width = w;
            entry.height = h;
            entry.anchor = anchor;
            holder.active = true;
            made.Add(holder);
            return entry;
        }

        UIListEntry Entry(string name, float w, float h)
        {
            return Entry<UIListEntry>(name, w, h, QuadAnchor.MiddleCenter);
        }

        static float[] Xs(UIItemList list)
        {
            float[] xs = new float[list.Count];
            for (int i = 0; i < xs.Length; ++i) xs[i] = ((Component)list.GetItem(i)).transform.localPosition.x;
            return xs;
        }

        [Test]
        public void TheFieldsAndDefaultsAreTheTablesOnes()
        {
            Assert.AreEqual(
                "slider:UISliderBar viewCamera:Camera initialObjects:GameObject[] initialPrefabs:ItemListPrefabEntry[] " +
                    "targetScript:MonoBehaviour targetMethod:String spriteBatcher:SpriteBatchManager runningEasers:List`1* " +
                    "extentEaser:EZAnimation* selectedItem:IUIListObject* lastClickedItem:IUIObject* contentRoot:GameObject* " +
                    "items:List`1* shownItems:List`1* shownItemsScratch:List`1* container:IControlContainer* " +
                    "inputHandlers:InputHandler* changeHandlers:ChangeHandler* scrollTargetHandlers:ScrollTargetHandler* " +
                    "pendingItems:List`1* scrollInterpolator:EasingFunction* scrollTargetItem:IUIListObject* " +
                    "dragDropHandlers:DragDropHandler* dragScrolls:Boolean wheelStep:Single friction:Single snapToItems:Boolean " +
                    "shortestSnapTime:Single scrollEasing:Int32 orientation:Orientation direction:Direction alignment:Alignment " +
                    "windowSize:Vector2 windowSizeLocal:Vector2* sizesInPixels:Boolean clipRect:Rect3D* itemGap:Single " +
                    "itemGapLocal:Single* gapAtEnds:Boolean endMargin:Single endMarginLocal:Single* activateOnInsert:Boolean " +
                    "hideOutsideWindow:Boolean reclipOnMove:Boolean layoutOnInsert:Boolean dragStartDistance:Single " +
                    "releaseOnDisable:Boolean moveEasing:Int32 moveDuration:Single moveDelay:Single lockInputWhileMoving:Boolean " +
                    "animateMoves:Boolean* animateExtent:Boolean* relayoutOnEnable:Boolean contentLength:Single* " +
                    "scrollFraction:Single* isEnabled:Boolean seenPosition:Vector3* seenRotation:Quaternion* seenScale:Vector3* " +
                    "started:Boolean* contentRootMade:Boolean* fullLayoutNeeded:Boolean* gliding:Boolean* notHeld:Boolean* " +
                    "sampleWeight:Single* sampledSpeed:Single* overscrollLimit:Single* scrollSpeed:Single* logStopSpeed:Single* " +
                    "lastUpdateTime:Single* frameTime:Single* sampleInterval:Single* sampleTimer:Single* scrollRange:Single* " +
                    "seekDuration:Single* seekStart:Single* seekTarget:Single* seekChange:Single* seekElapsed:Single* " +
                    "seeking:Boolean* draggedSinceRelease:Boolean* worldUnitsPerPixel:Single*",
                ButtonActionTests.Fields(typeof(UIItemList)));
            Assert.AreEqual(
                "list:UIItemList suppressPressLook:Boolean index:Int32* selected:Boolean* fullTopLeft:Vector2* " +
                    "fullBottomRight:Vector2* fullColliderCentre:Vector3*",
                ButtonActionTests.Fields(typeof(UIListEntry)));
            Assert.AreEqual("", ButtonActionTests.Fields(typeof(UIListButtonEntry)));
            Assert.AreEqual("prefab:GameObject text:String", ButtonActionTests.Fields(typeof(ItemListPrefabEntry)));
            Assert.AreEqual(
                "controls:List`1* texts:List`1* viewCamera:Camera list:UIItemList started:Boolean* upperLeftExtent:Vector2* " +
                    "lowerRightExtent:Vector2* clipRect:Rect3D* clipped:Boolean* index:Int32* selected:Boolean*",
                ButtonActionTests.Fields(typeof(UIListEntryContainer)));
            Assert.AreEqual(new[] { 0, 1 },
                            new[] { (int)UIItemList.Orientation.Horizontal, (int)UIItemList.Orientation.Vertical });
            Assert.AreEqual(new[] { 0, 1 },
                            new[] { (int)UIItemList.Direction.Forward, (int)UIItemList.Direction.Reverse });
            Assert.AreEqual(new[] { 0, 1, 2 },
                            new[] { (int)UIItemList.Alignment.TopOrLeft, (int)UIItemList.Alignment.Center,
                                    (int)UIItemList.Alignment.BottomOrRight });

            UIItemList fresh = new GameObject("fresh list").AddComponent<UIItemList>();
            made.Add(fresh);
            Assert.AreEqual(new object[] { 100.0f, 0.04f, 1.0f, 22, 22, 0.5f, 0f, 0.06f, Mathf.Log(0.0001f), true, true,
                                           true, true, true, true, true, true, UIItemList.Alignment.Center },
                            new[] { fresh.wheelStep, fresh.friction, fresh.shortestSnapTime, fresh.scrollEasing,
                                    fresh.moveEasing, fresh.moveDuration, fresh.moveDelay,
                                    Field(fresh, "sampleInterval"), Field(fresh, "logStopSpeed"),
                                    fresh.activateOnInsert, fresh.hideOutsideWindow, fresh.layoutOnInsert,
                                    fresh.relayoutOnEnable, fresh.lockInputWhileMoving, fresh.gapAtEnds,
                                    fresh.dragScrolls, Field(fresh, "notHeld"), fresh.alignment });
            Assert.IsTrue(float.IsNaN(fresh.dragStartDistance));
            UIListEntry entry = new GameObject("fresh entry").AddComponent<UIListEntry>();
            made.Add(entry);
            Assert.IsTrue(entry.suppressPressLook);
            Assert.IsFalse(entry.IsContainer);
        }

        [Test]
        public void ThreeCentredItemsSitAtThePinnedOriginsByEitherPass()
        {
            UIItemList empty = List(100, 20, null);
            empty.LayoutAll();
            Assert.AreEqual(0, empty.ContentLength, "an empty list");
            Assert.IsNull(empty.GetItem(0));

            UIItemList list = List(100, 20, delegate(UIItemList l) { l.itemGap = 2; });
            for (int i = 0; i < 3; ++i) list.AddItem(Entry("item " + i, 10, 4).gameObject);
            Assert.AreEqual(new[] { -43f, -31f, -19f }, Xs(list), "laid out as each was added");
            Assert.AreEqual(34, list.ContentLength, 1e-5f);
            Assert.AreEqual(34 + 4 - 100, list.ScrollRange, 1e-5f);
            Assert.AreEqual(ToolkitLiterals.ItemList.ContentRootName, list.ContentRoot.name);
            Assert.AreSame(list.ContentRoot.transform, ((Component)list.GetItem(0)).transform.parent);
            list.LayoutAll();
            Assert.AreEqual(new[] { -43f, -31f, -19f }, Xs(list), "the full pass");
            Assert.AreEqual(34, list.ContentLength, 1e-5f);
            Assert.AreEqual(0, list.ScrollFraction, "a short list rests at its start");
            Assert.AreEqual(Vector3.zero, list.ContentRoot.transform.localPosition);
        }

        [Test]
        public void BothPassesAgreeForEveryOrientationDirectionAndAlignment()
        {
            System.Random random = new System.Random(125);
            QuadAnchor[] anchors = { QuadAnchor.UpperLeft, QuadAnchor.MiddleCenter, QuadAnchor.BottomRight,
                                     QuadAnchor.MiddleLeft };
            foreach (UIItemList.Orientation o in new[] { UIItemList.Orientation.Horizontal,
                                                         UIItemList.Orientation.Vertical })
                foreach (UIItemList.Direction d in new[] { UIItemList.Direction.Forward, UIItemList.Direction.Reverse })
                    foreach (UIItemList.Alignment a in new[] { UIItemList.Alignment.TopOrLeft,
                                                               UIItemList.Alignment.Center,
                                                               UIItemList.Alignment.BottomOrRight })
                    {
                        string what = o + " " + d + " " + a;
                        UIItemList list = List(20, 16, delegate(UIItemList l) {
                            l.orientation = o;
                            l.direction = d;
                            l.alignment = a;
                            l.itemGap = 0.5f;
                            l.endMargin = 0.25f;
                            l.hideOutsideWindow = false;
                        });
                        for (int i = 0; i < 5; ++i)
                            list.AddItem(Entry<UIListEntry>(what + " " + i, 1 + (float)random.NextDouble() * 4,
                                                            1 + (float)random.NextDouble() * 4,
                                                            anchors[random.Next(anchors.Length)])
                                             .gameObject);
                        Vector3[] incremental = new Vector3[5];
                        for (int i = 0; i < 5; ++i)
                            incremental[i] = ((Component)list.GetItem(i)).transform.localPosition;
                        float length = list.ContentLength;
                        list.LayoutAll();
                        Assert.AreEqual(length, list.ContentLength, 1e-4f, what);
                        for (int i = 0; i < 5; ++i)
                        {
                            IUIListObject item = list.GetItem(i);
                            Vector3 p = ((Component)item).transform.localPosition;
                            Assert.AreEqual(incremental[i].x, p.x, 1e-4f, what + " item " + i + " x");
                            Assert.AreEqual(incremental[i].y, p.y, 1e-4f, what + " item " + i + " y");
                            Vector2 tl = item.UpperLeftExtent, br = item.LowerRightExtent;
                            // across the axis: the tops, centres or bottoms (left edges, centres, right edges) line up
                            float cross = o == UIItemList.Orientation.Horizontal ? p.y : p.x;
                            float edge = a == UIItemList.Alignment.Center ? cross
                                         : o == UIItemList.Orientation.Horizontal
                                             ? (a == UIItemList.Alignment.TopOrLeft ? p.y + tl.y : p.y + br.y)
                                             : (a == UIItemList.Alignment.TopOrLeft ? p.x + tl.x : p.x + br.x);
                            float want = a == UIItemList.Alignment.Center ? 0
                                         : o == UIItemList.Orientation.Horizontal
                                             ? (a == UIItemList.Alignment.TopOrLeft ? 8 : -8)
                                             : (a == UIItemList.Alignment.TopOrLeft ? -10 : 10);
                            Assert.AreEqual(want, edge, 1e-4f, what + " item " + i + " across");
                        }
                        // the first item starts one gap and the margin inside the window's start
                        IUIListObject first = list.GetItem(0);
                        Vector3 f0 = ((Component)first).transform.localPosition;
                        float start = o == UIItemList.Orientation.Horizontal
                                          ? (d == UIItemList.Direction.Forward ? f0.x + first.UpperLeftExtent.x
                                                                               : f0.x + first.LowerRightExtent.x)
                                          : (d == UIItemList.Direction.Forward ? f0.y + first.UpperLeftExtent.y
                                                                               : f0.y + first.LowerRightExtent.y);
                        float window = o == UIItemList.Orientation.Horizontal ? 10 : 8;
                        float sign =
                            (o == UIItemList.Orientation.Horizontal) == (d == UIItemList.Direction.Forward) ? -1 : 1;
                        Assert.AreEqual(sign * (window - 0.75f), start, 1e-4f, what + " first item's start");
                    }
        }

        [Test]
        public void AnInsertionAtTheFrontLaysOutEveryItemAndRenumbers()
        {
            UIItemList list = List(100, 20, delegate(UIItemList l) { l.itemGap = 2; });
            for (int i = 0; i < 3; ++i) list.AddItem(Entry("item " + i, 10, 4).gameObject);
            UIListEntry front = Entry("front", 6, 4);
            list.InsertItem(front, 0);
            Assert.AreEqual(new[] { -45f, -35f, -23f, -11f }, Xs(list));
            for (int i = 0; i < 4; ++i) Assert.AreEqual(i, list.GetItem(i).Index);
            Assert.AreSame(front, list.GetItem(0));
            Assert.AreEqual(6 + 30 + 6, list.ContentLength, 1e-5f);
        }

        [Test]
        public void PixelSizesComeFromTheCameraAtTheListsDepth()
        {
            // the camera shows 10 units over the screen's height
            UIItemList list = List(0, 0, delegate(UIItemList l) {
                l.sizesInPixels = true;
                l.windowSize = new Vector2(Screen.height / 2f, Screen.height / 10f);
                l.itemGap = Screen.height / 10f;
            });
            list.AddItem(Entry("pixel item", 1, 1).gameObject);
            Assert.AreEqual(5, list.WindowSizeLocal.x, 1e-3f);
            Assert.AreEqual(1, list.WindowSizeLocal.y, 1e-3f);
            Assert.AreEqual(-2.5f + 1 + 0.5f, Xs(list)[0], 1e-3f, "the gap in local units");
            list.SetWindowPixels(listCamera, Screen.height, Screen.height / 5);
            Assert.AreEqual(10, list.WindowSizeLocal.x, 1e-3f);
            Assert.AreEqual(2, list.WindowSizeLocal.y, 1e-3f);
            Assert.AreEqual(-5f + 1 + 0.5f, Xs(list)[0], 1e-3f);
            Assert.AreEqual(-5, list.ClipRect.TopLeft.x, 1e-3f);
            Assert.AreEqual(1, list.ClipRect.TopLeft.y, 1e-3f);
            list.RefreshCamera();
            Assert.AreEqual(5, list.WindowSizeLocal.x, 1e-3f, "measured again from windowSize");
        }

        [Test]
        public void ContentsAreAddedMadeFromPrefabsRemovedAndCleared()
        {
            UIItemList list = List(10, 4, null);
            GameObject plain = new GameObject("plain object");
            made.Add(plain);
            list.AddItem(plain);
            Assert.AreEqual(0, list.Count);
            StringAssert.Contains(ToolkitLiterals.ItemList.NotAnItemBefore + "plain object" +
                                      ToolkitLiterals.ItemList.NotAnItemMiddle + "list" +
                                      ToolkitLiterals.ItemList.NotAnItemAfter,
                                  EngineHost.ReadLog());

            // prefabs at start: an entry without a prefab takes the first one's, an empty text is none
            UIListEntry model = Entry("model", 2, 2);
            model.text = "Model";
            model.gameObject.active = false;
            UIItemList made2 = List(10, 4, delegate(UIItemList l) {
                l.initialPrefabs = new[] { new ItemListPrefabEntry(), new ItemListPrefabEntry(), null };
                l.initialPrefabs[0].prefab = model.gameObject;
                l.initialPrefabs[0].text = "";
                l.initialObjects = new GameObject[] { null, Entry("given", 2, 2).gameObject };
            });
            EngineHost.StepFrames(1);
            Assert.AreEqual(3, made2.Count);
            Assert.AreEqual("given", ((Component)made2.GetItem(0)).name);
            for (int i = 1; i < 3; ++i)
            {
                Assert.AreNotSame(model, made2.GetItem(i), "a copy");
                Assert.AreEqual("Model", ((UIListEntry)made2.GetItem(i)).text, "no text given");
                Assert.AreSame(made2, made2.GetItem(i).List);
            }
            Assert.IsNull(made2.CreateItem(plain), "no list item on the prefab");

            // removal: the selection goes, the rest is numbered again
            int heard = 0;
            made2.AddChangeHandler(delegate(IUIObject o) { ++heard; });
            made2.SelectIndex(1);
            Assert.IsTrue(made2.GetItem(1).Selected);
            Assert.AreEqual(1, heard);
            made2.SelectIndex(1);
            Assert.AreEqual(1, heard, "the same selection again is no change");
            GameObject removed = ((Component)made2.GetItem(1)).gameObject;
            made2.RemoveItem(1, true);
            Assert.IsNull(made2.SelectedItem);
            Assert.AreEqual(2, made2.Count);
            Assert.AreEqual(1, made2.GetItem(1).Index);
            IUIListObject kept = made2.GetItem(1);
            made.Add(((Component)kept).gameObject);
            made2.RemoveItem(kept, false);
            Assert.IsNull(((Component)kept).transform.parent, "detached, not destroyed");
            Assert.IsFalse(((Component)kept).gameObject.active);
            made2.RemoveItem(5, true);
            made2.RemoveItem(kept, true);
            Assert.AreEqual(1, made2.Count, "out of range and unknown items change nothing");
            EngineHost.StepFrames(1);
            Assert.IsTrue(removed == null, "destroyed");

            // clearing destroys every item's object and pulls the position back into range
            for (int i = 0; i < 8; ++i) list.AddItem(Entry("clear " + i, 3, 2).gameObject);
            list.ScrollFraction = 1;
            Assert.AreNotEqual(Vector3.zero, list.ContentRoot.transform.localPosition);
            GameObject one = ((Component)list.GetItem(3)).gameObject;
            list.ClearList(true);
            Assert.AreEqual(0, list.Count);
            Assert.AreEqual(0, list.ScrollFraction);
            Assert.AreEqual(Vector3.zero, list.ContentRoot.transform.localPosition);
            EngineHost.StepFrames(1);
            Assert.IsTrue(one == null);
        }

        [Test]
        public void PrefabsMadeThroughASpriteBatcherAreBatchedAndOnlyHiddenOutsideTheWindow()
        {
            GameObject batch = new GameObject("list batch");
            batch.active = false;
            batch.AddComponent<SkinnedMeshRenderer>();
            SpriteBatchManager batcher = batch.AddComponent<SpriteBatchManager>();
            batch.active = true;
            made.Add(batch);
            UIListEntry model = Entry("batched model", 2, 2);
            model.gameObject.active = false;
            model.managed = true;
            UIItemList list = List(10, 4, delegate(UIItemList l) { l.spriteBatcher = batcher; });
            EngineHost.StepFrames(1);
            for (int i = 0; i < 10; ++i) Assert.IsNotNull(list.CreateItem(model.gameObject), "copy " + i);
            Assert.AreEqual(10, list.Count);
            UIListEntry first = (UIListEntry)list.GetItem(0), last = (UIListEntry)list.GetItem(9);
            Assert.IsTrue(first.Managed);
            Assert.IsTrue(batcher.ContainsSprite(first));
            Assert.AreSame(list.viewCamera, model.ViewCamera, "the prefab sees through the list's camera");
            Assert.IsTrue(last.IsHidden(), "outside the window");
            Assert.IsTrue(last.gameObject.active, "hidden, not deactivated");
            list.ScrollFraction = 1;
            Assert.IsFalse(last.IsHidden());
            Assert.IsTrue(first.IsHidden() && first.gameObject.active);
        }

        [Test]
        public void ATappedEntryIsSelectedAndReportedAfterNoDelay()
        {
            UIItemList list = List(10, 4, null);
            FireRecorder recorder = list.gameObject.AddComponent<FireRecorder>();
            list.targetScript = recorder;
            list.targetMethod = "Fired";
            List<string> heard = new List<string>();
            list.AddChangeHandler(delegate(IUIObject o) { heard.Add(list.LastClickedItem.name); });
            UIListEntry a = Entry("a", 2, 2), b = Entry("b", 2, 2);
            list.AddItem(a.gameObject);
            list.AddItem(b.gameObject);
            EngineHost.StepFrames(1);
            a.ReceivePointer(ButtonScene.Record(PointerEventKind.Tap, PointerDevice.Touch));
            Assert.AreSame(a, list.SelectedItem);
            Assert.AreEqual(UIPushButton.ButtonState.Pressed, a.ControlState, "selection shows pressed");
            b.ReceivePointer(ButtonScene.Record(PointerEventKind.Tap, PointerDevice.Touch));
            Assert.IsFalse(a.Selected);
            Assert.AreEqual(UIPushButton.ButtonState.Normal, a.ControlState);
            Assert.AreEqual(new[] { "a", "b" }, heard.ToArray());
            EngineHost.StepFrames(1);
            Assert.AreEqual(2, recorder.times.Count, "invoked after 0 s");
        }

        [Test]
        public void OnlyTheEdgeItemsAreClippedAndTheRestHidden()
        {
            UIItemList list = List(10, 4, null);
            for (int i = 0; i < 20; ++i) list.AddItem(Entry("row " + i, 3, 2).gameObject);
            // 3-wide items from -5: item i spans [-5 + 3i, -2 + 3i]; at offset 15.5 the window is [10.5, 20.5]
            list.ScrollFraction = 15.5f / list.ScrollRange;
            for (int i = 0; i < 20; ++i)
            {
                UIListEntry item = (UIListEntry)list.GetItem(i);
                bool shown = i >= 5 && i <= 8;
                Assert.AreEqual(shown, item.gameObject.active, "row " + i + " active");
                if (!shown) continue;
                Assert.IsFalse(item.IsHidden(), "row " + i);
                Assert.AreEqual(i == 5 || i == 8, item.ClipEnabled, "row " + i + " clipped");
            }
            UIListEntry edge = (UIListEntry)list.GetItem(5);
            Vector3[] quad = edge.MeshImpl.VertexArray;
            Assert.AreEqual(-1f, quad[1].x, 1e-4f, "cut at the window's left edge (10.5 of 10..13)");
            Assert.AreEqual(1.5f, quad[2].x, 1e-4f);
            UIListEntry right = (UIListEntry)list.GetItem(8);
            Assert.AreEqual(-1.5f, right.MeshImpl.VertexArray[1].x, 1e-4f);
            Assert.AreEqual(0f, right.MeshImpl.VertexArray[2].x, 1e-4f, "cut at the right edge (20.5 of 19..22)");

            UIItemList open = List(10, 4, delegate(UIItemList l) { l.hideOutsideWindow = false; });
            for (int i = 0; i < 20; ++i) open.AddItem(Entry("open " + i, 3, 2).gameObject);
            open.ScrollFraction = 1;
            for (int i = 0; i < 20; ++i)
            {
                UIListEntry item = (UIListEntry)open.GetItem(i);
                Assert.IsTrue(item.gameObject.active && !item.IsHidden() && !item.ClipEnabled, "open " + i);
            }
        }

        [Test]
        public void OnScreenTheEdgeItemsEndAtTheWindowsEdges()
        {
            Material material = new Material(
                "Shader \"Tests/Tinted Entry\" {\n" +
                "  Properties { _MainTex (\"Base\", 2D) = \"white\" {} }\n" +
                "  SubShader {\n" +
                "    Pass {\n" +
                "      Lighting Off Cull Off ZWrite Off\n" +
                "      BindChannels { Bind \"Vertex\", vertex Bind \"Color\", color Bind \"TexCoord\", texcoord }\n" +
                "      SetTexture [_MainTex] { combine texture * primary }\n" +
                "    }\n" +
                "  }\n" +
                "}\n");
            Texture2D white = new Texture2D(2, 2);
            white.SetPixels(new[] { Color.white, Color.white, Color.white, Color.white });
            white.Apply();
            material.mainTexture = white;
            UIItemList list = List(5, 2, delegate(UIItemList l) { l.gameObject.layer = 30; });
            for (int i = 0; i < 8; ++i)
            {
                UIListEntry entry = Entry("shown " + i, 1.5f, 1);
                entry.gameObject.layer = 30;
                list.AddItem(entry.gameObject);
                entry.AssignMaterial(material);
                entry.SetColor(new Color(1, 0, 0, 1));
            }
            // the window spans [-1.8, 3.2] of the content: entries 0 and 3 are cut at its edges
            list.ScrollFraction = 0.7f / list.ScrollRange;
            Camera eye = UIScene.MakeCamera("list frame camera", 0, 0);
            eye.cullingMask = 1 << 30;
            eye.clearFlags = 2;
            eye.backgroundColor = new Color(0, 0, 0, 1);
            List<Camera> off = new List<Camera>();
            foreach (Object o in Object.FindObjectsOfType(typeof(Camera)))
            {
                Camera c = (Camera)o;
                if (c == eye || !c.enabled) continue;
                c.enabled = false;
                off.Add(c);
            }
            string path = System.IO.Path.GetTempFileName();
            try
            {
                EngineHost.StepFrames(2);
                Assert.IsTrue(EngineHost.CaptureFrame(path));
                float perUnit = Screen.height / 10f;
                int left = (int)Mathf.Round(Screen.width / 2f - 2.5f * perUnit),
                    right = (int)Mathf.Round(Screen.width / 2f + 2.5f * perUnit);
                int row = Screen.height / 2;
                // unclipped, the first entry would start 0.7 units (67 pixels) left of the window
                foreach (int[] probe in new[] { new[] { left - 40, 0 }, new[] { left - 2, 0 }, new[] { left + 1, 1 },
                                                new[] { right - 2, 1 }, new[] { right + 1, 0 } })
                    Assert.AreEqual(probe[1] == 1, EngineHost.PixelOfPng(path, probe[0], row).r > 128,
                                    "column " + probe[0] + " of the window " + left + ".." + right);
            }
            finally
            {
                System.IO.File.Delete(path);
                foreach (Camera c in off) c.enabled = true;
                Object.Destroy(eye.gameObject);
                Object.Destroy(material);
                Object.Destroy(white);
            }
        }

        [Test]
        public void MovingItemsHoldTheInputLockUntilTheyEndOrTheListIsDisabled()
        {
            UIItemList list = List(10, 4, null);
            for (int i = 0; i < 4; ++i) list.AddItem(Entry("moving " + i, 2, 2).gameObject);
            int before = LockCount();
            list.RemoveItem(3, true, true);
            Assert.AreEqual(0, ((List<EZAnimation>)Field(list, "runningEasers")).Count,
                            "the last item's removal never animates");
            Assert.AreEqual(before, LockCount());
            list.RemoveItem(0, true, true);
            Assert.AreEqual(2, ((List<EZAnimation>)Field(list, "runningEasers")).Count);
            Assert.AreEqual(before + 1, LockCount(), "one lock for the moves");
            EngineHost.StepFrames(20);  // 0.67 s > moveDuration
            Assert.AreEqual(before, LockCount(), "given back when the last ends");
            Assert.AreEqual(-5 + 0 + 1, Xs(list)[0], 1e-4f);

            list.RemoveItem(0, true, true);
            Assert.AreEqual(before + 1, LockCount());
            list.gameObject.active = false;
            Assert.AreEqual(before, LockCount(), "disabling a list with moving items gives the lock back");
            list.gameObject.active = true;
            EngineHost.StepFrames(20);
            Assert.AreEqual(before, LockCount());
        }

        [Test]
        public void AShrinkingListEasesItsPositionBackToTheNewEnd()
        {
            UIItemList list = List(10, 4, null);
            for (int i = 0; i < 30; ++i) list.AddItem(Entry("shrinking " + i, 2, 2).gameObject);
            list.ScrollFraction = 1;
            int before = LockCount();
            list.RemoveItem(29, true, true);
            Assert.AreEqual(48, list.ScrollRange, 1e-4f);
            Assert.AreEqual(1, ((List<EZAnimation>)Field(list, "runningEasers")).Count,
                            "the extent eases, no item moves");
            Assert.AreEqual(before + 1, LockCount());
            EngineHost.StepFrames(3);
            Assert.Greater(list.ScrollFraction, 1, "still beyond the new end");
            Assert.Less(list.ScrollFraction, 50 / 48f);
            EngineHost.StepFrames(20);
            // the exponential easing ends a thousandth of the change short of its end
            Assert.AreEqual(1, list.ScrollFraction, (50 / 48f - 1) / 1000, "at the new end");
            Assert.AreEqual(-48, list.ContentRoot.transform.localPosition.x, 0.01f);
            Assert.IsNull(Field(list, "extentEaser"));
            Assert.AreEqual(before, LockCount());
        }

        [Test]
        public void ItemsRemovedBeforeTheirFirstPassAreNotPlacedLater()
        {
            UIItemList list = List(10, 4, delegate(UIItemList l) { l.layoutOnInsert = false; });
            EngineHost.StepFrames(1);
            UIListEntry a = Entry("late a", 2, 2), b = Entry("late b", 2, 2), c = Entry("late c", 2, 2);
            list.AddItem(a.gameObject);
            list.AddItem(b.gameObject);
            list.RemoveItem(0, true);
            EngineHost.ClearLog();
            EngineHost.StepFrames(1);
            Assert.AreEqual(-4f, Xs(list)[0], 1e-4f, "b is the first item");
            list.AddItem(c.gameObject);
            list.ClearList(true);
            EngineHost.StepFrames(2);
            StringAssert.DoesNotContain("Exception", EngineHost.ReadLog());
            Assert.AreEqual(0, list.Count);
        }

        [Test]
        public void AListThatFitsItsWindowNeverMoves()
        {
            UIItemList list = List(10, 4, null);
            list.AddItem(Entry("only", 2, 2).gameObject);
            Assert.Less(list.ScrollRange, 0);
            POINTER_INFO drag = ButtonScene.Record(PointerEventKind.Drag, PointerDevice.Touch);
            drag.ray = new Ray(new Vector3(-1, 0, -10), Vector3.forward);
            drag.prevRay = new Ray(new Vector3(1, 0, -10), Vector3.forward);
            drag.delta = new Vector3(-96, 0, 0);
            drag.screenPos = new Vector3(200, 0, 0);
            list.ReceivePointer(drag);
            list.WheelStep(3);
            list.SnapToClosestItem();
            list.ReceivePointer(ButtonScene.Record(PointerEventKind.Release, PointerDevice.Touch));
            EngineHost.StepFrames(5);
            Assert.AreEqual(0, list.ScrollFraction);
            Assert.AreEqual(Vector3.zero, list.ContentRoot.transform.localPosition);
            Assert.IsTrue(((Component)list.GetItem(0)).gameObject.active);

            // a reverse list starts, and rests, at 1
            UIItemList reverse = List(10, 4, delegate(UIItemList l) { l.direction = UIItemList.Direction.Reverse; });
            reverse.AddItem(Entry("reverse only", 2, 2).gameObject);
            Assert.AreEqual(1, reverse.ScrollFraction);
            Assert.AreEqual(Vector3.zero, reverse.ContentRoot.transform.localPosition);
            for (int i = 0; i < 5; ++i) reverse.AddItem(Entry("reverse " + i, 2, 2).gameObject);
            Assert.AreEqual(2, reverse.ScrollRange, 1e-4f);
            Assert.AreEqual(1, reverse.ScrollFraction, "still at 1 once it scrolls");
            Assert.AreEqual(2, reverse.ContentRoot.transform.localPosition.x, 1e-4f, "shifted right by the range");
            reverse.AddItem(Entry("reverse more", 2, 2).gameObject);
            Assert.AreEqual(0.5f, reverse.ScrollFraction, 1e-5f, "the same offset in the longer range");
            Assert.AreEqual(2, reverse.ContentRoot.transform.localPosition.x, 1e-4f);
        }
    }
}
