// The base of every navigation graph: its nodes, its unique id (under which it is saved and found
// again) and its placement matrix, with the operations the path finder, the graph store and the
// serializer call on any graph and the behaviour a graph type inherits when it does not override
// them.
using System;
using System.Globalization;
using KorvaEngine;

namespace Pathfinding
{
    public abstract class NavGraph
    {
        public byte[] graphIdBytes;       // the id's 16 bytes in the order of its text; null until first read or set
        public PathFinder pathFinder;
        public PathNode[] nodeArray;      // null before the first scan or load and after a release
        public Matrix4x4 placementMatrix; // graph coordinates to world coordinates

        // Lines between the nodes and their links (or their search-tree parents).
        public virtual void DrawGizmos(bool drawNodes)
        {
            PathNode[] nodes = nodeArray;
            if (nodes == null || !drawNodes)
                return;
            PathFinder finder = PathFinder.current;
            bool searchTree = finder != null && finder.drawSearchTree;
            bool skipOthers = searchTree && finder.lastSearchedPath != null && PathNode.searchingPath != null;
            for (int i = 0; i < nodes.Length; i++)
            {
                PathNode node = nodes[i];
                if (node == null || node.links == null)
                    continue;
                Gizmos.color = NodeDebugColor(node);
                if (skipOthers && node.searchId != finder.lastSearchedPath.searchId)
                    continue;
                Vector3 from = Int3.ToVector3(node.position);
                if (searchTree && node.parent != null)
                {
                    Gizmos.DrawLine(from, Int3.ToVector3(node.parent.position));
                    continue;
                }
                for (int l = 0; l < node.links.Length; l++)
                    if (node.links[l] != null)
                        Gizmos.DrawLine(from, Int3.ToVector3(node.links[l].position));
            }
        }

        // The node's colour by the active path finder's colour mode, at half its alpha.
        public virtual Color NodeDebugColor(PathNode node)
        {
            Color color = Color.white;
            PathFinder finder = PathFinder.current;
            if (finder != null)
            {
                switch (finder.nodeColorMode)
                {
                    case NodeColorMode.ByArea:
                        color = GraphDebugColors.AreaColor(node.area);
                        break;
                    case NodeColorMode.ByCostFromStart:
                        color = CostColor(node.g, finder);
                        break;
                    case NodeColorMode.ByHeuristic:
                        color = CostColor(node.h, finder);
                        break;
                    case NodeColorMode.ByTotalCost:
                        color = CostColor(unchecked(node.g + node.h), finder);
                        break;
                    case NodeColorMode.ByPenalty:
                        color = CostColor(node.penalty, finder);
                        break;
                }
            }
            color.a *= 0.5f;
            return color;
        }

        static Color CostColor(int value, PathFinder finder)
        {
            return Color.Lerp(GraphDebugColors.Applied.lowValueColor, GraphDebugColors.Applied.highValueColor,
                              (float)value / finder.colorCostCeiling);
        }

        public virtual void ScanGraph()
        {
            Debug.LogError(GameLiterals.GraphCannotScan + GetType().Name);
        }

        public virtual void ReleaseNodes()
        {
            Debug.Log(GameLiterals.GraphNodesReleased);
            nodeArray = null;
        }

        // Called on every graph when the path finder starts up.
        public virtual void PrepareGraph()
        {
        }

        // The nearest node the filter accepts, as far as the graph type can search for one.
        public virtual NearestNodeResult NearestSuitableNode(Vector3 position, NodeFilter filter, PathNode hint)
        {
            Debug.LogError(GameLiterals.GraphNoSuitableNode + GetType().Name);
            return new NearestNodeResult();
        }

