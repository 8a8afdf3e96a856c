// What the animations of a test did, in order: start and completion callbacks and the kinds'
// hooks, as short words a test compares with one string.
using System.Collections.Generic;
using System.Globalization;
using KorvaEngine;
using KorvaTestHost;

namespace SpriteAnimationTests
{
    public class AnimationLog
    {
        public readonly List<string> events = new List<string>();
        public readonly AnimationCallback started;
        public readonly AnimationCallback ended;

        public AnimationLog()
        {
            started = a => events.Add("start");
            ended = a => events.Add("end");
        }

        public void Add(string word)
        {
            events.Add(word);
        }

        public int Count(string word)
        {
            int n = 0;
            foreach (string e in events)
                if (e == word) ++n;
            return n;
        }

        // The events since the last call, then the value (two decimals).
        public string Take(float value)
        {
            string words = string.Join(" ", events.ToArray());
            events.Clear();
            string number = value.ToString("F2", CultureInfo.InvariantCulture);
            return words.Length > 0 ? words + " " + number : number;
        }

        public override string ToString()
        {
            return string.Join(" ", events.ToArray());
        }
    }

    // A position tween that also logs its delay and repeat hooks.
    public class ProbeTween : PositionTween
    {
        public AnimationLog log;

        public override void OnDelayElapsed()
        {
            log.Add("delay");
            base.OnDelayElapsed();
        }

        public override void OnRepeat()
        {
            log.Add("repeat");
            base.OnRepeat();
        }
    }

    public static class Scenes
    {
        // Makes sure the scheduler's loop runs, so that starting an animation steps nothing until
        // the next frame.
        public static void RunLoop()
        {
            GameObject warm = new GameObject("Warm-up");
            PositionTween.Do(warm, EZAnimation.VALUE_MODE.To, Vector3.one, EZAnimation.Linear, 0, 0, null, null);
            EngineHost.StepFrames(2);
            Object.Destroy(warm);
            EngineHost.StepFrames(1);
        }

        // Stops whatever a test left running and lets the loop pool what finished.
        public static void Clear()
        {
            AnimationScheduler.Instance.StopAll();
            EngineHost.StepFrames(1);
        }

        public const float Tolerance = 1e-4f;
    }
}
