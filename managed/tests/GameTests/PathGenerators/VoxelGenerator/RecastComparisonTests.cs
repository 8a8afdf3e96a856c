// The front end against Recast's on the same triangles, the grid moved by half a cell so that
// both share cell boundaries and the parameters matched (walkable height 4, climb 1, erosion of
// one cell, the slope limit in world terms; floors and a wall, two floors, a box column, a yard):
// walkable columns before and after erosion agree
// except within one cell of a border of Recast's map, the open span counts agree as closely,
// and the distance fields' maxima lie within 2.
using System;
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using Pathfinding;
using static VoxelGeneratorTests.VoxelFixtures;

namespace VoxelGeneratorTests
{
    [TestFixture]
    public class RecastComparisonTests
    {
        static void Compare(string name, List<Vector3> v, List<int> t, float size)
        {
            VoxelGenerator generator = Generator(size);
            float[] soup = new float[3 * v.Count];
            for (int i = 0; i < v.Count; i++)
            {
                soup[3 * i] = v[i].x;
                soup[3 * i + 1] = v[i].y;
                soup[3 * i + 2] = v[i].z;
            }
            int[] triangles = t.ToArray();
            VoxelBounds area = generator.VoxelizeInput(new MeshFilter[0], new[] { Mesh(v, t) });
            int w = area.width, d = area.depth;
            bool[] before = new bool[w * d];
            for (int c = 0; c < w * d; c++)
                before[c] = area.compactCells[c].count > 0;
            generator.ErodeWalkableArea(2);
            generator.BuildDistanceField();
            Vector3 o = generator.gridOrigin;
            float[] settings = { o.x - 0.25f, o.y, o.z - 0.25f, 0.5f, 0.4f, w, d, 24.8f, 4f, 1f, 1f };
            float[] recast = EngineHost.RecastFrontEnd(soup, triangles, settings);
            int[] theirs = new int[w * d];
            for (int c = 0; c < w * d; c++)
                theirs[c] = (int)recast[2 + c];
            int beforeDiffers = 0, afterDiffers = 0, walkable = 0;
            for (int z = 0; z < d; z++)
                for (int x = 0; x < w; x++)
                {
                    int c = z * w + x;
                    bool after = false;
                    CompactVoxelCell cell = area.compactCells[c];
                    for (uint i = cell.index; i < cell.index + cell.count; i++)
                        after |= area.areaTypes[i] != 0;
                    walkable += after ? 1 : 0;
                    if (before[c] != ((theirs[c] & 1) != 0))
                    {
                        beforeDiffers++;
                        Assert.IsTrue(NearABorder(theirs, w, d, x, z, 1),
                                      name + ": column " + x + ", " + z + " before erosion");
                    }
                    if (after != ((theirs[c] & 2) != 0))
                    {
                        afterDiffers++;
                        Assert.IsTrue(NearABorder(theirs, w, d, x, z, 2),
                                      name + ": column " + x + ", " + z + " after erosion");
                    }
                }
            Assert.Greater(walkable, 0, name);
            Assert.Less(beforeDiffers, Math.Max(4, walkable / 10), name + ": columns that differ before erosion");
            Assert.Less(afterDiffers, Math.Max(4, walkable / 10), name + ": columns that differ after erosion");
            Assert.AreEqual(recast[0], area.compactSpans.Length, Math.Max(4, area.compactSpans.Length / 20),
                            name + ": open spans");
            Assert.AreEqual(recast[1], area.maxDistance, 2, name + ": distance maxima");
        }

        // A column next to one whose value in the map differs in that bit.
        static bool NearABorder(int[] map, int w, int d, int x, int z, int bit)
        {
            int here = map[z * w + x] & bit;
            for (int dz = -1; dz <= 1; dz++)
                for (int dx = -1; dx <= 1; dx++)
                {
                    int nx = x + dx, nz = z + dz;
                    if (nx < 0 || nz < 0 || nx >= w || nz >= d)
                        return true;
                    if ((map[nz * w + nx] & bit) != here)
                        return true;
                }
            return false;
        }

        [Test]
        public void FixturesAgreeWithRecast()
        {
            List<Vector3> v = new List<Vector3>();
            List<int> t = new List<int>();
            AddQuad(v, t, 1f, 1f, 9f, 9f, 1f, 0f);
            Compare("flat quad", v, t, 10f);

            v.Clear();
            t.Clear();
            AddQuad(v, t, 1f, 1f, 9f, 9f, 1f, 0f);
            AddBox(v, t, new Vector3(4.5f, 1f, 1f), new Vector3(5f, 3f, 9f));
            Compare("a quad with a wall", v, t, 10f);

            v.Clear();
            t.Clear();
            // 6 and 3 cells apart: both sides keep the lower floor, or both drop it. (Recast counts a
            // span's bottom one cell lower and refuses head room equal to the agent's height, so
            // the two meet at different spacings in between.)
            AddQuad(v, t, 1f, 1f, 9f, 9f, 1f, 0f);
            AddQuad(v, t, 1f, 1f, 9f, 9f, 3.4f, 0f);
            Compare("two floors 6 cells apart", v, t, 10f);
            v.Clear();
            t.Clear();
            AddQuad(v, t, 1f, 1f, 9f, 9f, 1f, 0f);
            AddQuad(v, t, 1f, 1f, 9f, 9f, 2.2f, 0f);
            Compare("two floors 3 cells apart", v, t, 10f);

            v.Clear();
            t.Clear();
            AddQuad(v, t, 1f, 1f, 9f, 9f, 1f, 0f);
            AddBox(v, t, new Vector3(4f, 1f, 4f), new Vector3(5.5f, 2.2f, 5.5f));
            Compare("a 3 x 3 box column", v, t, 10f);
        }

        [Test]
        public void AYardOfAHundredBoxesAgreesWithRecast()
        {
            List<Vector3> v = new List<Vector3>();
            List<int> t = new List<int>();
            AddQuad(v, t, 2f, 2f, 48f, 48f, 1f, 0f);
            System.Random random = new System.Random(134);
            for (int k = 0; k < 100; k++)
            {
                float x = 4f + 4f * (k % 10) + (float)random.NextDouble(),
                      z = 4f + 4f * (k / 10) + (float)random.NextDouble();
                float h = 0.6f + 2f * (float)random.NextDouble();
                AddBox(v, t, new Vector3(x, 1f, z), new Vector3(x + 1f + (float)random.NextDouble(), 1f + h, z + 1.2f));
            }
            Compare("yard", v, t, 50f);
        }
    }
}
