// The voxel generator's back end on fields built from chosen spans: border strips and region ids,
// area values kept apart, the watershed with no interior distance, single-row outlines, removal
// of repeated points, long wall edges split, merge points of holes, a hole without an outline, the
// trace's step cap, and the ear clipping of contours with its failure and its vertex cap.
using System;
using System.Collections.Generic;
using KorvaEngine;
using NUnit.Framework;
using Pathfinding;
using PathSearchTests;

namespace RecastGraphTests
{
    [TestFixture]
    public class VoxelBackEndTests
    {
        // A generator whose area holds one open span per chosen column (at the given height and
        // area value), linked, eroded by nothing, with its distance field.
        static VoxelGenerator Field(int width, int depth, Func<int, int, int> areaOf)
        {
            VoxelGenerator g = new VoxelGenerator(0.4f, 0.5f, 0.5f, 2f, 30f);
            g.area =
                new VoxelBounds(new Bounds(new Vector3(width / 2f, 25f, depth / 2f), new Vector3(width, 50f, depth)));
            g.voxelAgentHeight = 2;
            g.voxelStepHeight = 1;
            for (int z = 0; z < depth; z++)
                for (int x = 0; x < width; x++)
                {
                    int a = areaOf(x, z);
                    if (a >= 0)
                        g.area.cells[z * width + x].AddSpan(0, 2, a == 0 ? 1 : a, 1);
                }
            g.BuildCompactField();
            g.BuildNeighbourLinks();
            for (int z = 0; z < depth; z++)
                for (int x = 0; x < width; x++)
                    if (areaOf(x, z) == 0)
                        g.area.areaTypes[g.area.compactCells[z * width + x].index] = 0;
            g.BuildDistanceField();
            return g;
        }

        static int Region(VoxelGenerator g, int x, int z)
        {
            CompactVoxelCell cell = g.area.compactCells[z * g.area.width + x];
            return g.area.compactSpans[cell.index].reg;
        }

        [Test]
        public void BorderStripsAndRegionIds()
        {
            // Width 3: the high-x strip covers every column, the z strips win in their rows.
            VoxelGenerator narrow = Field(3, 12, (x, z) => 1);
            narrow.BuildRegions();
            for (int z = 0; z < 12; z++)
                for (int x = 0; x < 3; x++)
                {
                    int want = z < 3 ? 0x8003 : z >= 9 ? 0x8004 : 0x8002;
                    Assert.AreEqual(want, Region(narrow, x, z), x + ", " + z);
                }
            Assert.AreEqual(5, narrow.area.maxRegions, "no flood succeeded");

            // Two floors side by side with different area values: regions from 5, never shared.
            VoxelGenerator two = Field(30, 20, (x, z) => x < 15 ? 1 : 2);
            two.BuildRegions();
            Assert.AreEqual(7, two.area.maxRegions);
            HashSet<int> left = new HashSet<int>(), right = new HashSet<int>();
            for (int z = 3; z < 17; z++)
                for (int x = 3; x < 27; x++)
                    (x < 15 ? left : right).Add(Region(two, x, z));
            Assert.AreEqual(1, left.Count);
            Assert.AreEqual(1, right.Count);
            Assert.AreNotEqual(new List<int>(left)[0], new List<int>(right)[0]);
            CollectionAssert.AreEquivalent(new[] { 5, 6 }, new[] { new List<int>(left)[0], new List<int>(right)[0] });
        }

        [Test]
        public void WithoutInteriorDistanceOnlyTheStripsHoldRegions()
        {
            // A checkerboard of unwalkable spans: every walkable span is at a border (distance 0).
            VoxelGenerator g = Field(12, 12, (x, z) => (x + z) % 2 == 0 ? 1 : 0);
            Assert.AreEqual(0, g.area.maxDistance);
            g.BuildRegions();
            Assert.AreEqual(5, g.area.maxRegions);
            Assert.AreEqual(0, Region(g, 6, 6));
            Assert.AreEqual(0x8001, Region(g, 0, 4));
        }

        [Test]
        public void ASingleRowRegionAndItsOutline()
        {
            // Row z = 5 from x = 3 to 20, alone in a 24 x 11 grid, as one region.
            VoxelGenerator g = Field(24, 11, (x, z) => z == 5 && x >= 3 && x <= 20 ? 1 : -1);
            for (int i = 0; i < g.area.compactSpans.Length; i++)
                g.area.compactSpans[i].reg = 5;
            VoxelWorkData work = new VoxelWorkData();
            g.maxEdgeLength = 0f;
            g.BuildContours(2f, work, VoxelGenerator.SplitWallEdges);
            Assert.AreEqual(1, work.contours.Length);
            VoxelContour c = work.contours[0];
            Assert.AreEqual(2, c.vertexCount);
            // Lower left (3, row 5) and upper right (21, row 6) raw points.
            Assert.AreEqual(new[] { 3, 5 * 24, 21, 6 * 24 }, new[] { c.verts[0], c.verts[2], c.verts[4], c.verts[6] });
            Assert.AreEqual(2 * (18 + 1), c.rawVertices.Length / 4);
        }

