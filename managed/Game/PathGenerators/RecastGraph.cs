// A navigation graph generated from the scene's own geometry: the mesh filters on its layers and
// the active terrain are voxelised inside a fixed box, and the walkable surface's triangles
// become triangle nodes through the mesh graph's shared builder, placed by a matrix from voxel
// units to the world. Queries, line tests, corridors and saved nodes are the triangle family's.
using System.Collections.Generic;
using KorvaEngine;

namespace Pathfinding
{
    public partial class RecastGraph : NavGraph, ITriangleMeshGraph, ICorridorGraph, ILineTestable, IGraphPersistence
    {
        public NodeBoxTree boxTree;
        public Int3[] vertices;
        public Vector3[] vertexPositions;
        public float agentRadius;
        public float contourTolerance;
        public float cellSize;
        public float cellHeight;
        public float agentHeight;
        public float stepHeight;
        public float maxSlope;
        public float maxEdgeLength;
        public int spareInt;
        public bool scanDisabled;
        public bool keepLowSpans;
        public Vector3 boxCentre;
        public Vector3 boxSize;
        public int mask;
        public bool drawTriangleOutlines;
        public bool includeTerrain;
        public int terrainStep;

        public RecastGraph()
        {
            agentRadius = 0.5f;
            contourTolerance = 2f;
            cellSize = 0.5f;
            cellHeight = 0.4f;
            agentHeight = 2f;
            stepHeight = 0.5f;
            maxSlope = 30f;
            maxEdgeLength = 20f;
            spareInt = 8;
            scanDisabled = true;
            keepLowSpans = false;
            boxCentre = Vector3.zero;
            boxSize = new Vector3(100f, 40f, 100f);
            mask = -1;
            drawTriangleOutlines = false;
            includeTerrain = true;
            terrainStep = 3;
        }

        public Int3[] Vertices
        {
            get { return vertices; }
            set { vertices = value; }
        }

        public NodeBoxTree BoxTree
        {
            get { return boxTree; }
            set { boxTree = value; }
        }

        public Bounds GetVoxelBox()
        {
            return new Bounds(boxCentre, boxSize);
        }

        public Vector3[] GetVertexPositions()
        {
            if (vertices == null)
                return vertexPositions;
            if (vertexPositions == null || vertexPositions.Length != vertices.Length)
            {
                vertexPositions = new Vector3[vertices.Length];
                for (int i = 0; i < vertices.Length; i++)
                    vertexPositions[i] = Int3.ToVector3(vertices[i]);
            }
            return vertexPositions;
        }

        public override PathNode[] AllocateNodes(int count)
        {
            MeshGraphNode[] nodes = new MeshGraphNode[count];
            for (int i = 0; i < count; i++)
                nodes[i] = new MeshGraphNode();
            return nodes;
        }

        public void ClearWithError(string message)
        {
            Debug.LogError(message);
            vertexPositions = new Vector3[0];
            vertices = new Int3[0];
            nodeArray = new PathNode[0];
        }

        public override void ScanGraph()
        {
            if (scanDisabled)
            {
                ClearWithError(GameLiterals.RecastScanDisabled);
                return;
            }
            MeshFilter[] filters;
            ExtraMesh[] extras;
            if (!CollectSourceMeshes(out filters, out extras))
            {
                nodeArray = new PathNode[0];
                return;
            }
            VoxelGenerator generator = new VoxelGenerator(cellHeight, cellSize, stepHeight, agentHeight, maxSlope);
            generator.maxEdgeLength = maxEdgeLength;
            generator.voxelBox = GetVoxelBox();
            generator.keepLowSpans = keepLowSpans;
            generator.VoxelizeInput(filters, extras);
            generator.ErodeWalkableArea(Mathf.CeilToInt(2f * agentRadius / cellSize));
            generator.BuildDistanceField();
            generator.BuildRegions();
            VoxelWorkData contours = new VoxelWorkData();
            generator.BuildContours(contourTolerance, contours, VoxelGenerator.SplitWallEdges);
            VoxelMesh mesh;
            generator.BuildPolyMesh(contours, out mesh);
            // Too many vertices: an empty graph, the placement left as it was.
            if (mesh.verts == null || mesh.tris == null)
            {
                vertexPositions = new Vector3[0];
                vertices = new Int3[0];
                nodeArray = new PathNode[0];
                return;
            }
            Vector3[] meshVertices = new Vector3[mesh.verts.Length];
            for (int i = 0; i < meshVertices.Length; i++)
                meshVertices[i] = Int3.ToVector3(mesh.verts[i]);
            placementMatrix = Matrix4x4.TRS(generator.gridOrigin, Quaternion.identity, VoxelGenerator.CellScale * 100f);
            MeshGraphType.GenerateNodes(this, meshVertices, mesh.tris, out vertexPositions, out vertices);
        }

