// The grid the survival level's units walk on: 100 x 100 cells around the squad's start over the
// floor's layer, obstacles on a layer of their own. The level build bakes its settings into the
// level's path finder, which scans the grid when the level starts.
using KorvaEngine;
using Pathfinding;

namespace LevelTools
{
    public static class SurvivalGrid
    {
        public const int ObstacleLayer = 20;
        public const int GroundLayer = 8;
        public const float ShapeDiameter = 0.6f;  // the soldiers' capsule

        public static GridGraphType Add(PathFinder finder)
        {
            GridGraphType grid = (GridGraphType)finder.graphStore.AddGraphOfType(typeof(GridGraphType));
            grid.gridCenter = new Vector3(0f, 0f, 0f);
            grid.requestedSize = new Vector2(100f, 100f);
            grid.collisionTester.obstacleLayers = 1 << ObstacleLayer;
            grid.collisionTester.groundLayers = 1 << GroundLayer;
            grid.collisionTester.shapeDiameter = ShapeDiameter;
            return grid;
        }

        // The grid's settings only, as the path finder stores them.
        public static byte[] Settings()
        {
            PathFinder finder = PathFinder.current;
            if (finder == null) throw new System.InvalidOperationException("the level has no path finder");
            Add(finder);
            return finder.graphStore.SaveGraphsToBytes(new PathGraphSerializer(finder));
        }
    }
}