        [Test]
        public void LongWallEdgesAreSplitAt40Cells()
        {
            // A 100 x 10 floor inside a 110 x 20 grid: its walls are 100 cells long, split until no
            // wall edge exceeds 40.
            VoxelGenerator g = Field(110, 20, (x, z) => x >= 5 && x < 105 && z >= 5 && z < 15 ? 1 : -1);
            g.BuildRegions();
            VoxelWorkData work = new VoxelWorkData();
            g.BuildContours(2f, work, VoxelGenerator.SplitWallEdges);
            Assert.AreEqual(20f / 0.5f, g.maxEdgeLength / g.cellSize);
            int longest = 0, walls = 0;
            foreach (VoxelContour c in work.contours)
                for (int i = 0; i < c.vertexCount; i++)
                {
                    if ((c.verts[4 * i + 3] & VoxelGenerator.ContourRegionMask) != 0)
                        continue; // an edge to another region
                    walls++;
                    int j = (i + 1) % c.vertexCount;
                    int dx = c.verts[4 * j] - c.verts[4 * i], dz = c.verts[4 * j + 2] / 110 - c.verts[4 * i + 2] / 110;
                    longest = Math.Max(longest, dx * dx + dz * dz);
                }
            Assert.Greater(walls, 4);
            Assert.LessOrEqual(longest, 40 * 40);
            VoxelWorkData unsplit = new VoxelWorkData();
            g.BuildContours(2f, unsplit, 0);
            int longestUnsplit = 0;
            foreach (VoxelContour c in unsplit.contours)
                for (int i = 0; i < c.vertexCount; i++)
                {
                    int j = (i + 1) % c.vertexCount;
                    int dx = c.verts[4 * j] - c.verts[4 * i];
                    longestUnsplit = Math.Max(longestUnsplit, Math.Abs(dx));
                }
            Assert.Greater(longestUnsplit, 40);
        }

        [Test]
        public void RepeatedPointsAreRemovedOnePairAPosition()
        {
            VoxelGenerator g = Field(4, 4, (x, z) => 1);
            List<int> points =
                new List<int> { 0, 0, 0, 7, 0, 0, 0, 8, 5, 0, 0, 9, 5, 0, 0, 10, 5, 0, 0, 11, 2, 0, 8, 12 };
            g.RemoveDegenerateSegments(points);
            // (0,0) x2 -> one; then at (5,0) three times: the first removed, the moved one not
            // compared with its new successor in the same pass.
            List<int> xs = new List<int>();
            for (int i = 0; i < points.Count; i += 4)
                xs.Add(points[i + 3]);
            Assert.AreEqual(new[] { 8, 10, 11, 12 }, xs.ToArray());
        }

        [Test]
        public void MergePointsOfHoles()
        {
            VoxelGenerator g = Field(4, 4, (x, z) => 1);
            int w = 4;
            // An outer square (x, row base) and a hole inside it, both as contour vertex lists.
            int[] outer = { 0, 0, 0, 0, 0, 0, 10 * w, 0, 10, 0, 10 * w, 0, 10, 0, 0, 0 };
            int[] hole = { 4, 0, 4 * w, 0, 6, 0, 4 * w, 0, 6, 0, 6 * w, 0, 4, 0, 6 * w, 0 };
            Assert.Greater(g.ContourArea(outer, 4), 0);
            Assert.Less(g.ContourArea(hole, 4), 0);
            int ia, ib;
            g.FindClosestVertexPair(outer, 4, hole, 4, out ia, out ib);
            Assert.AreNotEqual(-1, ia);
            Assert.AreNotEqual(-1, ib);
            VoxelContour a = new VoxelContour { vertexCount = 4, verts = outer, reg = 5 };
            VoxelContour b = new VoxelContour { vertexCount = 4, verts = hole, reg = 5 };
            Assert.IsTrue(g.MergeContours(ref a, ref b, ia, ib));
            Assert.AreEqual(10, a.vertexCount);
            Assert.AreEqual(0, b.vertexCount);
            Assert.AreEqual(0, b.verts.Length);
            Assert.AreEqual(outer[4 * ia], a.verts[0]);
            Assert.AreEqual(outer[4 * ia], a.verts[16], "the start vertex twice");
            // Nothing in front of each other: a contour entirely behind the first one's edges.
            int[] small = { 0, 0, 0, 0, 0, 0, 10 * w, 0, 10, 0, 10 * w, 0 };
            int[] behind = { -5, 0, 20 * w, 0, -5, 0, 30 * w, 0, -10, 0, 25 * w, 0 };
            g.FindClosestVertexPair(small, 3, behind, 3, out ia, out ib);
            Assert.AreEqual(new[] { -1, -1 }, new[] { ia, ib });
        }

