// The voxel generator's stages for the native benchmark, on a generated soup of triangles (a
// floor with a yard of boxes, the same layout the native side builds for Recast): the pipeline
// run up to each stage in turn, so that a stage's cost is the difference of two runs, and the
// recast graph's node building on the finished mesh.
using System.Collections.Generic;
using KorvaEngine;
using Pathfinding;

namespace KorvaVoxelBench
{
    public static class VoxelScanLoops
    {
        static Vector3[] s_Vertices;
        static int[] s_Triangles;
        static float s_Side;
        static VoxelMesh s_Mesh;
        static Vector3 s_Origin;

        static void AddBox(List<Vector3> v, List<int> t, Vector3 min, Vector3 max)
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

        // A floor of side metres with boxes x boxes crates of 1 x 2.5 x 1 on it; returns the
        // triangle count.
        public static long SetupYard(int code)
        {
            int side = code / 1000, boxes = code % 1000;
            s_Side = side;
            List<Vector3> v = new List<Vector3>();
            List<int> t = new List<int>();
            AddBox(v, t, new Vector3(-side / 2f, -1f, -side / 2f), new Vector3(side / 2f, 0f, side / 2f));
            float step = (float)side / (boxes + 1);
            for (int i = 0; i < boxes; i++)
                for (int j = 0; j < boxes; j++)
                {
                    float x = -side / 2f + step * (i + 1), z = -side / 2f + step * (j + 1);
                    AddBox(v, t, new Vector3(x - 0.5f, 0f, z - 0.5f), new Vector3(x + 0.5f, 2.5f, z + 0.5f));
                }
            s_Vertices = v.ToArray();
            s_Triangles = t.ToArray();
            return s_Triangles.Length / 3;
        }

        public static float VertexX(int i) { return s_Vertices[i].x; }
        public static float VertexY(int i) { return s_Vertices[i].y; }
        public static float VertexZ(int i) { return s_Vertices[i].z; }
        public static long VertexCount(int unused) { return s_Vertices.Length; }
        public static long TriangleIndex(int i) { return s_Triangles[i]; }

        static VoxelGenerator NewGenerator()
        {
            VoxelGenerator g = new VoxelGenerator(0.4f, 0.5f, 0.5f, 2f, 30f);
            g.voxelBox = new Bounds(new Vector3(0f, 2f, 0f), new Vector3(s_Side + 4f, 10f, s_Side + 4f));
            return g;
        }

        // The stages run: 11 rasterise only; 12 and the two span filters; 13 and the compact
        // field without links; 1 all of that with the links; 2 erosion and distance field;
        // 3 regions; 4 contours; 5 polygon mesh. Returns an output size of the last stage run
        // (walkable solid spans before and after the filters, as Recast counts them; open spans
        // twice; maximum distance; regions; contours; triangles).
        public static long RunThrough(int stages)
        {
            VoxelGenerator g = NewGenerator();
            int[] triangles = (int[])s_Triangles.Clone();
            RecastGraph.ExtraMesh mesh = new RecastGraph.ExtraMesh(s_Vertices, triangles, g.voxelBox);
            if (stages > 10)
            {
                VoxelBounds solid = g.RasteriseInput(new MeshFilter[0], new[] { mesh });
                if (stages == 11)
                    return solid.GetWalkableSpanCount();
                g.FilterLedgeSpans(g.voxelAgentHeight, g.voxelStepHeight);
                g.FilterLowHeightSpans(g.voxelAgentHeight);
                if (stages == 12)
                    return solid.GetWalkableSpanCount();
                g.BuildCompactField();
                return solid.compactSpans.Length;
            }
            VoxelBounds area = g.VoxelizeInput(new MeshFilter[0], new[] { mesh });
            if (stages == 1)
                return area.compactSpans.Length;
            g.ErodeWalkableArea(2);
            g.BuildDistanceField();
            if (stages == 2)
                return area.maxDistance;
            g.BuildRegions();
            if (stages == 3)
                return area.maxRegions;
            VoxelWorkData work = new VoxelWorkData();
            g.BuildContours(2f, work, VoxelGenerator.SplitWallEdges);
            if (stages == 4)
                return work.contours.Length;
            g.BuildPolyMesh(work, out s_Mesh);
            s_Origin = g.gridOrigin;
            return s_Mesh.tris == null ? -1 : s_Mesh.tris.Length / 3;
        }

