// The expansion step drives a complete search: pop the open list, expand, stop at the target.
// On random directed graphs with link costs and node penalties its costs equal networkx's
// Dijkstra, computed at test time.
using KorvaTestHost;
using System.Collections.Generic;
using System.Globalization;
using System.Text;
using NUnit.Framework;
using Pathfinding;
using Random = System.Random;

namespace PathSearchTests
{
    [TestFixture]
    public class SearchTests
    {
        // The search loop of a path: the start is reached with g 0; -1 when the target cannot be
        // reached.
        static int Search(PathNode start, PathNode target, Path path, NodeBinaryHeap open)
        {
            open.count = 1;
            start.searchId = path.searchId;
            start.parent = null;
            start.g = 0;
            start.ComputeH(target.position, path.heuristicKind, path.heuristicWeight);
            PathNode current = start;
            while (current != target)
            {
                current.ExpandNeighbours(open, target.position, path);
                if (open.count <= 1)
                    return -1;
                current = open.RemoveMin();
            }
            return current.g;
        }

        const string kDijkstraOracle = @"
import sys
import networkx as nx
graph = None
for line in sys.stdin:
    f = line.split()
    if f[0] == 'g':
        graph = nx.DiGraph()
        graph.add_nodes_from(range(int(f[1])))
    elif f[0] == 'e':
        graph.add_edge(int(f[1]), int(f[2]), weight=int(f[3]))
    else:
        try:
            print(nx.dijkstra_path_length(graph, int(f[1]), int(f[2])))
        except nx.NetworkXNoPath:
            print(-1)
";

        [Test]
        public void SearchCostsEqualDijkstraOnRandomGraphs()
        {
            Random random = new Random(1996);
            StringBuilder input = new StringBuilder();
            List<int> costs = new List<int>();
            List<string> cases = new List<string>();
            NodeBinaryHeap open = new NodeBinaryHeap(4096);
            Path path = new Path();
            int searchId = 0;
            for (int graph = 0; graph < 200; graph++)
            {
                int n = random.Next(2, 40);
                // Half the graphs search with the Euclidean heuristic over node positions, with
                // every link at least its straight length plus 2, which keeps the rounded
                // heuristic consistent; the others search with none.
                bool euclidean = graph % 2 == 1;
                PathNode[] nodes = new PathNode[n];
                for (int i = 0; i < n; i++)
                {
                    nodes[i] = new PathNode();
                    nodes[i].walkable = random.Next(10) != 0;
                    nodes[i].penalty = random.Next(4) == 0 ? 0 : random.Next(0, 60);
                    nodes[i].position =
                        new Int3(random.Next(-1000, 1000), random.Next(-50, 50), random.Next(-1000, 1000));
                }
                input.Append("g ").Append(n).Append('\n');
                int edges = random.Next(0, n * 4);
                for (int e = 0; e < edges; e++)
                {
                    int a = random.Next(n), b = random.Next(n);
                    if (a == b || nodes[a].HasLink(nodes[b]))
                        continue;
                    int cost = random.Next(0, 200);
                    if (euclidean)
                        cost += (nodes[a].position - nodes[b].position).CostLength + 2;
                    nodes[a].AddLink(nodes[b], cost);
                    // An unwalkable node is never entered.
                    if (nodes[b].walkable)
                        input.AppendFormat(CultureInfo.InvariantCulture, "e {0} {1} {2}\n", a, b,
                                           cost + nodes[b].penalty);
                }
                path.heuristicKind = euclidean ? HeuristicKind.Euclidean : HeuristicKind.None;
                for (int pair = 0; pair < 6; pair++)
                {
                    int s = random.Next(n), t = random.Next(n);
                    path.searchId = ++searchId;
                    costs.Add(Search(nodes[s], nodes[t], path, open));
                    cases.Add("graph " + graph + " from " + s + " to " + t);
                    input.AppendFormat(CultureInfo.InvariantCulture, "q {0} {1}\n", s, t);
                }
            }
            string[] expected = PythonOracle.Run(kDijkstraOracle, input.ToString());
            Assert.AreEqual(costs.Count, expected.Length);
            int reached = 0;
            for (int i = 0; i < costs.Count; i++)
            {
                Assert.AreEqual(expected[i], costs[i].ToString(CultureInfo.InvariantCulture), cases[i]);
                if (costs[i] > 0)
                    reached++;
            }
            Assert.Greater(reached, costs.Count / 3, "most pairs are connected");
        }
    }
}