        // The nearest node over all nodes, and the nearest one the filter accepts (the nearest
        // node itself when the filter accepts none). Of equally near nodes the first wins; a NaN
        // distance never does. The hint is not used.
        public virtual NearestNodeResult NearestNode(Vector3 position, NodeFilter filter, PathNode hint)
        {
            PathNode[] nodes = nodeArray;
            if (nodes == null)
                return new NearestNodeResult();
            float best = float.PositiveInfinity;
            float bestAccepted = float.PositiveInfinity;
            PathNode nearest = null;
            PathNode accepted = null;
            float px = position.x, py = position.y, pz = position.z;
            for (int i = 0; i < nodes.Length; i++)
            {
                PathNode node = nodes[i];
                // The squared length of position minus the node's world position, without
                // vector temporaries: this scan visits every node of the graph.
                float dx = px - Int3.ToWorld(node.position.x);
                float dxx = dx * dx;
                // The sum of the squares is never below its first term, and the best accepted
                // distance is never below the best one: a node whose first term alone reaches
                // the best accepted distance wins neither, whatever its other two terms.
                if (dxx >= bestAccepted)
                    continue;
                float dy = py - Int3.ToWorld(node.position.y);
                float dz = pz - Int3.ToWorld(node.position.z);
                float d = dxx + dy * dy + dz * dz;
                if (d < best)
                {
                    best = d;
                    nearest = node;
                }
                // The filter is asked only about a node nearer than the best accepted one: it is
                // a virtual call, and asked of every node it cost as much as the distances.
                if (d < bestAccepted && filter.Accepts(node))
                {
                    bestAccepted = d;
                    accepted = node;
                }
            }
            NearestNodeResult result = new NearestNodeResult(nearest);
            if (accepted != null)
                result.SetConstrained(accepted, Int3.ToVector3(accepted.position));
            else if (nearest != null)
                result.SetConstrained(nearest, result.nearestPoint);
            return result;
        }

        // Moves every node from the old placement to the new one.
        public virtual void TransformNodes(Matrix4x4 oldMatrix, Matrix4x4 newMatrix)
        {
            PathNode[] nodes = nodeArray;
            if (nodes == null || nodes.Length == 0)
                return;
            Matrix4x4 inverse = oldMatrix.inverse;
            for (int i = 0; i < nodes.Length; i++)
            {
                Vector3 p = Int3.ToVector3(nodes[i].position);
                nodes[i].position = Int3.FromVector3(newMatrix.MultiplyPoint3x4(inverse.MultiplyPoint3x4(p)));
            }
        }

        // The nodes a load of count nodes fills, taken back from the ones this graph dropped for
        // the load (every one cleared to what AllocateNodes makes, then given the graph index),
        // or null where they cannot be taken back and AllocateNodes makes them.
        public virtual PathNode[] ReuseNodes(PathNode[] dropped, int count, int graphIndex)
        {
            return null;
        }

        public virtual PathNode[] AllocateNodes(int count)
        {
            PathNode[] nodes = new PathNode[count];
            for (int i = 0; i < count; i++)
                nodes[i] = new PathNode();
            return nodes;
        }

        // The graph's unique id; a graph without one (or with stored bytes that are not 16 long)
        // gets a new random (version 4) id on the first read.
        public Guid GraphId
        {
            get
            {
                if (graphIdBytes == null || graphIdBytes.Length != 16)
                    graphIdBytes = GuidToBytes(Guid.NewGuid());
                return BytesToGuid(graphIdBytes);
            }
            set { graphIdBytes = GuidToBytes(value); }
        }

        // The id's bytes in the order its 36-character text shows them (RFC 4122 network order),
        // not the runtime's mixed-endian ToByteArray order.
        public static byte[] GuidToBytes(Guid id)
        {
            string hex = id.ToString("N");
            byte[] bytes = new byte[16];
            for (int i = 0; i < 16; i++)
                bytes[i] = byte.Parse(hex.Substring(2 * i, 2), NumberStyles.HexNumber, CultureInfo.InvariantCulture);
            return bytes;
        }

        public static Guid BytesToGuid(byte[] bytes)
        {
            return new Guid(BitConverter.ToString(bytes).Replace("-", ""));
        }

        public NearestNodeResult NearestNode(Vector3 position)
        {
            return NearestNode(position, NodeFilter.Standard, null);
        }

        // Releases the nodes once no search is running.
        public void ScheduleRelease()
        {
            PathFinder.RunWhenIdle(ReleaseNodes);
        }

        // Scans the graph between the path finder's scan events.
        public void RunScan()
        {
            if (PathFinder.ScanStarting != null)
                PathFinder.ScanStarting(PathFinder.current);
            if (PathFinder.GraphScanStarting != null)
                PathFinder.GraphScanStarting(this);
            ScanGraph();
            if (PathFinder.GraphScanFinished != null)
                PathFinder.GraphScanFinished(this);
            if (PathFinder.ScanFinished != null)
                PathFinder.ScanFinished(PathFinder.current);
        }
    }
}