        public List<MeshFilter> CollectMeshFilters()
        {
            Object[] found = Object.FindObjectsOfType(typeof(MeshFilter));
            List<MeshFilter> filters = new List<MeshFilter>(found.Length / 3);
            foreach (Object o in found)
            {
                MeshFilter filter = (MeshFilter)o;
                int bit = 1 << (filter.gameObject.layer % 32);
                if ((bit & mask) == bit)
                    filters.Add(filter);
            }
            return filters;
        }

        public bool CollectSourceMeshes(out MeshFilter[] filters, out ExtraMesh[] extraMeshes)
        {
            List<MeshFilter> found = CollectMeshFilters();
            List<ExtraMesh> extras = new List<ExtraMesh>();
            Terrain terrain = Terrain.GetSharedField(); // the active terrain
            if (includeTerrain && terrain != null && terrain.GetFirstField() != null)
                extras.Add(TerrainMesh(terrain));
            if (found.Count == 0 && extras.Count == 0)
            {
                Debug.LogWarning(GameLiterals.RecastNoGeometry);
                filters = null;
                extraMeshes = null;
                return false;
            }
            filters = found.ToArray();
            extraMeshes = extras.ToArray();
            return true;
        }

        // The heightmap as triangles every terrainStep samples. The engine's heights are indexed
        // [row z, column x]: a vertex takes its height from heights[r, c] and lies at
        // (c x scale.x, h x size.y, r x scale.z) from the terrain's position.
        ExtraMesh TerrainMesh(Terrain terrain)
        {
            TerrainData data = terrain.GetFirstField();
            int w = data.heightmapWidth, h = data.heightmapHeight;
            float[,] heights = data.GetHeights(0, 0, w, h);
            if (terrainStep < 1)
                terrainStep = 1;
            int s = terrainStep;
            int sw = w / s, sh = h / s;
            Vector3 scale = data.heightmapScale, p = terrain.GetPosition(), size = data.size;
            Vector3[] verts = new Vector3[sw * sh];
            for (int z = 0; z < sh; z++)
                for (int x = 0; x < sw; x++)
                {
                    int r = z * s, c = x * s;
                    verts[z * sw + x] = p + new Vector3(c * scale.x, heights[r, c] * size.y, r * scale.z);
                }
            int[] tris = new int[(sh - 1 > 0 ? sh - 1 : 0) * (sw - 1 > 0 ? sw - 1 : 0) * 6];
            int t = 0;
            for (int z = 0; z < sh - 1; z++)
                for (int x = 0; x < sw - 1; x++)
                {
                    // Rows run along z here, so (a, a + sw + 1, a + 1) is the order whose
                    // normal points up; the other order would make the whole terrain too steep.
                    int a = z * sw + x;
                    tris[t++] = a;
                    tris[t++] = a + sw + 1;
                    tris[t++] = a + 1;
                    tris[t++] = a;
                    tris[t++] = a + sw;
                    tris[t++] = a + sw + 1;
                }
            for (int i = 0; i < tris.Length; i += 3)
            {
                Debug.DrawLine(verts[tris[i]], verts[tris[i + 1]], Color.red);
                Debug.DrawLine(verts[tris[i + 1]], verts[tris[i + 2]], Color.red);
                Debug.DrawLine(verts[tris[i + 2]], verts[tris[i]], Color.red);
            }
            return new ExtraMesh(verts, tris, new Bounds(p + size * 0.5f, size));
        }

