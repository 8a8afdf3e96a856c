// The voxel generator against the generator as it was before its stages were made faster
// (Former/), stage by stage on generated scenes: yards of boxes of random heights on floors,
// ramps about the slope limit, stacked floors and bridges, pieces thinner than a cell and loose
// random triangles. Every stage's output must be the same: solid spans before and after the
// filters, the compact field with its links, areas after erosion, the distance field, regions,
// contours and the mesh.
using System;
using System.Collections.Generic;
using KorvaEngine;
using NUnit.Framework;
using Pathfinding;
using Random = System.Random;
using static VoxelGeneratorTests.VoxelFixtures;

namespace VoxelGeneratorTests
{
    [TestFixture]
    public class FormerGeneratorTests
    {
        static List<uint> Spans(VoxelBounds area)
        {
            List<uint> spans = new List<uint>();
            for (int c = 0; c < area.cells.Length; c++)
            {
                for (VoxelSpan s = area.cells[c].firstSpan; s != null; s = s.next)
                {
                    spans.Add(s.bottom);
                    spans.Add(s.top);
                    spans.Add((uint)s.area);
                }
                spans.Add(uint.MaxValue);
            }
            return spans;
        }

        static List<long> Field(VoxelBounds area)
        {
            List<long> field = new List<long>();
            foreach (CompactVoxelCell cell in area.compactCells)
            {
                field.Add(cell.index);
                field.Add(cell.count);
            }
            for (int i = 0; i < area.compactSpans.Length; i++)
            {
                CompactVoxelSpan s = area.compactSpans[i];
                field.Add(s.y);
                field.Add(s.h);
                field.Add(s.con);
                field.Add(s.reg);
                field.Add(area.areaTypes[i]);
                if (area.dist != null)
                    field.Add(area.dist[i]);
            }
            field.Add(area.maxDistance);
            field.Add(area.maxRegions);
            return field;
        }

        static List<int> Contours(VoxelWorkData work)
        {
            List<int> all = new List<int>();
            foreach (VoxelContour c in work.contours)
            {
                all.Add(c.vertexCount);
                all.Add(c.reg);
                all.Add(c.area);
                all.Add(-1);
                all.AddRange(c.verts);
                all.Add(-2);
                all.AddRange(c.rawVertices);
            }
            return all;
        }

        static void CompareStages(string name, List<Vector3> v, List<int> t, float size)
        {
            VoxelGenerator ours = Generator(size);
            FormerVoxelGenerator former = new FormerVoxelGenerator(0.4f, 0.5f, 0.5f, 2f, 30f);
            former.voxelBox = ours.voxelBox;
            VoxelBounds a = ours.RasteriseInput(new MeshFilter[0], new[] { Mesh(v, t) });
            VoxelBounds b = former.RasteriseInput(new MeshFilter[0], new[] { Mesh(v, t) });
            Assert.AreEqual(Spans(b), Spans(a), name + ": solid spans");
            ours.FilterLedgeSpans(ours.voxelAgentHeight, ours.voxelStepHeight);
            ours.FilterLowHeightSpans(ours.voxelAgentHeight);
            former.FilterLedgeSpans(former.voxelAgentHeight, former.voxelStepHeight);
            former.FilterLowHeightSpans(former.voxelAgentHeight);
            Assert.AreEqual(Spans(b), Spans(a), name + ": filtered spans");
            ours.BuildCompactField();
            ours.BuildNeighbourLinks();
            former.BuildCompactField();
            former.BuildNeighbourLinks();
            Assert.AreEqual(Field(b), Field(a), name + ": compact field");
            ours.ErodeWalkableArea(2);
            ours.BuildDistanceField();
            former.ErodeWalkableArea(2);
            former.BuildDistanceField();
            Assert.AreEqual(Field(b), Field(a), name + ": distance field");
            ours.BuildRegions();
            former.BuildRegions();
            Assert.AreEqual(Field(b), Field(a), name + ": regions");
            VoxelWorkData workA = new VoxelWorkData(), workB = new VoxelWorkData();
            ours.BuildContours(2f, workA, VoxelGenerator.SplitWallEdges);
            former.BuildContours(2f, workB, FormerVoxelGenerator.SplitWallEdges);
            Assert.AreEqual(Contours(workB), Contours(workA), name + ": contours");
            VoxelMesh meshA, meshB;
            ours.BuildPolyMesh(workA, out meshA);
            former.BuildPolyMesh(workB, out meshB);
            Assert.AreEqual(meshB.verts, meshA.verts, name + ": mesh vertices");
            Assert.AreEqual(meshB.tris, meshA.tris, name + ": mesh triangles");
        }

