// Runs an independent computation in Debian's Python (not a PATH shim, which may lack numpy):
// the script reads the cases on standard input and prints one answer per line.
using System;
using System.Diagnostics;
using System.IO;
using System.Text;
using System.Threading;

namespace KorvaTestHost
{
    public static class PythonOracle
    {
        const string kPython = "/usr/bin/python3";

        public static string[] Run(string script, string input)
        {
            string file = Path.Combine(Path.GetTempPath(), "korva-oracle-" + Guid.NewGuid().ToString("N") + ".py");
            File.WriteAllText(file, script);
            try
            {
                ProcessStartInfo start = new ProcessStartInfo(kPython, "\"" + file + "\"");
                start.UseShellExecute = false;
                start.RedirectStandardInput = true;
                start.RedirectStandardOutput = true;
                start.RedirectStandardError = true;
                start.StandardOutputEncoding = Encoding.ASCII;
                using (Process process = Process.Start(start))
                {
                    // Feed the input while the output is read, so neither pipe fills up.
                    Thread writer = new Thread(() => {
                        process.StandardInput.Write(input);
                        process.StandardInput.Close();
                    });
                    writer.Start();
                    string errors = null;
                    Thread errorReader = new Thread(() => { errors = process.StandardError.ReadToEnd(); });
                    errorReader.Start();
                    string output = process.StandardOutput.ReadToEnd();
                    writer.Join();
                    errorReader.Join();
                    process.WaitForExit();
                    if (process.ExitCode != 0)
                        throw new InvalidOperationException("the oracle failed: " + errors);
                    return output.Split(new[] { '\n' }, StringSplitOptions.RemoveEmptyEntries);
                }
            }
            finally
            {
                File.Delete(file);
            }
        }
    }
}
