// Logs where its object is at a given frame, to show what an animation did with it.
using KorvaEngine;

namespace MakeDataFixtures
{
    public class PositionReport : MonoBehaviour
    {
        public int frame = 31;

        void Update()
        {
            if (Time.frameCount != frame) return;
            Vector3 p = transform.localPosition;
            Debug.Log(string.Format("PositionReport {0}: {1:F1},{2:F1},{3:F1} at {4:F2} s", name, p.x,
                                    p.y, p.z, Time.time));
        }
    }
}