        static readonly VoxelStagesFloor s_Floor = new VoxelStagesFloor();

        // The floor's run through the same stages (VoxelStagesFloor.cs says what it does), 11, 12,
        // 13 or 1 to 5: the same output size.
        public static long FloorRunThrough(int stages)
        {
            return s_Floor.Run(s_Vertices, s_Triangles, s_Side, stages);
        }

        // The generator and the floor through the same stages, compared: every solid span (bottom,
        // top, area) of every column, and from the compact field on each open span's height, room,
        // area, links (from stage 1), blurred distance (stage 2) and region (stage 3), and every
        // contour (stage 4), the mesh's points and triangles (stage 5). Returns the places that differ.
        public static long CheckFloor(int stages)
        {
            // The stages in the order they run: 11, 12, 13, 1, 2, 3, 4, 5 are 0 to 7.
            int reached = stages > 10 ? stages - 11 : stages + 2;
            VoxelGenerator g = NewGenerator();
            RecastGraph.ExtraMesh mesh =
                new RecastGraph.ExtraMesh(s_Vertices, (int[])s_Triangles.Clone(), g.voxelBox);
            VoxelBounds area = g.RasteriseInput(new MeshFilter[0], new[] { mesh });
            if (reached >= 1)
            {
                g.FilterLedgeSpans(g.voxelAgentHeight, g.voxelStepHeight);
                g.FilterLowHeightSpans(g.voxelAgentHeight);
            }
            if (reached >= 2)
                g.BuildCompactField();
            if (reached >= 3)
                g.BuildNeighbourLinks();
            if (reached >= 4)
            {
                g.ErodeWalkableArea(2);
                g.BuildDistanceField();
            }
            if (reached >= 5)
                g.BuildRegions();
            VoxelWorkData work = new VoxelWorkData();
            if (reached >= 6)
                g.BuildContours(2f, work, VoxelGenerator.SplitWallEdges);
            VoxelStagesFloor f = s_Floor;
            long differs = f.Run(s_Vertices, s_Triangles, s_Side, stages) != RunThrough(stages) ? 1 : 0;
            if (reached >= 6)
                differs += CompareContours(work.contours, f, area.width);
            if (reached >= 7)
            {
                // The mesh's build turns the contours' row bases into rows: compared after them.
                VoxelMesh ourMesh;
                g.BuildPolyMesh(work, out ourMesh);
                differs += CompareMesh(ourMesh, f);
            }
            if (f.width != area.width || f.depth != area.depth)
                return differs + 1;
            for (int c = 0; c < area.cells.Length; c++)
            {
                int s = f.first[c];
                VoxelSpan ours = area.cells[c].firstSpan;
                for (; ours != null && s != 0; ours = ours.next, s = f.pool[s].next)
                    if (ours.bottom != f.pool[s].bottom || ours.top != f.pool[s].top || ours.area != f.pool[s].area)
                        break;
                if (ours != null || s != 0)
                    differs++;
            }
            if (reached < 2)
                return differs;
            if (area.compactSpans.Length != f.spanTotal)
                return differs + 1;
            for (int c = 0; c < area.compactCells.Length; c++)
                if (area.compactCells[c].count != f.cellCount[c] ||
                    f.cellCount[c] != 0 && area.compactCells[c].index != f.cellIndex[c])
                    differs++;
            for (int i = 0; i < f.spanTotal; i++)
            {
                CompactVoxelSpan ours = area.compactSpans[i];
                if (ours.y != f.spanY[i] || ours.h != f.spanH[i] || area.areaTypes[i] != f.spanArea[i] ||
                    reached >= 3 && ours.con != f.spanLinks[i] || reached >= 4 && area.dist[i] != f.dist[i] ||
                    reached >= 5 && ours.reg != f.regions[i])
                    differs++;
            }
            if (reached >= 4 && area.maxDistance != f.maxDistance || reached >= 5 && area.maxRegions != f.regionCount)
                differs++;
            return differs;
        }

