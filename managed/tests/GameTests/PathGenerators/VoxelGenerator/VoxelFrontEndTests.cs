// The voxel generator's front end: the data model's sizes, links and constants; rasterisation of
// extra-mesh fixtures (floor heights, the slope limit in voxel space, low spans, merges, border
// columns, head room, floors on cell boundaries); mesh filters collected from the scene; the
// compact field and its links on 1, 2 and 8 workers; erosion, the distance field and its blur.
using System;
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using Pathfinding;
using PathSearchTests;
using static VoxelGeneratorTests.VoxelFixtures;

namespace VoxelGeneratorTests
{
    [TestFixture]
    public class VoxelFrontEndTests
    {
        [TearDown]
        public void ProcessorWorkers()
        {
            ParallelLoopRunner.workerCountOverride = 0;
        }

        [Test]
        public void TheDataModelsSizesLinksAndConstants()
        {
            VoxelBounds area = new VoxelBounds(new Bounds(Vector3.zero, new Vector3(200f, 100f, 200f)));
            Assert.AreEqual(new[] { 200, 100, 200 }, new[] { area.width, area.height, area.depth });
            Assert.AreEqual(200 * 200, area.cells.Length);
            Assert.AreEqual(200 * 200, area.compactCells.Length);
            Assert.AreEqual(new[] { -1, 0, 1, 0 }, area.DirectionX);
            Assert.AreEqual(new[] { 0, 200, 0, -200 }, area.DirectionZ);
            Assert.AreEqual(new[] { Vector3.left, Vector3.forward, Vector3.right, Vector3.back },
                            area.DirectionVectors);
            Assert.AreEqual(100, new VoxelBounds(new Bounds(Vector3.zero, new Vector3(100.2f, 1f, 3f))).width);

            // A (100, 40, 100) box at 0.5 by 0.4 through rasterisation.
            VoxelGenerator generator = new VoxelGenerator(0.4f, 0.5f, 0.5f, 2f, 30f);
            Assert.AreEqual(20f, generator.maxEdgeLength);
            Assert.AreEqual("", generator.debugText);
            Assert.AreEqual(new Vector3(0.5f, 0.4f, 0.5f), VoxelGenerator.CellScale);
            Assert.AreEqual(new Vector3(2f, 2.5f, 2f), VoxelGenerator.InvCellScale);
            generator.voxelBox = new Bounds(Vector3.zero, new Vector3(100f, 40f, 100f));
            VoxelBounds voxels = generator.VoxelizeInput(new MeshFilter[0], null);
            Assert.AreEqual(new[] { 200, 100, 200 }, new[] { voxels.width, voxels.height, voxels.depth });
            // 2 / 0.4 in double precision from the float 0.4 is 4.99999992: truncated to 4.
            Assert.AreEqual(4u, generator.voxelAgentHeight);
            Assert.AreEqual(1, generator.voxelStepHeight);
            Assert.AreEqual(new Vector3(-50f, -20f, -50f), generator.gridOrigin);
            Assert.AreEqual(new Vector3(-45f, -18.8f, -46.5f), generator.VoxelToWorld(10, 3, 7));
            Assert.AreEqual(new Vector3(-45f, -18.8f, -46.5f), generator.VoxelRowToWorld(10, 3, 7 * 200));
            Assert.AreEqual(new Vector3(-44.75f, -18.8f, -46.25f), generator.CellCentreToWorld(10, 3, 7 * 200));

            CompactVoxelSpan span = new CompactVoxelSpan(3, 4);
            Assert.AreEqual(0, span.reg);
            span.con = 0xFFFFFFFF;
            span.SetConnection(2, 5);
            Assert.AreEqual(0xFFFC5FFFu, span.con);
            Assert.AreEqual(5, span.GetConnection(2));
            Assert.AreEqual(63, span.GetConnection(0));
            span.SetConnection(1, 64 + 7);
            Assert.AreEqual(7, span.GetConnection(1));

            Assert.AreEqual(63, VoxelGenerator.NoConnection);
            Assert.AreEqual(62, VoxelGenerator.MaxLayerIndex);
            Assert.AreEqual(0, VoxelGenerator.UnwalkableArea);
            Assert.AreEqual(0x8000, VoxelGenerator.RegionBorderFlag);
            Assert.AreEqual(0x10000, VoxelGenerator.BorderVertexFlag);
            Assert.AreEqual(0x20000, VoxelGenerator.AreaBorderFlag);
            Assert.AreEqual(1, VoxelGenerator.SplitWallEdges);
            Assert.AreEqual(2, VoxelGenerator.SplitAreaEdges);
            Assert.AreEqual(0xFFFF, VoxelGenerator.ContourRegionMask);
            Assert.AreEqual(65536, VoxelBounds.MaxHeight);
            Assert.AreEqual(65536, VoxelBounds.MaxHeightInt);
            Assert.AreEqual(10, ParallelLoopRunner.chunkSize);
        }

