// Test-only internal calls that korva-testhost registers: what the engine log received, and
// native raises and objects to exercise the managed side against.
using System.Runtime.CompilerServices;

namespace KorvaEngineTests
{
    public static class NativeProbe
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string LastLogMessage();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string LastLogFile();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int LastLogMode();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int LastLogInstanceID();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int LogCount();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern string ConsoleText();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void ClearLog();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void RaiseNull();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void RaiseKorva(string message);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void RaiseKorvaOfLength(int length);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void RaiseOutOfRange(int index);
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern KorvaEngine.Object CreateObject();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void DestroyObject(KorvaEngine.Object o);
    }
}