        static float Next(Random random, float low, float high)
        {
            return low + (float)random.NextDouble() * (high - low);
        }

        // A corner of a level triangle near (cx, cz): on a cell's side or centre, anywhere, or a
        // hair away from the others.
        static Vector3 Corner(Random random, float cx, float cz, float y, int kind)
        {
            switch (kind)
            {
            case 0:
                return new Vector3(0.25f * (float)Math.Round(cx * 4f + random.Next(-12, 13)), y,
                                   0.25f * (float)Math.Round(cz * 4f + random.Next(-12, 13)));
            case 1:
                return new Vector3(cx + Next(random, -3f, 3f), y, cz + Next(random, -3f, 3f));
            default:
                return new Vector3(cx + Next(random, -0.1f, 0.1f), y, cz + Next(random, -0.1f, 0.1f));
            }
        }

        // Level triangles are rasterised without clipping each cell: corners on cells' sides and
        // centres, triangles smaller than a cell, slivers with a repeated or aligned corner, parts
        // outside the box, heights below the box (kept or dropped), on a cell boundary, at -0 and
        // +0 in one triangle, and corners too far out for that way, among sloped triangles.
        [Test]
        public void LevelTrianglesRasteriseAsTheFormerGenerator()
        {
            Random random = new Random(2024);
            const float size = 10f;
            for (int scene = 0; scene < 40; scene++)
            {
                List<Vector3> v = new List<Vector3>();
                List<int> t = new List<int>();
                for (int k = 0; k < 40; k++)
                {
                    float cx = Next(random, -1f, size + 1f), cz = Next(random, -1f, size + 1f);
                    float y;
                    switch (random.Next(4))
                    {
                    case 0:
                        // On a cell boundary, or a hair either side of it.
                        y = 0.4f * random.Next(-3, 15) + (random.Next(3) - 1) * 1e-5f;
                        break;
                    case 1:
                        y = random.Next(2) == 0 ? 0f : -0f;
                        break;
                    default:
                        y = Next(random, -1.5f, 6f);
                        break;
                    }
                    int kind = random.Next(3), first = v.Count;
                    Vector3 a = Corner(random, cx, cz, y, kind), b = Corner(random, cx, cz, y, kind);
                    Vector3 c;
                    switch (random.Next(6))
                    {
                    case 0:
                        c = b;
                        break;
                    case 1:
                        c = a + (b - a) * 2f;
                        break;
                    case 2:
                        c = new Vector3(a.x + Next(random, -2f, 2f), Next(random, 0f, 4f), a.z + Next(random, -2f, 2f));
                        break;
                    case 3:
                        c = new Vector3(random.Next(2) == 0 ? 1e5f : -3e4f, y, cz);
                        break;
                    default:
                        c = Corner(random, cx, cz, y, kind);
                        break;
                    }
                    if (y == 0f && random.Next(2) == 0)
                        c.y = -c.y;
                    v.AddRange(new[] { a, b, c });
                    t.AddRange(new[] { first, first + 1, first + 2 });
                }
                VoxelGenerator ours = Generator(size);
                FormerVoxelGenerator former = new FormerVoxelGenerator(0.4f, 0.5f, 0.5f, 2f, 30f);
                former.voxelBox = ours.voxelBox;
                ours.keepLowSpans = former.keepLowSpans = scene % 2 == 1;
                VoxelBounds a1 = ours.RasteriseInput(new MeshFilter[0], new[] { Mesh(v, t) });
                VoxelBounds b1 = former.RasteriseInput(new MeshFilter[0], new[] { Mesh(v, t) });
                Assert.AreEqual(Spans(b1), Spans(a1), "scene " + scene);
            }
        }