        [Test]
        public void ConversionsAndTheDebugEdge()
        {
            VoxelGenerator generator = CompactField(4, 4, (x, z) => new uint[] { 0, (uint)(x + z), 1 }, 2, 1);
            generator.gridOrigin = new Vector3(1f, 2f, 3f);
            int span = SpanAt(generator.area, 2, 3);
            Assert.AreEqual(new Vector3(1f + 1f, 2f + 5 * 0.4f, 3f + 1.5f),
                            generator.CompactSpanToWorld(2, 3 * 4, span));
            EngineHost.ClearDebugLines();
            generator.DrawTriangleEdge(0, 1, new[] { 0x40000000 | 1, 2 }, new[] { 0, 0, 0, 0, 1, 2, 3, 0, 4, 5, 6, 0 },
                                       Color.red);
            Assert.AreEqual(1, EngineHost.DebugLineCount());
            Vector3 from, to;
            Color colour;
            float duration;
            bool depthTest;
            EngineHost.DebugLine(0, out from, out to, out colour, out duration, out depthTest);
            Assert.AreEqual(generator.VoxelToWorld(1, 2, 3), from);
            Assert.AreEqual(generator.VoxelToWorld(4, 5, 6), to);
            Assert.AreEqual(Color.red, colour);
        }

        [Test]
        public void FloorsRampsAndLowSpans()
        {
            // A flat quad 1.0 above the box floor lies at voxel y 2.5: bottom 3, top 3.
            VoxelGenerator generator = Generator(10f);
            List<Vector3> v = new List<Vector3>();
            List<int> t = new List<int>();
            AddQuad(v, t, 1f, 1f, 9f, 9f, 1f, 0f);
            VoxelBounds area = Rasterise(generator, v, t);
            VoxelSpan s = area.cells[10 * area.width + 10].firstSpan;
            Assert.AreEqual(new uint[] { 3, 3 }, new[] { s.bottom, s.top });
            Assert.IsNull(s.next);
            Assert.AreEqual(1, s.area);
            Assert.IsNull(area.cells[0].firstSpan);

            // 24 degrees is walkable (29.1 in voxel space), 25 is not (30.2).
            foreach (float slope in new[] { 24f, 25f })
            {
                v.Clear();
                t.Clear();
                AddQuad(v, t, 1f, 1f, 5f, 9f, 1f, slope);
                area = Rasterise(Generator(10f), v, t);
                int walkable = area.GetWalkableSpanCount();
                if (slope == 24f)
                {
                    string row = "";
                    for (int x = 0; x < area.width; x++)
                    {
                        VoxelSpan r = area.cells[10 * area.width + x].firstSpan;
                        row += r == null ? "-" : r.bottom + "/" + r.top + "/" + r.area + (r.next != null ? "+" : "");
                        row += " ";
                    }
                    Assert.Greater(walkable, 0, row);
                }
                else
                    Assert.AreEqual(0, walkable);
                Assert.Greater(area.GetSpanCount(), 0);
            }

            // A triangle below the box floor: nothing, or spans with top 0 when low spans are kept.
            v.Clear();
            t.Clear();
            AddQuad(v, t, 1f, 1f, 9f, 9f, -3f, 0f);
            generator = Generator(10f);
            RecastGraph.ExtraMesh below = new RecastGraph.ExtraMesh(v.ToArray(), t.ToArray(), generator.voxelBox);
            Assert.AreEqual(0, generator.VoxelizeInput(new MeshFilter[0], new[] { below }).GetSpanCount());
            generator = Generator(10f);
            generator.keepLowSpans = true;
            below = new RecastGraph.ExtraMesh(v.ToArray(), t.ToArray(), generator.voxelBox);
            area = generator.VoxelizeInput(new MeshFilter[0], new[] { below });
            Assert.Greater(area.GetSpanCount(), 0);
            foreach (VoxelCell cell in area.cells)
                for (VoxelSpan low = cell.firstSpan; low != null; low = low.next)
                    Assert.AreEqual(0u, low.top);
        }

