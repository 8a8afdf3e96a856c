// The shapes a level's load compiles ahead of their first call: a behaviour with a coroutine (a
// nested iterator class) and a closure, its generic base's instance, and a plain helper class
// beside generic classes and methods, which have no code until instantiated, and a class whose
// initializer says when it ran.
using System;
using System.Collections;
using KorvaEngine;

namespace KorvaBehaviourFixtures
{
    public class PrecompiledBase<T> : MonoBehaviour
    {
        public T kept;
        protected void Keep(T value) { kept = value; }
    }

    public class Precompiled : PrecompiledBase<int>
    {
        void Update()
        {
            Keep(PrecompiledHelper.Twice(3));
            Func<int, int> add = x => x + kept;
            Trace.Add("Precompiled " + add(1) + " " + PrecompiledCounter.made);
            StartCoroutine(Steps());
        }

        IEnumerator Steps()
        {
            yield return null;
        }
    }

    public static class PrecompiledHelper
    {
        public static int Twice(int value) { return value * 2; }
        public static T Same<T>(T value) { return value; }
    }

    // Without a static constructor its field's initializer runs when the runtime chooses: at the
    // class's first use or when code that reads the field is compiled.
    public static class PrecompiledCounter
    {
        public static int made = Make();

        static int Make()
        {
            Trace.Add("made");
            return 1;
        }
    }

    public class PrecompiledBox<T>
    {
        public T item;
        public T Get() { return item; }
    }
}