        // The closest pair as every pair of points found it, each side test through IsLeftOfOrOn.
        static int[] ClosestPairOfEveryPair(int[] va, int na, int[] vb, int nb, int w)
        {
            int ia = -1, ib = -1, best = 0x0FFFFFFF;
            for (int i = 0; i < na; i++)
            {
                int next = (i + 1) % na, prev = (i + na - 1) % na;
                for (int j = 0; j < nb; j++)
                {
                    if (!VoxelGenerator.IsLeftOfOrOn(va, prev, va, i, vb, j) ||
                        !VoxelGenerator.IsLeftOfOrOn(va, i, va, next, vb, j))
                        continue;
                    int dx = vb[4 * j] - va[4 * i], dz = vb[4 * j + 2] / w - va[4 * i + 2] / w;
                    if (dx * dx + dz * dz < best)
                    {
                        ia = i;
                        ib = j;
                        best = dx * dx + dz * dz;
                    }
                }
            }
            return new[] { ia, ib };
        }

        // Over seeded point lists (a few points to a hundred, on a field wide enough that the
        // side tests' products leave 32 bits, equal distances and points on the edges' lines
        // among them), the pair found is the pair every pair of points gives, ties included.
        [Test]
        public void TheClosestMergePairIsThePairOfEveryPair()
        {
            VoxelGenerator g = Field(3000, 2, (x, z) => 1);
            int w = g.area.width;
            System.Random random = new System.Random(5);
            int found = 0;
            for (int round = 0; round < 400; round++)
            {
                int na = 1 + random.Next(round % 4 == 0 ? 100 : 8), nb = 1 + random.Next(round % 3 == 0 ? 100 : 8);
                int spread = round % 2 == 0 ? 12 : w;
                int[] va = new int[4 * na], vb = new int[4 * nb];
                foreach (int[] v in new[] { va, vb })
                    for (int k = 0; k < v.Length; k += 4)
                    {
                        v[k] = random.Next(spread);
                        v[k + 2] = random.Next(spread) * w;
                    }
                int ia, ib;
                g.FindClosestVertexPair(va, na, vb, nb, out ia, out ib);
                CollectionAssert.AreEqual(ClosestPairOfEveryPair(va, na, vb, nb, w), new[] { ia, ib },
                                          "round " + round);
                if (ia >= 0)
                    found++;
            }
            Assert.Greater(found, 100, "rounds with a pair");
        }

        [Test]
        public void AHoleWithoutAnOutlineOfItsRegionIsReportedAndKept()
        {
            VoxelGenerator g = Field(4, 4, (x, z) => 1);
            int w = 4;
            int[] outer = { 0, 0, 0, 0, 0, 0, 10 * w, 0, 10, 0, 10 * w, 0, 10, 0, 0, 0 };
            int[] hole = { 4, 0, 4 * w, 0, 6, 0, 4 * w, 0, 6, 0, 6 * w, 0, 4, 0, 6 * w, 0 };
            // The only outline belongs to another region: the hole at index 1 has nothing to join.
            List<VoxelContour> contours = new List<VoxelContour> {
                new VoxelContour { vertexCount = 4, verts = outer, reg = 6 },
                new VoxelContour { vertexCount = 4, verts = hole, reg = 5 },
            };
            using (LogCapture log = new LogCapture())
            {
                g.MergeHoles(contours);
                Assert.AreEqual(
                    new[] { GameLiterals.VoxelHoleWithoutOutline + "1" + GameLiterals.VoxelContourMessageEnd },
                    log.messages.ToArray());
                Assert.AreEqual(LogType.Error, log.types[0]);
            }
            Assert.AreEqual(4, contours[1].vertexCount);
            Assert.AreSame(hole, contours[1].verts);
            Assert.AreSame(outer, contours[0].verts);

            // With an outline of its own region the hole is merged into it, with the warning.
            contours[0] = new VoxelContour { vertexCount = 4, verts = outer, reg = 5 };
            using (LogCapture log = new LogCapture())
            {
                g.MergeHoles(contours);
                Assert.AreEqual(new[] { GameLiterals.VoxelMergingHole }, log.messages.ToArray());
            }
            Assert.AreEqual(10, contours[0].vertexCount);
            Assert.AreEqual(0, contours[1].vertexCount);
        }

