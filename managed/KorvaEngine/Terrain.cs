// The terrain component as scripts see it: it keeps its terrain data and two shared lists for
// whoever walks the terrains of a scene; the API itself never reads them.
using System.Collections;

namespace KorvaEngine
{
    public sealed class Terrain : Component
    {
        // Written by the engine, not by this class: the terrain data of an enabled terrain, and
        // the active terrain (the one enabled last that is still enabled, else null).
#pragma warning disable 414, 649
        TerrainData m_TerrainData;

        static ArrayList s_ActiveTerrains;
        static ArrayList s_TempTerrains;
        static Terrain s_ActiveTerrain;
#pragma warning restore 414, 649

        static Terrain()
        {
            s_ActiveTerrains = new ArrayList();
            s_TempTerrains = new ArrayList();
        }

        public static Terrain GetSharedField()
        {
            return s_ActiveTerrain;
        }

        public TerrainData GetFirstField()
        {
            return m_TerrainData;
        }

        public Vector3 GetPosition()
        {
            return transform.position;
        }
    }
}
