// The grid's texture settings with pictures ImageMagick made (grid.png, ramp.png), loaded by
// the engine from the bundle as readable textures; their saved form and its defaults.
using System;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using Pathfinding;
using PathSearchTests;

namespace GridGraphTests
{
    [TestFixture]
    public class TextureSettingsTests
    {
        PathFinder finder;

        [TestFixtureSetUp]
        public void StartFinder()
        {
            finder = GridScene.StartFinder();
        }

        [TestFixtureTearDown]
        public void StopFinder()
        {
            GridScene.StopFinder(finder);
        }

        [TearDown]
        public void DropGrids()
        {
            finder.graphStore.graphs = null;
            GridGraphNode.registeredGraphs = null;
        }

        static Texture2D Picture(string resource)
        {
            if (!EngineHost.hasBundle)
                Assert.Ignore("the pictures are the bundle's");
            Texture2D texture = (Texture2D)Resources.Load(resource, typeof(Texture2D));
            Assert.IsNotNull(texture, resource);
            return texture;
        }

        GridGraphType Scanned(Texture2D texture, ChannelRole[] roles, float[] factors, int width)
        {
            GridGraphType grid = GridScene.AddGrid(finder, new Vector3(3000f, 0f, 3000f), width, width);
            grid.collisionTester.groundCheck = false;
            grid.collisionTester.obstacleCheck = false;
            grid.textureSettings.Enabled = true;
            grid.textureSettings.SourceTexture = texture;
            grid.textureSettings.ChannelRoles = roles;
            grid.textureSettings.ChannelFactors = factors;
            finder.ScanAllGraphs();
            return grid;
        }

        // rgb(201, 0, 255) on 4 x 4 pixels under a 6 x 6 grid.
        [Test]
        public void ChannelsOfAPictureBlockAddPenaltyAndSetHeight()
        {
            Texture2D tint = Picture("grid/tint");
            Assert.AreEqual(4, tint.width);
            GridGraphType grid =
                Scanned(tint, new[] { ChannelRole.BlockOrAddPenalty, ChannelRole.Ignore, ChannelRole.SetHeight },
                        new[] { 2f, 5f, 1f }, 6);
            for (int z = 0; z < 6; z++)
            {
                for (int x = 0; x < 6; x++)
                {
                    GridGraphNode node = grid.cells[z * 6 + x];
                    bool inside = x < 4 && z < 4;
                    Assert.AreEqual(inside ? 400 : 0, node.penalty,
                                    "red 201 x 2 after the 1 taken off; " + x + ", " + z);
                    Assert.AreEqual(inside ? 25500 : 0, node.position.y, "blue 255 x 1 world units");
                    Assert.IsTrue(node.walkable);
                }
            }
            CollectionAssert.AreEqual(tint.GetPixels32(), grid.textureSettings.pixels);

            grid = Scanned(tint, new[] { ChannelRole.Ignore, ChannelRole.BlockOrAddPenalty, ChannelRole.AddPenalty },
                           new[] { 1f, 1f, 0.5f }, 6);
            Assert.IsFalse(grid.cells[0].walkable, "green 0 blocks");
            Assert.AreEqual(128, grid.cells[0].penalty, "blue 255 x 0.5, to the nearest");
            Assert.IsTrue(grid.cells[4].walkable, "beyond the picture");
        }

        [Test]
        public void AGradientAddsItsValuesCellByCell()
        {
            Texture2D ramp = Picture("grid/ramp");
            GridGraphType grid = Scanned(ramp, new[] { ChannelRole.AddPenalty, ChannelRole.Ignore, ChannelRole.Ignore },
                                         new[] { 1f, 1f, 1f }, 8);
            Assert.AreEqual(255, grid.cells[0].penalty);
            Assert.AreEqual(0, grid.cells[7].penalty);
            for (int x = 1; x < 8; x++)
                Assert.Less(grid.cells[x].penalty, grid.cells[x - 1].penalty, "falling along x");
            Assert.AreEqual(0, grid.cells[8].penalty, "the picture has one row");
        }

        [Test]
        public void APictureThatCannotBeReadWarnsAndLeavesNoPixels()
        {
            Texture2D copy = (Texture2D)KorvaEngine.Object.Instantiate(Picture("grid/tint"));
            copy.Apply(false, true);
            GridGraphType grid;
            using (LogCapture log = new LogCapture())
            {
                grid = Scanned(copy, new[] { ChannelRole.BlockOrAddPenalty, ChannelRole.Ignore, ChannelRole.Ignore },
                               new[] { 2f, 1f, 1f }, 6);
                Assert.AreEqual(1, log.CountOf(LogType.Warning));
            }
            Assert.IsNull(grid.textureSettings.pixels);
            Assert.AreEqual(0, grid.cells[0].penalty);
            KorvaEngine.Object.Destroy(copy);

            // With no channel in use the picture is not read at all.
            grid.textureSettings.SourceTexture = Picture("grid/tint");
            grid.textureSettings.ChannelRoles = new ChannelRole[3];
            grid.textureSettings.PrepareTexture();
            Assert.IsNull(grid.textureSettings.pixels);
        }

        [Test]
        public void SavedSettingsRoundTripAndMissingKeysTakeTheDefaults()
        {
            GridGraphSettings saved = new GridGraphSettings();
            saved.Enabled = true;
            saved.SourceTexture = EngineHost.hasBundle ? Picture("grid/tint") : null;
            saved.ChannelFactors = new[] { 0.5f, 2f, 3f };
            saved.ChannelRoles = new[] { ChannelRole.SetHeight, ChannelRole.Ignore, ChannelRole.BlockOrAddPenalty };
            GridGraphSettings loaded = RoundTrip(saved);
            Assert.IsTrue(loaded.Enabled);
            Assert.AreSame(saved.SourceTexture, loaded.SourceTexture);
            CollectionAssert.AreEqual(saved.ChannelFactors, loaded.ChannelFactors);
            CollectionAssert.AreEqual(saved.ChannelRoles, loaded.ChannelRoles);
            Assert.IsNull(loaded.pixels);

            GridGraphSettings empty = RoundTrip(new NothingSaved());
            Assert.IsFalse(empty.Enabled);
            Assert.IsNull(empty.SourceTexture);
            CollectionAssert.AreEqual(new[] { 1f, 1f, 1f }, empty.ChannelFactors);
            CollectionAssert.AreEqual(new[] { ChannelRole.Ignore, ChannelRole.Ignore, ChannelRole.Ignore },
                                      empty.ChannelRoles);

            GridGraphSettings fresh = new GridGraphSettings();
            CollectionAssert.AreEqual(new[] { 0f, 0f, 0f }, fresh.ChannelFactors);
            Assert.IsFalse(fresh.Enabled);
        }

        class NothingSaved : ISettingsPersistence
        {
            public void WriteSettings(PathGraphSerializer serializer) {}
            public void ReadSettings(PathGraphSerializer serializer) {}
        }

        GridGraphSettings RoundTrip(ISettingsPersistence saved)
        {
            PathGraphSerializer writer = new PathGraphSerializer(finder);
            writer.BeginWrite();
            writer.PutSetting("rules", saved);
            writer.Finish();
            PathGraphSerializer reader = new PathGraphSerializer(finder).BeginRead(writer.WrittenBytes());
            return (GridGraphSettings)reader.TakeSetting("rules", typeof(GridGraphSettings), null);
        }
    }
}
