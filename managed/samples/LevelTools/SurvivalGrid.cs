// The grids the shipped levels' units walk on, over the floor's layer with obstacles on a layer of
// their own. A level's build bakes the grid's settings into the level's path finder, which scans
// the grid when the level starts.
using KorvaEngine;
using Pathfinding;

namespace LevelTools
{
    // The survival level: 100 x 100 cells around the squad's start.
    public static class SurvivalGrid
    {
        public const int ObstacleLayer = 20;
        public const int GroundLayer = 8;
        public const float ShapeDiameter = 0.6f;  // the soldiers' capsule

        // The grid's id is fixed, so that every bake of the level gives the same bytes.
        static readonly System.Guid Id = new System.Guid("5e1f0a3c-7b2d-4c61-9a84-0d3e6f21b7c5");

        public static GridGraphType Add(PathFinder finder)
        {
            return GridSettings.Add(finder, Id, new Vector3(0f, 0f, 0f), 100f, 1f);
        }

        public static byte[] Settings()
        {
            return GridSettings.Bytes(finder => Add(finder));
        }
    }

    // Every mission of the campaign: the map's whole area (x 0 to 400, z 0 to -400) in cells of
    // 4 units, so that a walk across it searches few nodes.
    public static class MissionGrid
    {
        public const float CellSize = 4f;
        public const float Side = 400f;

        static readonly System.Guid Id = new System.Guid("9c4b27e1-3f58-4d0a-b6e2-81a5c0d47f39");

        public static GridGraphType Add(PathFinder finder)
        {
            return GridSettings.Add(finder, Id, new Vector3(200f, 0f, -200f), Side, CellSize);
        }

        public static byte[] Settings()
        {
            return GridSettings.Bytes(finder => Add(finder));
        }
    }

    static class GridSettings
    {
        // A new graph draws a random id when it is first saved; a baked grid carries the level's own
        // id instead, so that the bake gives the same bytes in every build.
        public static GridGraphType Add(PathFinder finder, System.Guid id, Vector3 centre, float side, float cellSize)
        {
            GridGraphType grid = (GridGraphType)finder.graphStore.AddGraphOfType(typeof(GridGraphType));
            grid.GraphId = id;
            grid.gridCenter = centre;
            grid.requestedSize = new Vector2(side, side);
            grid.cellSize = cellSize;
            grid.collisionTester.obstacleLayers = 1 << SurvivalGrid.ObstacleLayer;
            grid.collisionTester.groundLayers = 1 << SurvivalGrid.GroundLayer;
            grid.collisionTester.shapeDiameter = SurvivalGrid.ShapeDiameter;
            return grid;
        }

        // The grid's settings only, as the path finder stores them.
        public static byte[] Bytes(System.Action<PathFinder> add)
        {
            PathFinder finder = PathFinder.current;
            if (finder == null) throw new System.InvalidOperationException("the level has no path finder");
            add(finder);
            return finder.graphStore.SaveGraphsToBytes(new PathGraphSerializer(finder));
        }
    }
}