        public void FitVoxelBoxToMeshes()
        {
            List<MeshFilter> filters = CollectMeshFilters();
            if (filters.Count == 0)
                return;
            Bounds b = new Bounds();
            foreach (MeshFilter f in filters)
                if (f.renderer != null)
                {
                    b = f.renderer.bounds;
                    break;
                }
            foreach (MeshFilter f in filters)
                if (f.renderer != null)
                    b.Encapsulate(f.renderer.bounds);
            boxCentre = b.center;
            boxSize = b.size;
        }

        public static string StreamingDataPath()
        {
            return Application.streamingAssetsPath + GameLiterals.RecastStreamingFolder;
        }

        public static void SortVertices(Int3[] v)
        {
            bool swapped = true;
            while (swapped)
            {
                swapped = false;
                for (int i = 0; i + 1 < v.Length; i++)
                {
                    Int3 a = v[i], b = v[i + 1];
                    if (a.x > b.x || (a.x == b.x && (a.y > b.y || (a.y == b.y && a.z > b.z))))
                    {
                        v[i] = b;
                        v[i + 1] = a;
                        swapped = true;
                    }
                }
            }
        }

        // --- Placement: the triangle corners and the box tree move with the node positions ---

        public override void TransformNodes(Matrix4x4 oldMatrix, Matrix4x4 newMatrix)
        {
            if (vertices == null || vertices.Length == 0 || nodeArray == null)
            {
                base.TransformNodes(oldMatrix, newMatrix);
                return;
            }
            Vector3[] positions = GetVertexPositions();
            Matrix4x4 inverse = oldMatrix.inverse;
            for (int j = 0; j < vertices.Length; j++)
            {
                positions[j] = newMatrix.MultiplyPoint3x4(inverse.MultiplyPoint3x4(positions[j]));
                vertices[j] = Int3.FromVector3(positions[j]);
            }
            base.TransformNodes(oldMatrix, newMatrix);
            MeshGraphType.RebuildBoxTree(this);
        }

        // --- The triangle family's queries ---

        public override NearestNodeResult NearestNode(Vector3 position, NodeFilter filter, PathNode hint)
        {
            return MeshGraphType.GetNearestOnMesh(this, nodeArray, position, filter);
        }

        public override NearestNodeResult NearestSuitableNode(Vector3 position, NodeFilter filter, PathNode hint)
        {
            return MeshGraphType.GetNearestOnMeshForce(nodeArray, vertices, position, filter);
        }

        public bool TestLine(Vector3 from, Vector3 to)
        {
            PathNode hint = NearestNode(from, NodeFilter.AcceptAll, null).node;
            return TestLine(from, to, hint);
        }

        public bool TestLine(Vector3 from, Vector3 to, PathNode hint)
        {
            GraphHitInfo hit;
            return MeshGraphType.LinecastOnMesh(this, from, to, hint, false, 0f, out hit);
        }

        public bool TestLine(Vector3 from, Vector3 to, PathNode hint, out GraphHitInfo hit)
        {
            return MeshGraphType.LinecastOnMesh(this, from, to, hint, false, 0f, out hit);
        }

        public void BuildCorridor(PathNode[] path, int start, int end, List<Vector3> left, List<Vector3> right)
        {
            MeshGraphType.BuildCorridor(this, path, start, end, left, right);
        }

        public void AddCorridorPortal(PathNode from, PathNode to, List<Vector3> left, List<Vector3> right)
        {
        }

        // --- Saved form: fifteen settings, then the triangle nodes ---

        public void WriteSettings(PathGraphSerializer serializer)
        {
            serializer.PutSetting(GameLiterals.RecastContourToleranceKey, contourTolerance);
            serializer.PutSetting(GameLiterals.RecastCellSizeKey, cellSize);
            serializer.PutSetting(GameLiterals.RecastCellHeightKey, cellHeight);
            serializer.PutSetting(GameLiterals.RecastAgentHeightKey, agentHeight);
            serializer.PutSetting(GameLiterals.RecastStepHeightKey, stepHeight);
            serializer.PutSetting(GameLiterals.RecastMaxSlopeKey, maxSlope);
            serializer.PutSetting(GameLiterals.RecastMaxEdgeLengthKey, maxEdgeLength);
            serializer.PutSetting(GameLiterals.RecastBoxCentreKey, boxCentre);
            serializer.PutSetting(GameLiterals.RecastBoxSizeKey, boxSize);
            serializer.PutSetting(GameLiterals.RecastMaskKey, mask);
            serializer.PutSetting(GameLiterals.RecastTriangleOutlinesKey, drawTriangleOutlines);
            serializer.PutSetting(GameLiterals.RecastKeepLowSpansKey, keepLowSpans);
            serializer.PutSetting(GameLiterals.RecastSpareIntKey, spareInt);
            serializer.PutSetting(GameLiterals.RecastAgentRadiusKey, agentRadius);
            serializer.PutSetting(GameLiterals.RecastScanDisabledKey, scanDisabled);
        }

