// The oracle script of these tests and a unique scratch folder per test process.
using System;
using System.IO;
using KorvaTestHost;

namespace PathUtilityTests
{
    public static class UtilityOracle
    {
        public static string[] Run(string mode, string data)
        {
            string script = Environment.GetEnvironmentVariable("KORVA_UTILITY_ORACLE");
            if (string.IsNullOrEmpty(script))
                throw new InvalidOperationException("KORVA_UTILITY_ORACLE names no oracle script");
            return PythonOracle.Run(File.ReadAllText(script), mode + "\n" + data);
        }

        public static string NewFolder()
        {
            string folder = Path.Combine(Path.GetTempPath(), "korva-utilities-" + Guid.NewGuid().ToString("N"));
            Directory.CreateDirectory(folder);
            return folder;
        }
    }
}