        [Test]
        public void SpansMergeAtInsertion()
        {
            VoxelCell cell = new VoxelCell();
            cell.AddSpan(0, 10, 1, 1);
            cell.AddSpan(2, 11, 0, 1);
            Assert.AreEqual(new uint[] { 0, 11, 1 },
                            new[] { cell.firstSpan.bottom, cell.firstSpan.top, (uint)cell.firstSpan.area });
            Assert.IsNull(cell.firstSpan.next);
            cell = new VoxelCell();
            cell.AddSpan(0, 10, 1, 1);
            cell.AddSpan(2, 20, 0, 1);
            Assert.AreEqual(new uint[] { 0, 20, 0 },
                            new[] { cell.firstSpan.bottom, cell.firstSpan.top, (uint)cell.firstSpan.area });
            // Sorted, apart, and merged when touching.
            cell = new VoxelCell();
            cell.AddSpan(20, 25, 1, 1);
            cell.AddSpan(0, 5, 1, 1);
            cell.AddSpan(10, 12, 0, 1);
            cell.AddSpan(12, 19, 1, 1);
            List<uint> ends = new List<uint>();
            for (VoxelSpan s = cell.firstSpan; s != null; s = s.next)
                ends.AddRange(new[] { s.bottom, s.top });
            Assert.AreEqual(new uint[] { 0, 5, 10, 19, 20, 25 }, ends.ToArray());
            // A piece thinner than a cell (bottom above top) between two spans it touches.
            cell = new VoxelCell();
            cell.AddSpan(0, 2, 0, 1);
            cell.AddSpan(3, 5, 0, 1);
            cell.AddSpan(3, 2, 1, 1);
            Assert.AreEqual(new uint[] { 0, 5 }, new[] { cell.firstSpan.bottom, cell.firstSpan.top });
            Assert.IsNull(cell.firstSpan.next, "no overlapping spans are left");
        }

        [Test]
        public void BorderColumnsLedgesAndHeadRoom()
        {
            // A floor over the whole box: the border columns become unwalkable, the rest not.
            VoxelGenerator generator = Generator(5f);
            List<Vector3> v = new List<Vector3>();
            List<int> t = new List<int>();
            AddQuad(v, t, -1f, -1f, 6f, 6f, 1f, 0f);
            VoxelBounds area = Rasterise(generator, v, t);
            for (int z = 0; z < area.depth; z++)
                for (int x = 0; x < area.width; x++)
                {
                    bool border = x == 0 || z == 0 || x == area.width - 1 || z == area.depth - 1;
                    Assert.AreEqual(!border, Walkable(area, x, z), "column " + x + ", " + z);
                }

            // A platform 2 cells above a floor is a ledge on its rim; the floor beside it is not.
            generator = Generator(10f);
            v.Clear();
            t.Clear();
            AddQuad(v, t, -1f, -1f, 11f, 11f, 1f, 0f);
            AddBox(v, t, new Vector3(4f, 0.5f, 4f), new Vector3(6f, 1.8f, 6f));
            area = Rasterise(generator, v, t);
            Assert.IsFalse(Walkable(area, 8, 10), "the platform's rim is a ledge");
            Assert.IsTrue(Walkable(area, 10, 10), "inside the platform");
            Assert.IsTrue(Walkable(area, 4, 10), "the floor beside it");

            // Head room 4 against agent heights 5 and 4.
            foreach (uint agent in new uint[] { 5, 4 })
            {
                VoxelGenerator g = CompactField(3, 3, (x, z) => new uint[] { 0, 3, 1, 7, 9, 1 }, 1, 1);
                g.FilterLowHeightSpans(agent);
                VoxelSpan floor = g.area.cells[4].firstSpan;
                Assert.AreEqual(agent == 4 ? 1 : 0, floor.area, "agent " + agent);
            }
        }

