// A text file imported as an asset.
using System;
using System.Runtime.CompilerServices;

namespace KorvaEngine
{
    public class TextAsset : Object
    {
        public extern string text
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public override string ToString()
        {
            return text;
        }
    }
}
