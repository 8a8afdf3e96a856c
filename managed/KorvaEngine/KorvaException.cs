// The exception native callbacks raise for errors the engine detects in a script's request.
using System;
using System.Runtime.Serialization;

namespace KorvaEngine
{
    [Serializable]
    public class KorvaException : SystemException
    {
        const int kResult = unchecked((int)0x80004003);

        public KorvaException() : base("A Korva engine error occurred.")
        {
            HResult = kResult;
        }

        public KorvaException(string message) : base(message)
        {
            HResult = kResult;
        }

        protected KorvaException(SerializationInfo info, StreamingContext context) : base(info, context)
        {
        }
    }
}