        [Test]
        public void FloorsOnCellBoundariesWalkLikeFloorsAHairAbove()
        {
            // A floor at voxel y 2.0 (bottom 3 above top 2) and one at 2.0001 (top 3), each under
            // a ceiling whose bottom is at 10 or at 5: head room of 8 and 7 (walkable at an agent
            // height of 4) or of 3 and 2 (not).
            foreach (float ceiling in new[] { 3.6f, 1.6f })
            {
                bool[] walkable = new bool[2];
                float[] floors = { 0.8f, 0.80004f };
                for (int k = 0; k < 2; k++)
                {
                    VoxelGenerator generator = Generator(5f);
                    List<Vector3> v = new List<Vector3>();
                    List<int> t = new List<int>();
                    AddQuad(v, t, -1f, -1f, 6f, 6f, floors[k], 0f);
                    AddBox(v, t, new Vector3(-1f, ceiling, -1f), new Vector3(6f, ceiling + 0.8f, 6f));
                    VoxelBounds area = Rasterise(generator, v, t);
                    walkable[k] = area.cells[5 * area.width + 5].firstSpan.area != 0;
                }
                Assert.AreEqual(walkable[1], walkable[0], "ceiling " + ceiling);
                Assert.AreEqual(ceiling > 3f, walkable[0], "ceiling " + ceiling);
            }
            // A piece thinner than a cell directly under a span: no head room, never walkable.
            VoxelGenerator thin = CompactField(3, 3, (x, z) => new uint[] { 3, 2, 1, 3, 9, 0 }, 1, 1);
            thin.FilterLowHeightSpans(5);
            Assert.AreEqual(0, thin.area.GetWalkableSpanCount());
        }

        [Test]
        public void MeshFiltersAreCollectedFromTheScene()
        {
            List<GameObject> made = new List<GameObject>();
            try
            {
                GameObject inside = GameObject.CreatePrimitive(PrimitiveShape.Plane);
                inside.transform.position = new Vector3(5f, 1f, 5f);
                inside.transform.localScale = new Vector3(0.5f, 1f, 0.5f);
                GameObject outside = GameObject.CreatePrimitive(PrimitiveShape.Plane);
                outside.transform.position = new Vector3(50f, 1f, 50f);
                GameObject noRenderer = new GameObject("no renderer");
                noRenderer.AddComponent<MeshFilter>().sharedMesh = inside.GetComponent<MeshFilter>().sharedMesh;
                GameObject noMesh = new GameObject("no mesh");
                noMesh.AddComponent<MeshFilter>();
                noMesh.AddComponent<MeshRenderer>();
                made.AddRange(new[] { inside, outside, noRenderer, noMesh });
                MeshFilter[] filters = { inside.GetComponent<MeshFilter>(), outside.GetComponent<MeshFilter>(),
                                         noRenderer.GetComponent<MeshFilter>(), noMesh.GetComponent<MeshFilter>() };
                List<Vector3> ev = new List<Vector3>();
                List<int> et = new List<int>();
                AddQuad(ev, et, 1f, 1f, 2f, 2f, 0.5f, 0f);
                RecastGraph.ExtraMesh extra = Mesh(ev, et);
                RecastGraph.ExtraMesh away =
                    Mesh(new List<Vector3> { new Vector3(90, 0, 90), new Vector3(91, 0, 90), new Vector3(90, 0, 91) },
                         new List<int> { 0, 1, 2 });
                VoxelGenerator generator = Generator(10f);
                Vector3[] vertices;
                int[] triangles;
                Bounds box = generator.voxelBox;
                Bounds back = generator.CollectMeshes(filters, new[] { extra, away }, box, out vertices, out triangles);
                Assert.AreEqual(box, back);
                Mesh plane = inside.GetComponent<MeshFilter>().sharedMesh;
                int planeVertices = plane.vertices.Length;
                Assert.AreEqual(planeVertices + 4, vertices.Length);
                Assert.AreEqual(plane.triangles.Length + 6, triangles.Length);
                Matrix4x4 m = inside.transform.localToWorldMatrix;
                Assert.AreEqual(m.MultiplyPoint3x4(plane.vertices[3]), vertices[3]);
                Assert.AreEqual(ev[0], vertices[planeVertices]);
                // The extra mesh's own indices were moved past the plane's vertices.
                Assert.AreEqual(planeVertices, extra.triangles[0]);
                Assert.AreEqual(new[] { 0, 1, 2 }, away.triangles);
                Assert.AreEqual(planeVertices + 3, triangles[triangles.Length - 1]);
            }
            finally
            {
                foreach (GameObject o in made)
                    KorvaEngine.Object.DestroyImmediate(o);
            }
        }