        // A sloped corner near (cx, cz): on a cell's side or centre or anywhere, at a height on a
        // cell boundary (a hair either side of it or not), anywhere, or far above or below the box.
        static Vector3 SlopedCorner(Random random, float cx, float cz)
        {
            float x = cx + Next(random, -2f, 2f), z = cz + Next(random, -2f, 2f);
            if (random.Next(2) == 0)
            {
                x = 0.25f * (float)Math.Round(x * 4f);
                z = 0.25f * (float)Math.Round(z * 4f);
            }
            float y;
            switch (random.Next(5))
            {
            case 0:
                y = 0.4f * random.Next(-2, 40) + (random.Next(3) - 1) * 1e-5f;
                break;
            case 1:
                y = random.Next(2) == 0 ? 6e8f : -6e8f;
                break;
            default:
                y = Next(random, -1f, 16f);
                break;
            }
            return new Vector3(x, y, z);
        }

        // Sloped and upright triangles are cut cell by cell: corners on cells' sides and centres,
        // upright faces along x and along z, shared and repeated corners, heights on cell
        // boundaries, parts outside the box and heights beyond any cell count.
        [Test]
        public void SlopedTrianglesRasteriseAsTheFormerGenerator()
        {
            Random random = new Random(4417);
            const float size = 12f;
            for (int scene = 0; scene < 40; scene++)
            {
                List<Vector3> v = new List<Vector3>();
                List<int> t = new List<int>();
                for (int k = 0; k < 60; k++)
                {
                    float cx = Next(random, -1f, size + 1f), cz = Next(random, -1f, size + 1f);
                    Vector3 a = SlopedCorner(random, cx, cz), b = SlopedCorner(random, cx, cz),
                            c = SlopedCorner(random, cx, cz);
                    switch (random.Next(5))
                    {
                    case 0:
                        b.x = c.x = a.x;
                        break;
                    case 1:
                        b.z = c.z = a.z;
                        break;
                    case 2:
                        c = random.Next(2) == 0 ? b : a + (b - a) * 0.5f;
                        break;
                    }
                    int first = v.Count;
                    v.AddRange(new[] { a, b, c });
                    t.AddRange(new[] { first, first + 1, first + 2 });
                }
                VoxelGenerator ours = Generator(size);
                FormerVoxelGenerator former = new FormerVoxelGenerator(0.4f, 0.5f, 0.5f, 2f, 30f);
                former.voxelBox = ours.voxelBox;
                ours.keepLowSpans = former.keepLowSpans = scene % 2 == 1;
                VoxelBounds a1 = ours.RasteriseInput(new MeshFilter[0], new[] { Mesh(v, t) });
                VoxelBounds b1 = former.RasteriseInput(new MeshFilter[0], new[] { Mesh(v, t) });
                Assert.AreEqual(Spans(b1), Spans(a1), "scene " + scene);
            }
        }

        // The diagonal test against the former one on polygons of few distinct points (shared,
        // repeated and collinear corners, edges along the diagonal and touching it), with ear
        // flags set on some indices, for every pair of corners.
        [Test]
        public void DiagonalTestAgreesWithTheFormerOne()
        {
            Random random = new Random(31);
            int differences = 0;
            for (int polygon = 0; polygon < 3000; polygon++)
            {
                int n = random.Next(3, 14), spread = random.Next(2, 9);
                int[] verts = new int[4 * n], indices = new int[n];
                for (int k = 0; k < n; k++)
                {
                    verts[4 * k] = random.Next(spread);
                    verts[4 * k + 1] = random.Next(3);
                    verts[4 * k + 2] = random.Next(spread);
                    indices[k] = (n - 1 - k) | (random.Next(3) == 0 ? 0x40000000 : 0);
                }
                for (int i = 0; i < n; i++)
                    for (int j = 0; j < n; j++)
                        if (VoxelGenerator.IsDiagonalClear(i, j, n, verts, indices) !=
                            FormerVoxelGenerator.IsDiagonalClear(i, j, n, verts, indices))
                            differences++;
            }
            Assert.AreEqual(0, differences);
        }

