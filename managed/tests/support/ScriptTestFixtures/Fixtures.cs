// Managed side of the script host's native tests: methods with known signatures to call with
// coercion, exceptions thrown at known lines, a wrapper class for a fake native class, an
// enumerator for direct calls and a platform-invoke declaration.
using System;
using System.Collections;
using System.Runtime.InteropServices;

namespace KorvaEngine
{
    // Stands for the native test class "FakeNativeBase"; its native subclass has no managed class.
    public class FakeNativeBase : Object
    {
    }
}

namespace KorvaScriptFixtures
{
    public class Receiver
    {
        public static string lastCall = "";

        public void TakeInt(int value) { lastCall = "TakeInt " + value; }
        public void TakeFloat(float value) { lastCall = "TakeFloat " + value.ToString("R"); }
        public void TakeDouble(double value) { lastCall = "TakeDouble " + value.ToString("R"); }
        public void TakeLong(long value) { lastCall = "TakeLong " + value; }
        public void TakeString(string value) { lastCall = "TakeString " + value; }
        public void TakeObject(object value) { lastCall = "TakeObject " + value.GetType().Name; }
        public void TakeReceiver(Receiver value) { lastCall = "TakeReceiver " + value.GetType().Name; }
        public void TakeNothing() { lastCall = "TakeNothing"; }
        public void TakeTwo(int a, int b) { lastCall = "TakeTwo"; }
        public static void StaticTakeInt(int value) { lastCall = "StaticTakeInt " + value; }
        public void Throw() { throw new InvalidOperationException("thrown on purpose"); }
        public string Echo(string value) { lastCall = "Echo " + value; return value + "!"; }
        public int Measure(string value) { lastCall = "Measure " + value; return value.Length; }
        public virtual void Announce(string value) { lastCall = "Announce " + value; }
        public void ThrowWith(string value) { throw new InvalidOperationException("thrown with " + value); }
    }

    public class DerivedReceiver : Receiver
    {
        public override void Announce(string value) { lastCall = "DerivedReceiver.Announce " + value; }
    }

    public class Constructed
    {
        public static int constructed;

        public Constructed() { constructed++; }
        public Constructed(int ignored) { constructed += 100; }
    }

    public class Bound
    {
        public IntPtr record;
    }

    public class Counter : IEnumerator
    {
        int remaining;

        public Counter(int count) { remaining = count; }
        public bool MoveNext() { return remaining-- > 0; }
        public object Current { get { return remaining; } }
        public void Reset() { }
    }

    public static class Entry
    {
        public static Counter MakeCounter(int count) { return new Counter(count); }

        public static int Identity(int value) { return value; }

        public static void ThrowNested()
        {
            try
            {
                throw new ArgumentException("inner problem");
            }
            catch (Exception e)
            {
                throw new InvalidOperationException("outer problem", e);
            }
        }

        [DllImport("__Internal")]
        static extern int isLantrelUIActive();

        [DllImport("__Internal")]
        static extern int noSuchEntryPoint();

        public static int CallIsLantrelUIActive() { return isLantrelUIActive(); }

        public static string CallMissingEntryPoint()
        {
            try
            {
                noSuchEntryPoint();
                return "resolved";
            }
            catch (Exception e)
            {
                return e.GetType().FullName;
            }
        }
    }
}
