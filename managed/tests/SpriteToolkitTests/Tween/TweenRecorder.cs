// A receiver of tween messages: records each message's name, argument, frame and game time.
using System.Collections.Generic;
using KorvaEngine;

namespace SpriteToolkitTests
{
    public class TweenRecorder : MonoBehaviour
    {
        public const string Began = "Began";
        public const string Stepped = "Stepped";
        public const string Finished = "Finished";

        public struct Entry
        {
            public string message;
            public object arg;
            public int frame;
            public float time;
            public int registryCount;
        }

        public readonly List<Entry> entries = new List<Entry>();

        void Record(string message, object arg)
        {
            entries.Add(new Entry { message = message, arg = arg, frame = Time.frameCount, time = Time.time,
                                    registryCount = Tween.registry.Count });
        }

        void OnTweenBegan(object arg) { Record(Began, arg); }
        void OnTweenStepped(object arg) { Record(Stepped, arg); }
        void OnTweenFinished(object arg) { Record(Finished, arg); }

        public List<Entry> Of(string message)
        {
            return entries.FindAll(e => e.message == message);
        }

        public List<float> StepValues()
        {
            return Of(Stepped).ConvertAll(e => (float)e.arg);
        }
    }
}