        // A floor with boxes, ramps, bridges, slabs thinner than a cell and loose triangles on it.
        static float AddScene(Random random, int scene, List<Vector3> v, List<int> t)
        {
            float size = 12f + 4f * (scene % 4);
            AddQuad(v, t, 1f, 1f, size - 1f, size - 1f, Next(random, 0.5f, 1.5f),
                    scene % 3 == 0 ? 0f : Next(random, 0f, 5f));
            for (int k = random.Next(3, 25); k > 0; k--)
            {
                float x = Next(random, 1f, size - 3f), z = Next(random, 1f, size - 3f),
                      y = Next(random, 0.4f, 1.4f);
                switch (random.Next(5))
                {
                case 0:
                case 1:
                    AddBox(v, t, new Vector3(x, y, z),
                           new Vector3(x + Next(random, 0.3f, 2.5f), y + Next(random, 0.1f, 3f),
                                       z + Next(random, 0.3f, 2.5f)));
                    break;
                case 2:
                    // A ramp near the slope limit, or a bridge over the floor.
                    AddQuad(v, t, x, z, x + Next(random, 1f, 3f), z + Next(random, 1f, 3f),
                            Next(random, 0.5f, 3.5f), Next(random, 20f, 40f));
                    break;
                case 3:
                    // A slab thinner than one cell.
                    AddBox(v, t, new Vector3(x, y, z), new Vector3(x + 1.5f, y + Next(random, 0.01f, 0.3f), z + 1.5f));
                    break;
                default:
                    int first = v.Count;
                    for (int i = 0; i < 3; i++)
                        v.Add(new Vector3(x + Next(random, -2f, 2f), Next(random, 0f, 4f), z + Next(random, -2f, 2f)));
                    t.AddRange(new[] { first, first + 1, first + 2 });
                    break;
                }
            }
            return size;
        }

        [Test]
        public void EveryStageMatchesTheFormerGenerator()
        {
            Random random = new Random(515);
            for (int scene = 0; scene < 24; scene++)
            {
                List<Vector3> v = new List<Vector3>();
                List<int> t = new List<int>();
                float size = AddScene(random, scene, v, t);
                CompareStages("scene " + scene, v, t, size);
            }
        }

        // Erosion by every radius from none to past the distance steps (2 orthogonal, 3 diagonal):
        // the small radii take a shorter way, which must erode the same spans.
        [Test]
        public void ErosionByEachRadiusMatchesTheFormerGenerator()
        {
            Random random = new Random(77);
            for (int scene = 0; scene < 8; scene++)
            {
                List<Vector3> v = new List<Vector3>();
                List<int> t = new List<int>();
                float size = AddScene(random, scene, v, t);
                for (int radius = -1; radius <= 5; radius++)
                {
                    VoxelGenerator ours = Generator(size);
                    FormerVoxelGenerator former = new FormerVoxelGenerator(0.4f, 0.5f, 0.5f, 2f, 30f);
                    former.voxelBox = ours.voxelBox;
                    VoxelBounds a = ours.VoxelizeInput(new MeshFilter[0], new[] { Mesh(v, t) });
                    VoxelBounds b = former.RasteriseInput(new MeshFilter[0], new[] { Mesh(v, t) });
                    former.FilterLedgeSpans(former.voxelAgentHeight, former.voxelStepHeight);
                    former.FilterLowHeightSpans(former.voxelAgentHeight);
                    former.BuildCompactField();
                    former.BuildNeighbourLinks();
                    ours.ErodeWalkableArea(radius);
                    former.ErodeWalkableArea(radius);
                    Assert.AreEqual(b.areaTypes, a.areaTypes, "scene " + scene + ", radius " + radius);
                }
            }
        }
    }
}