        // Each contour's region, area and vertices (the generator keeps z as the row's first cell).
        static long CompareContours(VoxelContour[] ours, VoxelStagesFloor f, int width)
        {
            if (ours.Length != f.contourCount)
                return 1;
            long differs = 0;
            for (int c = 0; c < ours.Length; c++)
            {
                int[] floor = f.contourVertices[c];
                bool same = ours[c].vertexCount == f.contourSize[c] && ours[c].reg == f.contourRegion[c] &&
                            ours[c].area == f.contourArea[c];
                for (int k = 0; same && k < 4 * ours[c].vertexCount; k++)
                    same = ours[c].verts[k] == (k % 4 == 2 ? floor[k] * width : floor[k]);
                if (!same)
                    differs++;
            }
            return differs;
        }

        static long CompareMesh(VoxelMesh ours, VoxelStagesFloor f)
        {
            if (ours.verts == null || f.meshVertices == null)
                return ours.verts == null && f.meshVertices == null ? 0 : 1;
            if (ours.verts.Length != f.meshVertexCount || ours.tris.Length != f.meshTriangleCount)
                return 1;
            long differs = 0;
            for (int k = 0; k < ours.verts.Length; k++)
                if (ours.verts[k].x != f.meshVertices[3 * k] || ours.verts[k].y != f.meshVertices[3 * k + 1] ||
                    ours.verts[k].z != f.meshVertices[3 * k + 2])
                    differs++;
            for (int k = 0; k < ours.tris.Length; k++)
                if (ours.tris[k] != f.meshTriangles[k])
                    differs++;
            return differs;
        }

        static VoxelGenerator s_Linked;

        // A compact field of the yard without links, for the neighbour pass on its own.
        public static long PrepareLinks(int unused)
        {
            s_Linked = NewGenerator();
            int[] triangles = (int[])s_Triangles.Clone();
            s_Linked.RasteriseInput(new MeshFilter[0],
                                    new[] { new RecastGraph.ExtraMesh(s_Vertices, triangles, s_Linked.voxelBox) });
            s_Linked.FilterLedgeSpans(s_Linked.voxelAgentHeight, s_Linked.voxelStepHeight);
            s_Linked.FilterLowHeightSpans(s_Linked.voxelAgentHeight);
            s_Linked.BuildCompactField();
            return s_Linked.area.compactSpans.Length;
        }

        public static long LinkNeighbours(int unused)
        {
            s_Linked.BuildNeighbourLinks();
            return s_Linked.area.compactSpans.Length;
        }

        // The parallel loop's workers (0: one per processor).
        public static long SetWorkers(int workers)
        {
            ParallelLoopRunner.workerCountOverride = workers;
            return workers;
        }

        // The runtime has the count, but the profile the assemblies are compiled against does
        // not declare it.
        static readonly System.Func<long> s_AllocatedBytes = (System.Func<long>)System.Delegate.CreateDelegate(
            typeof(System.Func<long>), typeof(System.GC).GetMethod("GetAllocatedBytesForCurrentThread"));

        // Bytes the calling thread has allocated on the managed heap so far.
        public static long AllocatedBytes(int unused)
        {
            return s_AllocatedBytes();
        }

        // A whole collection with its finalizers run, so that a timed loop starts on a heap that
        // holds no garbage of the set-up or of the benchmark before it.
        public static long CollectAll(int unused)
        {
            System.GC.Collect();
            System.GC.WaitForPendingFinalizers();
            System.GC.Collect();
            return System.GC.CollectionCount(1);
        }

        // The recast graph's last step on the mesh of the last full run: nodes, links, box tree.
        public static long BuildNodes(int unused)
        {
            RecastGraph graph = new RecastGraph();
            Vector3[] v = new Vector3[s_Mesh.verts.Length];
            for (int i = 0; i < v.Length; i++)
                v[i] = Int3.ToVector3(s_Mesh.verts[i]);
            graph.placementMatrix = Matrix4x4.TRS(s_Origin, Quaternion.identity, VoxelGenerator.CellScale * 100f);
            Vector3[] positions;
            Int3[] vertices;
            MeshGraphType.GenerateNodes(graph, v, s_Mesh.tris, out positions, out vertices);
            return graph.nodeArray.Length;
        }

        public static long MeshVertexCount(int unused)
        {
            return s_Mesh.verts == null ? -1 : s_Mesh.verts.Length;
        }
    }
}