        [Test]
        public void CompactFieldKeepsWalkableTopsAndLinksTheLowerMatch()
        {
            // Column (1, 1): an unwalkable and a walkable solid span; column (2, 1): two floors
            // within a step of it, both with head room; column (0, 1): one far above.
            VoxelGenerator generator = CompactField(3, 3, (x, z) => {
                if (z != 1)
                    return null;
                if (x == 1)
                    return new uint[] { 0, 4, 0, 10, 12, 1 };
                if (x == 2)
                    return new uint[] { 0, 11, 1, 13, 13, 1 };
                return new uint[] { 0, 30, 1 };
            }, 1, 2);
            VoxelBounds area = generator.area;
            Assert.AreEqual(1u, area.compactCells[4].count);
            int centre = SpanAt(area, 1, 1);
            Assert.AreEqual(12, area.compactSpans[centre].y);
            Assert.AreEqual(2u, area.compactCells[5].count);
            Assert.AreEqual(0, area.compactSpans[centre].GetConnection(2), "the lower of two qualifying spans");
            uint lower = area.compactCells[5].index;
            Assert.AreEqual(0, area.compactSpans[lower].GetConnection(0), "the lower links back");
            Assert.AreEqual(0, area.compactSpans[lower + 1].GetConnection(0));
            Assert.AreEqual(63, area.compactSpans[centre].GetConnection(0), "too high to step to");
            Assert.AreEqual(63, area.compactSpans[centre].GetConnection(1));
            Assert.AreEqual(65536 - 13 > 255 ? 255u : 0u, area.compactSpans[area.compactCells[5].index + 1].h);

            // Floors far up are clamped to 65535, head room to 255.
            generator = CompactField(1, 1, (x, z) => new uint[] { 0, 70000, 1 }, 1, 1);
            Assert.AreEqual(65535, generator.area.compactSpans[0].y);
            Assert.AreEqual(0u, generator.area.compactSpans[0].h);
            generator = CompactField(1, 1, (x, z) => new uint[] { 0, 10, 1, 300, 301, 0 }, 1, 1);
            Assert.AreEqual(255u, generator.area.compactSpans[0].h);
        }

        [Test]
        public void AnIsolatedColumnHasNoLinksAndErodes()
        {
            VoxelGenerator generator =
                CompactField(3, 3, (x, z) => x == 1 && z == 1 ? new uint[] { 0, 5, 1 } : null, 1, 1);
            CompactVoxelSpan span = generator.area.compactSpans[0];
            for (int d = 0; d < 4; d++)
                Assert.AreEqual(63, span.GetConnection(d));
            ushort[] dist = { 0xFFFF };
            Assert.AreEqual(0, generator.ComputeDistanceField(dist));
            Assert.AreEqual(0, dist[0]);
            generator.ErodeWalkableArea(1);
            Assert.AreEqual(0, generator.area.areaTypes[0]);
        }

        // A flat 200 x 200 field with holes and steps: identical links on 1, 2 and 8 workers.
        [Test]
        public void LinksAreTheSameOnOneTwoAndEightWorkers()
        {
            uint[][] links = new uint[3][];
            int[] workers = { 1, 2, 8 };
            for (int k = 0; k < 3; k++)
            {
                ParallelLoopRunner.workerCountOverride = workers[k];
                VoxelGenerator generator = CompactField(200, 200, (x, z) => {
                    if ((x * 7 + z * 13) % 29 == 0)
                        return null;
                    uint floor = (uint)((x / 10 + z / 15) % 4);
                    return (x + z) % 5 == 0 ? new uint[] { 0, floor, 1, floor + 6, floor + 8, 1 }
                                            : new uint[] { 0, floor, 1 };
                }, 4, 1);
                CompactVoxelSpan[] spans = generator.area.compactSpans;
                links[k] = new uint[spans.Length];
                for (int i = 0; i < spans.Length; i++)
                    links[k][i] = spans[i].con;
            }
            Assert.AreEqual(links[0], links[1]);
            Assert.AreEqual(links[0], links[2]);
            int linked = 0;
            foreach (uint con in links[0])
                if (con != 0xFFFFFFFF)
                    linked++;
            Assert.Greater(linked, 30000);
        }