        public void ReadSettings(PathGraphSerializer serializer)
        {
            contourTolerance =
                (float)serializer.TakeSetting(GameLiterals.RecastContourToleranceKey, typeof(float), null);
            cellSize = (float)serializer.TakeSetting(GameLiterals.RecastCellSizeKey, typeof(float), null);
            cellHeight = (float)serializer.TakeSetting(GameLiterals.RecastCellHeightKey, typeof(float), null);
            agentHeight = (float)serializer.TakeSetting(GameLiterals.RecastAgentHeightKey, typeof(float), null);
            stepHeight = (float)serializer.TakeSetting(GameLiterals.RecastStepHeightKey, typeof(float), null);
            maxSlope = (float)serializer.TakeSetting(GameLiterals.RecastMaxSlopeKey, typeof(float), null);
            maxEdgeLength = (float)serializer.TakeSetting(GameLiterals.RecastMaxEdgeLengthKey, typeof(float), null);
            boxCentre = (Vector3)serializer.TakeSetting(GameLiterals.RecastBoxCentreKey, typeof(Vector3), null);
            boxSize = (Vector3)serializer.TakeSetting(GameLiterals.RecastBoxSizeKey, typeof(Vector3), null);
            mask = (int)serializer.TakeSetting(GameLiterals.RecastMaskKey, typeof(int), null);
            drawTriangleOutlines =
                (bool)serializer.TakeSetting(GameLiterals.RecastTriangleOutlinesKey, typeof(bool), null);
            keepLowSpans = (bool)serializer.TakeSetting(GameLiterals.RecastKeepLowSpansKey, typeof(bool), null);
            spareInt = (int)serializer.TakeSetting(GameLiterals.RecastSpareIntKey, typeof(int), null);
            agentRadius = (float)serializer.TakeSetting(GameLiterals.RecastAgentRadiusKey, typeof(float), null);
            scanDisabled = (bool)serializer.TakeSetting(GameLiterals.RecastScanDisabledKey, typeof(bool), null);
        }

        public void WriteNodes(PathNode[] nodes, PathGraphSerializer serializer)
        {
            MeshGraphType.SerializeMeshNodes(this, nodes, serializer);
        }

        public void ReadNodes(PathNode[] nodes, PathGraphSerializer serializer)
        {
            MeshGraphType.DeserializeMeshNodes(this, nodes, serializer);
        }

        // --- Gizmos: the box, the last path's search tree, the triangle outlines ---

        public override void DrawGizmos(bool drawNodes)
        {
            if (!drawNodes)
                return;
            Bounds box = GetVoxelBox();
            Gizmos.DrawWireCube(box.center, box.size);
            PathNode[] nodes = nodeArray;
            if (nodes == null)
                return;
            PathFinder finder = PathFinder.current;
            Path last = finder != null ? finder.lastSearchedPath : null;
            foreach (PathNode n in nodes)
            {
                MeshGraphNode node = (MeshGraphNode)n;
                if (node.parent != null && last != null && (node.searchId & 0xFFFF) == last.searchId)
                {
                    Gizmos.color = NodeDebugColor(node);
                    Gizmos.DrawLine(Int3.ToVector3(node.position), Int3.ToVector3(node.parent.position));
                }
                if (drawTriangleOutlines && vertices != null)
                {
                    Gizmos.color = NodeDebugColor(node);
                    Vector3 a = Int3.ToVector3(vertices[node.Vertex0]), b = Int3.ToVector3(vertices[node.Vertex1]),
                            c = Int3.ToVector3(vertices[node.Vertex2]);
                    Gizmos.DrawLine(a, b);
                    Gizmos.DrawLine(b, c);
                    Gizmos.DrawLine(c, a);
                }
            }
        }
    }
}
