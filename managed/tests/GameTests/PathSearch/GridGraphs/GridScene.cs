// What the grid tests share: a path finder of their own, grids configured as the generated
// levels need them, the obstacle layer, small physics fixtures built through the script API,
// and the oracle script that reads the level description back in Python.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Text;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;
using Pathfinding;
using PathSearchTests;

namespace GridGraphTests
{
    public static class GridScene
    {
        public const int kObstacleLayer = 8;
        public const int kObstacleMask = 1 << kObstacleLayer;
        public const int kGroundMask = 1;        // the default layer
        public const float kShapeDiameter = 0.6f; // the capsule the levels are generated for

        static string Folder
        {
            get
            {
                string folder = Environment.GetEnvironmentVariable("KORVA_GRID_LEVELS");
                Assert.IsNotNull(folder, "KORVA_GRID_LEVELS names the folder of levels.txt");
                return folder;
            }
        }

        public static string Description
        {
            get { return System.IO.Path.Combine(Folder, "levels.txt"); }
        }

        // The oracle's answer lines for one mode line and its data.
        public static string[] Oracle(string mode, string data)
        {
            return PythonOracle.Run(File.ReadAllText(System.IO.Path.Combine(Folder, "grid_oracle.py")),
                                    mode + "\n" + data);
        }

        // A started path finder on an object of its own, quiet unless something fails.
        public static PathFinder StartFinder()
        {
            GameObject holder = new GameObject("Grid Path Finder");
            holder.active = false;
            PathFinder finder = holder.AddComponent<PathFinder>();
            finder.graphStore = new PathGraphStore();
            finder.logDetail = PathLogDetail.ErrorsOnly;
            finder.scanAtStart = false;
            holder.active = true;
            return finder;
        }

        public static void StopFinder(PathFinder finder)
        {
            if (finder != null)
                UnityDestroy(finder.gameObject);
            EngineHost.StepFrames(1);
            GridGraphNode.registeredGraphs = null;
        }

        static void UnityDestroy(KorvaEngine.Object o)
        {
            KorvaEngine.Object.Destroy(o);
        }

        // A grid of the finder's store over the given area, probing as the levels are made for.
        public static GridGraphType AddGrid(PathFinder finder, Vector3 centre, float width, float depth)
        {
            GridGraphType grid = (GridGraphType)finder.graphStore.AddGraphOfType(typeof(GridGraphType));
            grid.gridCenter = centre;
            grid.requestedSize = new Vector2(width, depth);
            grid.collisionTester.obstacleLayers = kObstacleMask;
            grid.collisionTester.groundLayers = kGroundMask;
            grid.collisionTester.shapeDiameter = kShapeDiameter;
            return grid;
        }

        // Physics fixtures: a box or sphere on a layer, in the physics scene once frames ran.
        public static GameObject Box(Vector3 centre, Vector3 size, int layer)
        {
            GameObject box = GameObject.CreatePrimitive(PrimitiveShape.Cube);
            box.transform.position = centre;
            box.transform.localScale = size;
            box.layer = layer;
            return box;
        }

        public static GameObject Ball(Vector3 centre, float radius, int layer)
        {
            GameObject ball = GameObject.CreatePrimitive(PrimitiveShape.Sphere);
            ball.transform.position = centre;
            ball.transform.localScale = Vector3.one * (radius * 2f);
            ball.layer = layer;
            return ball;
        }

        public static void Settle()
        {
            EngineHost.StepFrames(2);
        }

        public static void Remove(IEnumerable<GameObject> objects)
        {
            foreach (GameObject o in objects)
                if (o != null)
                    UnityDestroy(o);
            EngineHost.StepFrames(1);
        }

        // "walkable:height" per cell, a row a line, for the links oracle.
        public static string CellsText(GridGraphType grid)
        {
            StringBuilder text = new StringBuilder();
            for (int z = 0; z < grid.cellsZ; z++)
            {
                for (int x = 0; x < grid.cellsX; x++)
                {
                    GridGraphNode node = grid.cells[z * grid.cellsX + x];
                    text.Append(x == 0 ? "" : " ").Append(node.walkable ? "1:" : "0:")
                        .Append(node.position.y.ToString(CultureInfo.InvariantCulture));
                }
                text.Append('\n');
            }
            return text.ToString();
        }

        // "bits:penalty" per cell, a row a line, for the paths oracle.
        public static string LinksText(GridGraphType grid)
        {
            StringBuilder text = new StringBuilder();
            for (int z = 0; z < grid.cellsZ; z++)
            {
                for (int x = 0; x < grid.cellsX; x++)
                {
                    GridGraphNode node = grid.cells[z * grid.cellsX + x];
                    text.Append(x == 0 ? "" : " ").Append(node.gridLinks).Append(':').Append(node.penalty);
                }
                text.Append('\n');
            }
            return text.ToString();
        }

        public static string LinksMode(GridGraphType grid)
        {
            return "links " + grid.cellsX + " " + grid.cellsZ + " " +
                   grid.climbLimit.ToString("R", CultureInfo.InvariantCulture) + " " +
                   (grid.neighbourMode == NeighbourMode.Eight ? 1 : 0) + " " + (grid.allowCornerCutting ? 1 : 0);
        }

        public static string F(float value)
        {
            return value.ToString("R", CultureInfo.InvariantCulture);
        }

        public static float ParseF(string text)
        {
            return float.Parse(text, CultureInfo.InvariantCulture);
        }
    }
}
