// Work the engine finishes after the call that started it. Made only by the engine, which
// stores the native operation's address; the object holds one reference on it until collected.
// Yielding it in a coroutine waits until it is done.
using System;
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    public class AsyncOperation
    {
#pragma warning disable 169, 649
        internal IntPtr nativeOperation;
#pragma warning restore 169, 649

        public extern bool isDone
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void InternalDestroy();

        ~AsyncOperation()
        {
            InternalDestroy();
        }
    }

    // The loading of an asset bundle.
    public sealed class AssetBundleCreateRequest : AsyncOperation
    {
        public AssetBundleCreateRequest()
        {
        }

        // The bundle once it is loaded; null before.
        public extern AssetBundle assetBundle
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }

    // The loading of an asset from an asset bundle.
    public sealed class AssetBundleRequest : AsyncOperation
    {
        public AssetBundleRequest()
        {
        }
    }
}
