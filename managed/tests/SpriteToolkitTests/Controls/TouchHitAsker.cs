// A behaviour that asks the UI manager, in its own update, about fingers whose touch ends in that
// frame: made before the manager, it updates before the manager's own poll and dispatch.
using System.Collections.Generic;
using KorvaEngine;

namespace SpriteToolkitTests
{
    public class TouchHitAsker : MonoBehaviour
    {
        public UIManager manager;
        public int[] fingers = new int[0];
        // "finger:answer" for each asked finger, in the frames in which a touch ended.
        public readonly List<string> answers = new List<string>();

        void Update()
        {
            if (manager == null) return;
            bool ended = false;
            for (int t = 0; t < Input.touchCount; ++t) ended |= Input.GetTouch(t).phase == TouchPhase.Ended;
            if (!ended) return;
            foreach (int finger in fingers)
                answers.Add(finger + ":" + manager.TouchHitControl(finger));
        }
    }
}
