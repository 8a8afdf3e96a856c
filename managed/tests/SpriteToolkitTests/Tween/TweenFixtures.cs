// Building value tweens and their receivers for the tests, and clearing up after each test.
using System.Collections;
using KorvaEngine;
using KorvaTestHost;

namespace SpriteToolkitTests
{
    public static class TweenFixtures
    {
        public const string BeganMethod = "OnTweenBegan";
        public const string SteppedMethod = "OnTweenStepped";
        public const string FinishedMethod = "OnTweenFinished";
        // The receivers take one argument: the engine calls them only when one is passed.
        public const string BeganArg = "began";
        public const string FinishedArg = "finished";

        // A float value tween's table reporting to the recorder on its host, as an entry point
        // would hand it to Attach; `more` adds or overrides keys.
        public static Hashtable ValueFloat(float from, float to, params object[] more)
        {
            Hashtable table = Tween.MakeArgs(Tween.Keys.From, from, Tween.Keys.To, to,
                                             Tween.Keys.Easing, Tween.EasingKind.Linear,
                                             Tween.Keys.OnBegin, BeganMethod, Tween.Keys.OnStep, SteppedMethod,
                                             Tween.Keys.OnFinish, FinishedMethod,
                                             Tween.Keys.OnBeginArg, BeganArg, Tween.Keys.OnFinishArg, FinishedArg);
            for (int i = 0; i + 1 < more.Length; i += 2)
                table[more[i]] = more[i + 1];
            table = Tween.NormalizeArgs(table);
            table[Tween.Keys.Kind] = Tween.Kinds.Value;
            table[Tween.Keys.Variant] = Tween.Variants.Float;
            return table;
        }

        // A table of any kind that waits long before it begins (kinds without a preparation yet
        // must not step).
        public static Hashtable Waiting(string kind, string variant, params object[] more)
        {
            Hashtable table = Tween.MakeArgs(Tween.Keys.Delay, 100f);
            for (int i = 0; i + 1 < more.Length; i += 2)
                table[more[i]] = more[i + 1];
            table = Tween.NormalizeArgs(table);
            table[Tween.Keys.Kind] = kind;
            if (variant != null) table[Tween.Keys.Variant] = variant;
            return table;
        }

        public static GameObject Host(string name, out TweenRecorder recorder)
        {
            GameObject host = new GameObject(name);
            recorder = host.AddComponent<TweenRecorder>();
            return host;
        }

        public static Tween Start(GameObject host, Hashtable table)
        {
            Tween.Attach(host, table);
            foreach (Tween tween in host.GetComponents<Tween>())
                if (tween.args == table) return tween;
            return null;
        }

        // Steps frames until the recorder holds `count` messages of the kind (at most `limit`).
        public static int StepUntil(TweenRecorder recorder, string message, int count, int limit)
        {
            int frames = 0;
            while (recorder.Of(message).Count < count && frames < limit)
            {
                EngineHost.StepFrames(1);
                ++frames;
            }
            return frames;
        }

        public static void Clear()
        {
            EngineHost.SetTimeScale(1);
            Tween.Stop();
            Tween.registry.Clear();
            foreach (TweenRecorder recorder in Object.FindObjectsOfType(typeof(TweenRecorder)))
                Object.Destroy(recorder.gameObject);
            EngineHost.StepFrames(1);
        }
    }
}
