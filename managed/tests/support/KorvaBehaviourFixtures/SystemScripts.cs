// Scripts that read terrain heights and the device, quality, layer and gizmo classes.
using System;
using System.Text;
using KorvaEngine;

namespace KorvaBehaviourFixtures
{
    public static class SystemApi
    {
        public static string Terrain(TerrainData terrain)
        {
            Vector3 size = terrain.size;
            Vector3 scale = terrain.heightmapScale;
            StringBuilder text = new StringBuilder();
            text.Append(terrain.heightmapWidth + "x" + terrain.heightmapHeight + "|");
            text.Append(scale.x + "," + scale.y + "," + scale.z + "|");
            text.Append(size.x + "," + size.y + "," + size.z + "|");
            float[,] all = terrain.GetHeights(0, 0, terrain.heightmapWidth, terrain.heightmapHeight);
            text.Append(all.GetLength(0) + "x" + all.GetLength(1) + "|");
            float[,] block = terrain.GetHeights(1, 2, 3, 2);
            // [y, x] is sample (1 + x, 2 + y).
            text.Append(block[0, 0].ToString("F6") + "," + block[1, 2].ToString("F6") + "|");
            text.Append(terrain.GetHeights(0, 0, 0, 0).Length + "|");
            text.Append(Api.Try(() => terrain.GetHeights(0, 0, terrain.heightmapWidth + 1, 1).Length.ToString()) + "|");
            text.Append(Api.Try(() => terrain.GetHeights(-1, 0, 1, 1).Length.ToString()) + "|");
            text.Append(Api.Try(() => terrain.GetHeights(0, 0, 1, -1).Length.ToString()) + "|");
            text.Append(Api.Try(() => terrain.GetHeights(1, 1, int.MaxValue, 1).Length.ToString()));
            return text.ToString();
        }

        public static string DestroyedTerrain(TerrainData terrain)
        {
            return Api.Try(() => terrain.heightmapWidth.ToString()) + "|" +
                   Api.Try(() => terrain.GetHeights(0, 0, 1, 1).Length.ToString());
        }

        public static string RenderTextures()
        {
            StringBuilder text = new StringBuilder();
            text.Append(SystemInfo.supportsRenderTextures + ":" + SystemInfo.supportsImageEffects + ":");
            for (int format = -1; format <= 13; format++)
                text.Append(SystemInfo.SupportsRenderTextureFormat(format) ? "1" : "0");
            return text.ToString();
        }

        public static string DeviceModel()
        {
            return SystemInfo.deviceModel;
        }

        public static string Quality()
        {
            int before = QualitySettings.pixelLightCount;
            QualitySettings.pixelLightCount = 7;
            return before + ":" + QualitySettings.pixelLightCount + ":" + QualitySettings.activeColorSpace;
        }

        public static string PixelLightCount()
        {
            return QualitySettings.pixelLightCount.ToString();
        }

        public static string Layers()
        {
            LayerMask mask = 1 << LayerMask.NameToLayer("Water");
            mask.value |= 1;
            int bits = mask;
            return LayerMask.NameToLayer("Default") + ":" + LayerMask.NameToLayer("Ignore Raycast") +
                   ":" + LayerMask.NameToLayer("No Such Layer") + ":" + bits;
        }

        public static string GizmosDoNothing()
        {
            Gizmos.color = new Color(1, 0, 0, 1);
            Gizmos.matrix = Matrix4x4.identity;
            Gizmos.DrawLine(Vector3.zero, Vector3.one);
            Gizmos.DrawWireCube(Vector3.zero, Vector3.one);
            Gizmos.DrawCube(Vector3.zero, Vector3.one);
            return "drawn";
        }
    }
}
