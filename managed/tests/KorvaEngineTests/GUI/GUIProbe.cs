// A behaviour whose OnGUI runs what the test hands it, with a skin made in managed code, and
// records the event types it saw.
using System;
using System.Collections.Generic;
using KorvaEngine;

namespace GUITests
{
    public class GUIProbe : MonoBehaviour
    {
        [NonSerialized] public Action draw;
        // Made in managed code only (no engine object), so compared by reference.
        [NonSerialized] public GUISkin skin;
        public readonly List<EventType> seen = new List<EventType>();

        void OnGUI()
        {
            seen.Add(Event.current.rawType);
            if (!ReferenceEquals(skin, null))
                GUI.skin = skin;
            if (draw != null)
                draw();
        }
    }
}
