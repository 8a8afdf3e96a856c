// The controller object's picture popups. Only the HUD marker is here yet: it records each marker
// asked for until the panel's own issue shows them.
using System.Collections.Generic;
using KorvaEngine;

public class HudTexturePanel : MonoBehaviour
{
    public struct ShownMarker
    {
        public int kind;
        public float duration;  // seconds
        public Vector3 position;
        public int count;
        public float time;      // Time.time when asked
    }

    public readonly List<ShownMarker> markers = new List<ShownMarker>();

    public void ShowMarker(int kind, float duration, Vector3 position, int count)
    {
        ShownMarker marker = new ShownMarker();
        marker.kind = kind;
        marker.duration = duration;
        marker.position = position;
        marker.count = count;
        marker.time = Time.time;
        markers.Add(marker);
    }
}
