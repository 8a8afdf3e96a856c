// A text writer that forwards everything written to it to the engine console. Nothing installs
// it unless script code calls Install.
using System.IO;
using System.Runtime.CompilerServices;
using System.Text;

namespace KorvaEngine
{
    public class KorvaLogWriter : TextWriter
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void WriteStringToKorvaLog(string text);

        public static void Install()
        {
            System.Console.SetOut(new KorvaLogWriter());
        }

        public override Encoding Encoding
        {
            get { return Encoding.UTF8; }
        }

        public override void Write(char value)
        {
            WriteStringToKorvaLog(value.ToString());
        }

        public override void Write(string text)
        {
            WriteStringToKorvaLog(text);
        }
    }

    // Routes the class library's standard output into the engine console when called.
    public sealed class ClassLibraryInitializer
    {
        public static void Init()
        {
            KorvaLogWriter.Install();
        }
    }
}
