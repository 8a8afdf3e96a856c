// Whether something is drawn where it belongs: the frame with it against the same frame without it,
// the clock standing still between the two, compared over its rectangle on the screen.
using KorvaEngine;

namespace KorvaTestHost
{
    public static class FrameDifference
    {
        // The screen rectangle (pixels from the bottom left) of a box as the camera shows it.
        public static Rect Around(Camera camera, Bounds box)
        {
            float x0 = float.MaxValue, y0 = float.MaxValue, x1 = float.MinValue, y1 = float.MinValue;
            for (int i = 0; i < 8; i++)
            {
                Vector3 corner = new Vector3((i & 1) != 0 ? box.max.x : box.min.x, (i & 2) != 0 ? box.max.y : box.min.y,
                                             (i & 4) != 0 ? box.max.z : box.min.z);
                Vector3 p = camera.WorldToScreenPoint(corner);
                x0 = Mathf.Min(x0, p.x);
                y0 = Mathf.Min(y0, p.y);
                x1 = Mathf.Max(x1, p.x);
                y1 = Mathf.Max(y1, p.y);
            }
            return Rect.FromMinMax(x0, y0, x1, y1);
        }

        // The screen rectangle of a GUI texture: its place on the screen and its pixel inset.
        public static Rect AroundGui(GUITexture picture)
        {
            Vector3 at = picture.transform.position;
            Rect inset = picture.pixelInset;
            return new Rect(at.x * Screen.width + inset.x, at.y * Screen.height + inset.y, inset.width, inset.height);
        }

        // The frames with the thing shown and without it (show(false), then show(true) again),
        // kept as name-with.png and name-without.png: of at most twelve by twelve pixels spread
        // over the rectangle clipped to the screen (each read opens the files), how many differ
        // and how many were compared; none compared when the rectangle is off the screen.
        public static int[] Count(string name, Rect where, System.Action<bool> show)
        {
            int x0 = Mathf.Max(0, Mathf.FloorToInt(where.xMin)), y0 = Mathf.Max(0, Mathf.FloorToInt(where.yMin));
            int x1 = Mathf.Min(Screen.width, Mathf.CeilToInt(where.xMax)),
                y1 = Mathf.Min(Screen.height, Mathf.CeilToInt(where.yMax));
            if (x1 - x0 < 2 || y1 - y0 < 2) return new[] { 0, 0 };
            // The process's id keeps side-by-side runs (other fixtures, other builds' suites) off each
            // other's pictures in a shared temporary folder.
            string own = name + "-" + System.Diagnostics.Process.GetCurrentProcess().Id;
            string with = own + "-with.png", without = own + "-without.png";
            EngineHost.SetTimeScale(0);
            try
            {
                EngineHost.StepFrames(2);
                if (!EngineHost.CaptureFrame(with)) return new[] { 0, 0 };
                show(false);
                EngineHost.StepFrames(2);
                if (!EngineHost.CaptureFrame(without)) return new[] { 0, 0 };
            }
            finally
            {
                show(true);
                EngineHost.SetTimeScale(1);
            }
            int differ = 0, seen = 0;
            int stepX = Mathf.Max(1, (x1 - x0) / 12), stepY = Mathf.Max(1, (y1 - y0) / 12);
            for (int y = y0; y < y1; y += stepY)
                for (int x = x0; x < x1; x += stepX)
                {
                    Color32 a = EngineHost.PixelOfScreen(with, x, y), b = EngineHost.PixelOfScreen(without, x, y);
                    if (Mathf.Abs(a.r - b.r) + Mathf.Abs(a.g - b.g) + Mathf.Abs(a.b - b.b) > 12) differ++;
                    seen++;
                }
            return new[] { differ, seen };
        }
    }
}