        // Four linked spans round the start whose edges are all inside: after the one border
        // edge the walk circles them without coming back to its start direction, and only the
        // step cap ends it.
        [Test]
        public void TheTraceEndsAtItsStepCap()
        {
            VoxelGenerator g = Field(3, 3, (x, z) => 1);
            int[] flags = new int[g.area.compactSpans.Length];
            int start = (int)g.area.compactCells[4].index;
            flags[start] = 1;
            List<int> points = new List<int>();
            using (LogCapture log = new LogCapture())
            {
                g.TraceContour(1, 3, start, flags, points);
                Assert.AreEqual(0, log.messages.Count);
            }
            Assert.AreEqual(4, points.Count, "the one border point");
            Assert.AreEqual(1, points[0]);
            Assert.AreEqual(6, points[2], "the corner on the start's far row");
            Assert.AreEqual(0, flags[start]);
        }

        static VoxelWorkData Contours(params int[][] xz)
        {
            VoxelWorkData work = new VoxelWorkData();
            work.contours = new VoxelContour[xz.Length];
            for (int k = 0; k < xz.Length; k++)
            {
                int n = xz[k].Length / 2;
                int[] verts = new int[4 * n];
                for (int i = 0; i < n; i++)
                {
                    verts[4 * i] = xz[k][2 * i];
                    verts[4 * i + 1] = 7;
                    verts[4 * i + 2] = xz[k][2 * i + 1] * 10; // row bases of a width-10 grid
                }
                work.contours[k] = new VoxelContour { vertexCount = n, verts = verts };
            }
            return work;
        }

        [Test]
        public void ContoursBecomeTrianglesByEarClipping()
        {
            VoxelGenerator g = Field(10, 10, (x, z) => 1);
            VoxelMesh mesh;
            g.BuildPolyMesh(Contours(new[] { 0, 0, 0, 3, 3, 0 }), out mesh);
            Assert.AreEqual(new[] { 0, 1, 2 }, mesh.tris);
            Assert.AreEqual(new Int3(0, 7, 3), mesh.verts[1]);

            VoxelWorkData square =
                Contours(new[] { 0, 0, 0, 4, 4, 4, 4, 0 }, new[] { 4, 4, 5 }, new[] { 4, 0, 4, 4, 8, 4, 8, 0 });
            g.BuildPolyMesh(square, out mesh);
            Assert.AreEqual(new[] { 0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7 }, mesh.tris);
            Assert.AreEqual(8, mesh.verts.Length, "a shared corner once per contour, the short one left out");
            Assert.AreEqual(4, square.contours[0].verts[6], "row bases replaced by z in place");

            using (LogCapture log = new LogCapture())
            {
                VoxelWorkData reversed = Contours(new[] { 4, 0, 4, 4, 0, 4, 0, 0 });
                g.BuildPolyMesh(reversed, out mesh);
                Assert.AreEqual(4, mesh.verts.Length, "its vertices kept");
                Assert.AreEqual(0, mesh.tris.Length, "no triangles");
                Assert.AreEqual(new[] { GameLiterals.VoxelWalkError }, log.messages.ToArray());
            }
        }

        [Test]
        public void TooManyContourVerticesGiveNoMesh()
        {
            VoxelGenerator g = Field(10, 10, (x, z) => 1);
            int[] ring = new int[2 * 21845]; // 3 contours of 21,845 make 65,535 vertices
            for (int i = 0; i < 21845; i++)
            {
                ring[2 * i] = i;
                ring[2 * i + 1] = 0;
            }
            using (LogCapture log = new LogCapture())
            {
                VoxelMesh mesh;
                g.BuildPolyMesh(Contours(ring, ring, ring), out mesh);
                Assert.IsNull(mesh.verts);
                Assert.IsNull(mesh.tris);
                Assert.AreEqual(new[] { GameLiterals.VoxelTooManyVertices }, log.messages.ToArray());
            }
            Assert.AreEqual(65534, VoxelGenerator.MaxMeshVertices);
            Assert.AreEqual(40000, VoxelGenerator.MaxTraceSteps);
            Assert.AreEqual(200, VoxelGenerator.MaxSplitOutline);
        }
    }
}
