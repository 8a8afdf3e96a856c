// The batching manager on a real skinned mesh renderer: growth and the free list, attaching
// before start-up, draw order by layer and by hand, winding, bone weights and bind poses, and
// the uploads of its frames.
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace SpriteToolkitSceneTests
{
    [TestFixture]
    public class SpriteBatchTests
    {
        Material material;

        [TestFixtureSetUp]
        public void Open()
        {
            material = SpriteScene.Textured(256, 256);
        }

        [TearDown]
        public void Clear()
        {
            EngineHost.ClearLog();
        }

        static int[] Group(SpriteBatchManager m, int place)
        {
            int[] group = new int[6];
            System.Array.Copy(m.Triangles, 6 * place, group, 0, 6);
            return group;
        }

        static int[] Corners(BatchedSpriteMesh b, params int[] order)
        {
            int[] group = new int[order.Length];
            for (int i = 0; i < order.Length; ++i) group[i] = b.vertexIndices[order[i]];
            return group;
        }

        [Test]
        public void A_TheStoredManagerDrawsItsStoredSprite()
        {
            if (!EngineHost.hasBundle) return;
            SpriteBatchManager manager = GameObject.Find("Batch").GetComponent<SpriteBatchManager>();
            SingleFrameSprite sprite = GameObject.Find("Stored Sprite").GetComponent<SingleFrameSprite>();
            Assert.IsTrue(manager.IsInitialized);
            Assert.AreEqual(4, manager.BlockCount);
            Assert.IsTrue(manager.ContainsSprite(sprite));
            BatchedSpriteMesh block = (BatchedSpriteMesh)sprite.MeshImpl;
            Assert.AreEqual(3, block.drawLayer);
            Assert.AreEqual(new Vector3(-1, 0.5f, 0), manager.Vertices[block.vertexIndices[0]]);
            Assert.AreEqual(new Vector3(1, -0.5f, 0), manager.Vertices[block.vertexIndices[2]]);
            Assert.AreEqual(manager.Vertices, manager.SharedMesh.vertices);
        }

        [Test]
        public void BlocksGrowByTheStepAndComeBackLastInFirstOut()
        {
            SpriteBatchManager manager = SpriteScene.Manager("growing", material, 10);
            Assert.IsTrue(manager.IsInitialized);
            Assert.AreEqual(10, manager.BlockCount);
            for (int i = 0; i < 10; ++i)
            {
                BatchedSpriteMesh b = manager.GetBlock(i);
                Assert.AreEqual(i, b.index);
                Assert.AreEqual(new[] { 4 * i, 4 * i + 3, 4 * i + 1, 4 * i + 3, 4 * i + 2, 4 * i + 1 },
                                Group(manager, i));
                Assert.AreEqual(i, manager.BoneWeights[4 * i + 2].boneIndex0);
                Assert.AreEqual(1f, manager.BoneWeights[4 * i + 2].weight0);
            }
            Assert.IsNull(manager.GetBlock(10));
            SingleFrameSprite[] sprites = new SingleFrameSprite[11];
            for (int i = 0; i < 11; ++i) sprites[i] = SpriteScene.Batched("sprite " + i, manager);
            Assert.AreEqual(9, ((BatchedSpriteMesh)sprites[0].MeshImpl).index);
            Assert.AreEqual(19, ((BatchedSpriteMesh)sprites[10].MeshImpl).index);
            Assert.AreEqual(20, manager.BlockCount);
            Assert.AreEqual(80, manager.Vertices.Length);
            Assert.AreEqual(120, manager.Triangles.Length);
            Assert.IsTrue(manager.ContainsSprite(sprites[3]));
            // a detached quad is zeroed, keeps its place, and its block is the next one given
            BatchedSpriteMesh released = (BatchedSpriteMesh)sprites[3].MeshImpl;
            sprites[3].Resize(2, 2);
            int place = manager.DrawOrder.IndexOf(released);
            manager.DetachSprite(sprites[3]);
            Assert.IsFalse(manager.ContainsSprite(sprites[3]));
            Assert.IsNull(sprites[3].MeshImpl);
            Assert.IsNull(sprites[3].batchManager);
            for (int j = 0; j < 4; ++j) Assert.AreEqual(Vector3.zero, manager.Vertices[released.vertexIndices[j]]);
            Assert.AreEqual(place, manager.DrawOrder.IndexOf(released));
            SingleFrameSprite again = SpriteScene.Batched("again", manager);
            Assert.AreSame(released, again.MeshImpl);
            Assert.AreEqual(20, manager.BlockCount);
            // attaching an attached sprite hands back its block
            Assert.AreSame(again.MeshImpl, manager.AttachSprite(again));
            foreach (SingleFrameSprite s in sprites) Object.Destroy(s.gameObject);
            SpriteScene.Destroy(again, manager);
        }

        [Test]
        public void SpritesAttachedBeforeStartUpWaitForIt()
        {
            GameObject holder = new GameObject("late manager");
            holder.active = false;
            holder.AddComponent<SkinnedMeshRenderer>().sharedMaterial = material;
            SpriteBatchManager manager = holder.AddComponent<SpriteBatchManager>();
            SingleFrameSprite early = SingleFrameSprite.Create("early", Vector3.zero);
            early.IsManaged = true;
            early.batchManager = manager;
            Assert.IsNull(manager.AttachSprite(early));
            holder.active = true;
            Assert.IsTrue(manager.IsInitialized);
            BatchedSpriteMesh block = (BatchedSpriteMesh)early.MeshImpl;
            Assert.IsNotNull(block);
            Assert.AreSame(block, manager.AttachSprite(early));
            SpriteScene.Destroy(early, manager);
        }

        [Test]
        public void LayersAndMovesOrderTheTriangles()
        {
            SpriteBatchManager manager = SpriteScene.Manager("layers", material, 4);
            SingleFrameSprite upper = SingleFrameSprite.Create("upper", Vector3.zero);
            upper.IsManaged = true;
            upper.drawLayer = 2;
            upper.batchManager = manager;
            manager.AttachSprite(upper);
            SingleFrameSprite lower = SingleFrameSprite.Create("lower", Vector3.zero);
            lower.IsManaged = true;
            lower.drawLayer = 1;
            lower.batchManager = manager;
            manager.AttachSprite(lower);
            BatchedSpriteMesh up = (BatchedSpriteMesh)upper.MeshImpl, low = (BatchedSpriteMesh)lower.MeshImpl;
            // free blocks are on layer 0 and come first; then layer 1, then layer 2
            int lowPlace = manager.DrawOrder.IndexOf(low), upPlace = manager.DrawOrder.IndexOf(up);
            Assert.Less(lowPlace, upPlace);
            Assert.AreEqual(Corners(low, 0, 3, 1, 3, 2, 1), Group(manager, lowPlace));
            int[] before = (int[])manager.Triangles.Clone();
            manager.DrawLast(new BatchedSpriteMesh());  // not the manager's
            manager.DrawAfter(up, low);  // already after it
            manager.DrawBefore(low, new BatchedSpriteMesh());
            manager.DrawBefore(low, up);  // already before it
            Assert.AreEqual(before, manager.Triangles);
            manager.DrawLast(low);
            Assert.AreEqual(manager.DrawOrder.Count - 1, manager.DrawOrder.IndexOf(low));
            Assert.AreEqual(Corners(low, 0, 3, 1, 3, 2, 1), Group(manager, manager.DrawOrder.Count - 1));
            manager.DrawFirst(up);
            Assert.AreEqual(0, manager.DrawOrder.IndexOf(up));
            Assert.AreEqual(Corners(up, 0, 3, 1, 3, 2, 1), Group(manager, 0));
            manager.DrawBefore(low, up);
            Assert.AreEqual(0, manager.DrawOrder.IndexOf(low));
            Assert.AreEqual(1, manager.DrawOrder.IndexOf(up));
            manager.DrawAfter(low, up);
            Assert.AreEqual(1, manager.DrawOrder.IndexOf(low));
            // counter-clockwise groups at the next sort; grown blocks start clockwise
            manager.winding = QuadWinding.CounterClockwise;
            lower.ChangeDrawLayer(3);
            Assert.AreEqual(manager.DrawOrder.Count - 1, manager.DrawOrder.IndexOf(low));
            Assert.AreEqual(Corners(low, 0, 1, 3, 3, 1, 2), Group(manager, manager.DrawOrder.Count - 1));
            SingleFrameSprite[] more = new SingleFrameSprite[3];
            for (int i = 0; i < 3; ++i) more[i] = SpriteScene.Batched("more " + i, manager);
            Assert.AreEqual(8, manager.BlockCount);
            SpriteScene.Destroy(upper, lower, more[0], more[1], more[2], manager);
        }

        // Blocks in the order a stable sort by layer gives `order` (the growth's new blocks
        // joining at the end by index).
        static System.Collections.Generic.List<BatchedSpriteMesh> StablySorted(BatchedSpriteMesh[] order,
                                                                                 SpriteBatchManager m)
        {
            var input = new System.Collections.Generic.List<BatchedSpriteMesh>(order);
            for (int i = 0; i < m.BlockCount; ++i)
                if (!input.Contains(m.GetBlock(i))) input.Add(m.GetBlock(i));
            var sorted = new System.Collections.Generic.List<BatchedSpriteMesh>();
            foreach (BatchedSpriteMesh b in input)
            {
                int at = sorted.Count;
                while (at > 0 && sorted[at - 1].drawLayer > b.drawLayer) --at;
                sorted.Insert(at, b);
            }
            return sorted;
        }

        [Test]
        public void AttachesPlaceTheirBlockAsAFullStableSortWould()
        {
            // Generated runs of attaches, detaches, re-attaches, layer changes, moves by hand and
            // winding changes; after every attach the order and every triangle group are those of
            // a stable sort of the order before it.
            for (int seed = 1; seed <= 6; ++seed)
            {
                System.Random random = new System.Random(seed);
                SpriteBatchManager manager = SpriteScene.Manager("generated " + seed, material, 1 + seed % 4);
                var attached = new System.Collections.Generic.List<SingleFrameSprite>();
                var detached = new System.Collections.Generic.List<SingleFrameSprite>();
                for (int step = 0; step < 150; ++step)
                {
                    int op = random.Next(10);
                    if (op == 0 && attached.Count > 0)
                    {
                        SingleFrameSprite s = attached[random.Next(attached.Count)];
                        manager.DetachSprite(s);
                        attached.Remove(s);
                        detached.Add(s);
                        continue;
                    }
                    if (op == 1 && attached.Count > 0)
                    {
                        attached[random.Next(attached.Count)].ChangeDrawLayer(random.Next(-2, 4));
                        continue;
                    }
                    if (op == 2 && attached.Count > 0)
                    {
                        BatchedSpriteMesh b = (BatchedSpriteMesh)attached[random.Next(attached.Count)].MeshImpl;
                        if (random.Next(2) == 0) manager.DrawLast(b); else manager.DrawFirst(b);
                        continue;
                    }
                    if (op == 3)
                    {
                        manager.winding = random.Next(4) == 0 ? QuadWinding.CounterClockwise : QuadWinding.Clockwise;
                        continue;
                    }
                    SingleFrameSprite sprite;
                    if (op == 4 && detached.Count > 0)
                    {
                        sprite = detached[random.Next(detached.Count)];
                        detached.Remove(sprite);
                        sprite.batchManager = manager;
                    }
                    else
                    {
                        sprite = SingleFrameSprite.Create("generated sprite", Vector3.zero);
                        sprite.IsManaged = true;
                        sprite.batchManager = manager;
                    }
                    sprite.drawLayer = random.Next(-2, 4);
                    BatchedSpriteMesh[] before = manager.DrawOrder.ToArray();
                    manager.AttachSprite(sprite);
                    attached.Add(sprite);
                    var expected = StablySorted(before, manager);
                    string where = "seed " + seed + ", step " + step;
                    Assert.AreEqual(expected, manager.DrawOrder, where);
                    bool clockwise = manager.winding == QuadWinding.Clockwise;
                    for (int k = 0; k < expected.Count; ++k)
                        Assert.AreEqual(clockwise ? Corners(expected[k], 0, 3, 1, 3, 2, 1)
                                                  : Corners(expected[k], 0, 1, 3, 3, 1, 2),
                                        Group(manager, k), where + ", place " + k);
                }
                foreach (SingleFrameSprite s in attached) Object.Destroy(s.gameObject);
                foreach (SingleFrameSprite s in detached) Object.Destroy(s.gameObject);
                SpriteScene.Destroy(manager);
            }
        }

        [Test]
        public void BindPosesAreTheIdentityEvenForAZeroScale()
        {
            SpriteBatchManager manager = SpriteScene.Manager("bind poses", material, 2);
            SingleFrameSprite popIn = SingleFrameSprite.Create("pop-in", new Vector3(1, 2, 3));
            popIn.transform.localScale = Vector3.zero;
            popIn.IsManaged = true;
            popIn.batchManager = manager;
            manager.AttachSprite(popIn);
            int b = ((BatchedSpriteMesh)popIn.MeshImpl).index;
            Assert.AreEqual(Matrix4x4.identity, manager.BindPoses[b]);
            Assert.AreSame(popIn.transform, manager.Bones[b]);
            SpriteScene.Destroy(popIn, manager);
        }

        [Test]
        public void UploadsFollowTheFlagsAndBoundsTheirSchedule()
        {
            SpriteBatchManager manager = SpriteScene.Manager("uploads", material, 2);
            manager.autoUpdateBounds = false;
            SingleFrameSprite sprite = SpriteScene.Batched("uploaded", manager);
            sprite.anchor = QuadAnchor.BottomLeft;
            sprite.Resize(1, 1);
            EngineHost.StepFrames(1);
            Assert.IsFalse(manager.layoutChanged || manager.verticesChanged || manager.uvsChanged ||
                           manager.colorsChanged);
            Mesh mesh = manager.SharedMesh;
            Assert.AreEqual(manager.Vertices, mesh.vertices);
            // a colour change raises only its own flag
            sprite.Tint = new Color(1, 0, 0, 1);
            Assert.IsTrue(manager.colorsChanged);
            Assert.IsFalse(manager.verticesChanged || manager.uvsChanged || manager.layoutChanged);
            EngineHost.StepFrames(1);
            Assert.AreEqual(new Color(1, 0, 0, 1), mesh.colors[4 * ((BatchedSpriteMesh)sprite.MeshImpl).index]);
            // without automatic bounds a vertex change keeps the old bounds until asked
            Bounds old = mesh.bounds;
            sprite.Resize(3, 3);
            EngineHost.StepFrames(1);
            Assert.AreEqual(manager.Vertices, mesh.vertices);
            Assert.AreEqual(old.size, mesh.bounds.size);
            manager.RequestBoundsUpdate();
            EngineHost.StepFrames(1);
            Assert.AreNotEqual(old.size, mesh.bounds.size);
            // a scheduled update recalculates on the engine's repeating invocation
            old = mesh.bounds;
            sprite.Resize(5, 5);
            manager.ScheduleBoundsUpdate(0.2f);
            EngineHost.StepFrames(3);  // 0.1 s
            Assert.AreEqual(old.size, mesh.bounds.size);
            EngineHost.StepFrames(5);
            Assert.AreEqual(5f, mesh.bounds.size.x, 1e-4f);
            manager.CancelBoundsUpdate();
            SpriteScene.Destroy(sprite, manager);
        }

        [Test]
        public void BadSetupsAreReported()
        {
            // no skinned mesh renderer: an error naming the object, and sprites wait
            GameObject bare = new GameObject("bare manager");
            SpriteBatchManager lost = bare.AddComponent<SpriteBatchManager>();
            StringAssert.Contains("SpriteBatchManager of bare manager has no SkinnedMeshRenderer",
                                  EngineHost.ReadLog());
            Assert.IsFalse(lost.IsInitialized);
            SingleFrameSprite waiting = SingleFrameSprite.Create("waiting", Vector3.zero);
            waiting.IsManaged = true;
            Assert.IsNull(lost.AttachSprite(waiting));
            // a growth step below 1 grows by 1, with a warning
            EngineHost.ClearLog();
            SpriteBatchManager single = SpriteScene.Manager("no growth", material, 0);
            StringAssert.Contains("SpriteBatchManager of no growth grows by 0 blocks", EngineHost.ReadLog());
            Assert.AreEqual(1, single.BlockCount);
            SingleFrameSprite a = SpriteScene.Batched("a", single), b = SpriteScene.Batched("b", single);
            Assert.AreEqual(2, single.BlockCount);
            Assert.IsNotNull(a.MeshImpl);
            Assert.IsNotNull(b.MeshImpl);
            SpriteScene.Destroy(lost, waiting, single, a, b);
        }
    }
}
