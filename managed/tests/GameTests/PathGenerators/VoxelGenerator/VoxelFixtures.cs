// Small inputs for the voxel generator: quads and boxes as extra meshes in world units, and
// compact fields built straight from chosen solid spans.
using System;
using System.Collections.Generic;
using KorvaEngine;
using Pathfinding;

namespace VoxelGeneratorTests
{
    public static class VoxelFixtures
    {
        // The tests' usual generator: cell 0.5 by 0.4, step 0.5, agent 2, 30 degrees, in the box
        // from (0, 0, 0) to (size, 20, size).
        public static VoxelGenerator Generator(float size)
        {
            VoxelGenerator generator = new VoxelGenerator(0.4f, 0.5f, 0.5f, 2f, 30f);
            generator.voxelBox = new Bounds(new Vector3(size / 2, 10f, size / 2), new Vector3(size, 20f, size));
            return generator;
        }

        public static RecastGraph.ExtraMesh Mesh(List<Vector3> vertices, List<int> triangles)
        {
            Bounds bounds = new Bounds(vertices[0], Vector3.zero);
            foreach (Vector3 v in vertices)
                bounds.Encapsulate(v);
            return new RecastGraph.ExtraMesh(vertices.ToArray(), triangles.ToArray(), bounds);
        }

        // A quad from (x0, z0) to (x1, z1) whose height rises along x by slope degrees.
        public static void AddQuad(List<Vector3> v, List<int> t, float x0, float z0, float x1, float z1, float y,
                                   float slopeDegrees)
        {
            float rise = (float)Math.Tan(slopeDegrees * Math.PI / 180) * (x1 - x0);
            int b = v.Count;
            v.Add(new Vector3(x0, y, z0));
            v.Add(new Vector3(x0, y, z1));
            v.Add(new Vector3(x1, y + rise, z1));
            v.Add(new Vector3(x1, y + rise, z0));
            t.AddRange(new[] { b, b + 1, b + 2, b, b + 2, b + 3 });
        }

        // A closed box from min to max, outward faces.
        public static void AddBox(List<Vector3> v, List<int> t, Vector3 min, Vector3 max)
        {
            int b = v.Count;
            for (int i = 0; i < 8; i++)
                v.Add(new Vector3((i & 1) != 0 ? max.x : min.x, (i & 2) != 0 ? max.y : min.y,
                                  (i & 4) != 0 ? max.z : min.z));
            int[] faces = { 2, 6, 7, 2, 7, 3, 0, 1, 5, 0, 5, 4, 0, 4, 6, 0, 6, 2,
                            1, 3, 7, 1, 7, 5, 0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6 };
            foreach (int f in faces)
                t.Add(b + f);
        }

        public static VoxelBounds Rasterise(VoxelGenerator generator, List<Vector3> v, List<int> t)
        {
            return generator.VoxelizeInput(new MeshFilter[0], new[] { Mesh(v, t) });
        }

        // A generator whose area holds the given solid spans per cell (bottom, top, area
        // triples), turned into a linked compact field with the given agent height and step.
        public static VoxelGenerator CompactField(int width, int depth, Func<int, int, uint[]> spans, uint agentHeight,
                                                  int step)
        {
            VoxelGenerator generator = Generator(width * 0.5f);
            generator.area =
                new VoxelBounds(new Bounds(new Vector3(width / 2f, 25f, depth / 2f), new Vector3(width, 50f, depth)));
            generator.voxelAgentHeight = agentHeight;
            generator.voxelStepHeight = step;
            for (int z = 0; z < depth; z++)
                for (int x = 0; x < width; x++)
                {
                    uint[] s = spans(x, z);
                    if (s == null)
                        continue;
                    for (int i = 0; i < s.Length; i += 3)
                        generator.area.cells[z * width + x].AddSpan(s[i], s[i + 1], (int)s[i + 2], step);
                }
            generator.BuildCompactField();
            generator.BuildNeighbourLinks();
            return generator;
        }

        // The first open span of column (x, z), or -1.
        public static int SpanAt(VoxelBounds area, int x, int z)
        {
            CompactVoxelCell cell = area.compactCells[z * area.width + x];
            return cell.count > 0 ? (int)cell.index : -1;
        }

        public static bool Walkable(VoxelBounds area, int x, int z)
        {
            for (VoxelSpan s = area.cells[z * area.width + x].firstSpan; s != null; s = s.next)
                if (s.area != 0)
                    return true;
            return false;
        }
    }
}