        // A column of 70 open spans, each one step up: links to spans beyond the 62nd fail, with
        // one error logged on the calling thread.
        [Test]
        public void LayersAbove62AreReportedOnceOnTheCaller()
        {
            ParallelLoopRunner.workerCountOverride = 8;
            using (LogCapture log = new LogCapture())
            {
                VoxelGenerator generator = CompactField(4, 30, (x, z) => {
                    if (x == 0)
                        return null;
                    List<uint> s = new List<uint>();
                    for (uint i = 0; i < 70; i++)
                        s.AddRange(new[] { 4 * i, 4 * i + 1, 1u });
                    return s.ToArray();
                }, 2, 1);
                Assert.AreEqual(new[] { GameLiterals.VoxelLayerTooLarge }, log.messages.ToArray());
                VoxelBounds area = generator.area;
                int column = SpanAt(area, 1, 5);
                Assert.AreEqual(62, area.compactSpans[column + 62].GetConnection(2));
                Assert.AreEqual(63, area.compactSpans[column + 63].GetConnection(2));
            }
        }

        // A floor of 12 x 12 cells with a slot cut in from one side at x 5, z 0 to 4.
        static VoxelGenerator SlotFloor()
        {
            return CompactField(12, 12, (x, z) => x == 5 && z < 5 ? null : new uint[] { 0, 2, 1 }, 2, 1);
        }

        [Test]
        public void ErosionRadiiTwoAndThree()
        {
            VoxelGenerator probe = SlotFloor();
            ushort[] dist = new ushort[probe.area.compactSpans.Length];
            for (int i = 0; i < dist.Length; i++)
                dist[i] = 0xFFFF;
            probe.ComputeDistanceField(dist);
            Assert.AreEqual(0, dist[SpanAt(probe.area, 5, 5)]);
            Assert.AreEqual(2, dist[SpanAt(probe.area, 5, 6)]);
            Assert.AreEqual(3, dist[SpanAt(probe.area, 6, 6)], "diagonal to the slot's end only");
            Assert.AreEqual(0, dist[SpanAt(probe.area, 0, 7)]);

            foreach (int radius in new[] { 2, 3 })
            {
                VoxelGenerator generator = SlotFloor();
                generator.ErodeWalkableArea(radius);
                for (int i = 0; i < dist.Length; i++)
                    Assert.AreEqual(dist[i] < radius ? 0 : 1, generator.area.areaTypes[i],
                                    "radius " + radius + ", span " + i);
                // The agent radii that give these: ceil(2 * 0.5 / 0.5) and ceil(2 * 0.6 / 0.5).
                Assert.AreEqual(radius, Mathf.CeilToInt(2f * (radius == 2 ? 0.5f : 0.6f) / 0.5f));
            }
        }

        [Test]
        public void TheDistanceFieldAndItsBlur()
        {
            // A 30 x 30 floor: the unblurred maximum is kept, and values reach above 20.
            VoxelGenerator generator = CompactField(30, 30, (x, z) => new uint[] { 0, 2, 1 }, 2, 1);
            generator.BuildDistanceField();
            VoxelBounds area = generator.area;
            Assert.AreEqual(28, area.maxDistance);
            int centre = SpanAt(area, 15, 15), corner = SpanAt(area, 0, 0);
            Assert.AreEqual(0, area.dist[corner]);
            Assert.Greater(area.dist[centre], 20);

            // The blur on chosen values: below 20 kept, 20 or more the mean of the nine.
            generator = CompactField(5, 5, (x, z) => new uint[] { 0, 2, 1 }, 2, 1);
            int n = generator.area.compactSpans.Length;
            ushort[] source = new ushort[n];
            for (int i = 0; i < n; i++)
                source[i] = 11;
            int mid = SpanAt(generator.area, 2, 2), side = SpanAt(generator.area, 1, 2);
            source[mid] = 20;
            source[side] = 19;
            ushort[] target = generator.BlurDistanceField(source, new ushort[n]);
            Assert.AreEqual(19, target[side]);
            Assert.AreEqual((20 + 7 * 11 + 19 + 5) / 9, target[mid]);
            Assert.AreEqual(11, target[SpanAt(generator.area, 0, 0)]);
            // A span at 20 on the border counts a missing neighbour as twice itself and a missing
            // diagonal as itself.
            source[SpanAt(generator.area, 0, 2)] = 20;
            target = generator.BlurDistanceField(source, new ushort[n]);
            int sum = 20 + 2 * 20 + (11 + 11) + (19 + 11) + (11 + 20);
            Assert.AreEqual((int)((sum + 5) / 9f), target[SpanAt(generator.area, 0, 2)]);
        }
    }
}
