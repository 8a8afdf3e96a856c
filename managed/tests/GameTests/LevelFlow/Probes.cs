// Behaviours only these tests place: an element of the sprite toolkit's kind that records the
// camera it is given, and a counter of fixed steps.
using KorvaEngine;

namespace GameTests.LevelFlow
{
    public class CameraUserProbe : MonoBehaviour, ICameraUser
    {
        public Camera given;
        public int refreshes;

        public void RefreshCamera()
        {
            refreshes++;
        }

        public void SetCamera(Camera c)
        {
            given = c;
        }

        public Camera ViewCamera
        {
            get { return given; }
            set { given = value; }
        }
    }

    public class FixedStepCounter : MonoBehaviour
    {
        public int steps;
        public bool waited;

        void FixedUpdate()
        {
            steps++;
        }

        public System.Collections.IEnumerator WaitAWhile()
        {
            yield return new WaitForSeconds(0.1f);
            waited = true;
        }
    }

    // What scripts write to the engine log while it is open, by kind.
    public sealed class LogCapture : System.IDisposable
    {
        public readonly System.Collections.Generic.List<string> errors = new System.Collections.Generic.List<string>();
        public readonly System.Collections.Generic.List<string> plain = new System.Collections.Generic.List<string>();

        public LogCapture()
        {
            Application.RegisterLogCallback(OnLog);
        }

        void OnLog(string condition, string stackTrace, LogType type)
        {
            if (type == LogType.Error) errors.Add(condition);
            else if (type == LogType.Log) plain.Add(condition);
        }

        public void Dispose()
        {
            Application.RegisterLogCallback(null);
        }
    }
}
