// Turns runtime stack traces into the engine's frame lines: "Method (Parameters) (at file:line)",
// with the project folder removed from file names. The host calls it for every logged exception
// and takes the file and line of the record from the first "(at " of the processed trace.
using System;
using System.Diagnostics;
using System.Reflection;
using System.Text;

namespace KorvaEngine
{
    public class StackTraceUtility
    {
        const string kSeparator = "\n";
        const string kFramePrefix = "at ";
        const string kLocationMarker = " in ";
        const string kLocationStart = " (at ";
        // Frames the runtime prints for code it has no method for.
        const string kRuntimeInternalFrame = "at <unknown>";
        // Below this frame only the engine's own reflective entry into script code follows.
        const string kEngineInternalFrame = "at KorvaEngine.SetupCoroutine";
        // Frames of the engine assembly that carry no file information.
        const string kEngineCallFrameStart = "at KorvaEngine.";
        const string kEngineCallFrameEnd = ":0";
        static readonly string[] kRuntimeWrapperMarkers = {
            "(wrapper managed-to-native)", "(wrapper runtime-invoke)", "(wrapper delegate-invoke)"
        };
        static readonly string[] kRuntimeFramePrefixes = {
            "System.", "Mono.", "Microsoft.", "Interop", "(wrapper", "<Module>"
        };

        static string projectRoot;

        static StackTraceUtility()
        {
            projectRoot = "";
        }

        public static void SetProjectFolder(string folder)
        {
            projectRoot = folder;
        }

        public static string ExtractStackTrace()
        {
            return FormatStackTraceFrames(new StackTrace(1, true));
        }

        // Whether the frame text (with or without the leading "at ") belongs to the runtime or the
        // core library.
        public static bool IsRuntimeFrameText(object name)
        {
            string text = (string)name;
            if (text.StartsWith(kFramePrefix, StringComparison.Ordinal))
                text = text.Substring(kFramePrefix.Length);
            foreach (string prefix in kRuntimeFramePrefixes)
            {
                if (text.StartsWith(prefix, StringComparison.Ordinal))
                    return true;
            }
            return false;
        }

        public static string ExceptionToText(object exception)
        {
            string message;
            string stackTrace;
            ExtractStringFromExceptionInternal(exception, out message, out stackTrace);
            return message + kSeparator + stackTrace;
        }

        public static void ExtractStringFromExceptionInternal(object exceptionObject, out string message,
                                                              out string stackTrace)
        {
            if (exceptionObject == null)
                throw new ArgumentException("ExtractStringFromException called with a null exception");
            Exception exception = exceptionObject as Exception;
            if (exception == null)
                throw new ArgumentException(
                    "ExtractStringFromException called with an object that is not an exception");

            message = Describe(exception);
            StringBuilder trace = new StringBuilder(512);
            for (Exception current = exception; current != null; current = current.InnerException)
            {
                if (current != exception)
                    trace.Append("Inner exception: ").Append(Describe(current)).Append(kSeparator);
                string text = current.StackTrace;
                if (!string.IsNullOrEmpty(text))
                {
                    trace.Append(text);
                    if (!text.EndsWith(kSeparator, StringComparison.Ordinal))
                        trace.Append(kSeparator);
                }
            }
            trace.Append(FormatStackTraceFrames(new StackTrace(1, true)));
            stackTrace = trace.ToString();
        }

        static string Describe(Exception exception)
        {
            string name = exception.GetType().Name;
            string text = exception.Message;
            if (string.IsNullOrEmpty(text))
                return name;
            return name + ": " + text;
        }

        public static string PostprocessStacktrace(string oldString, bool stripEngineInternalInformation)
        {
            if (oldString == null)
                return string.Empty;
            string[] lines = oldString.Split('\n');
            for (int i = 0; i < lines.Length; i++)
                lines[i] = lines[i].Trim();

            StringBuilder result = new StringBuilder(oldString.Length);
            for (int i = 0; i < lines.Length; i++)
            {
                string line = lines[i];
                if (line.Length == 0 || line[0] == '\n')
                    continue;
                if (line.StartsWith(kRuntimeInternalFrame, StringComparison.Ordinal))
                    continue;
                if (stripEngineInternalInformation && line.StartsWith(kEngineInternalFrame, StringComparison.Ordinal))
                    break;
                if (stripEngineInternalInformation && i + 1 < lines.Length && IsRuntimeFrameText(line) &&
                    IsRuntimeFrameText(lines[i + 1]))
                    continue;
                if (ContainsWrapperMarker(line))
                    continue;
                if (stripEngineInternalInformation &&
                    line.StartsWith(kEngineCallFrameStart, StringComparison.Ordinal) &&
                    line.EndsWith(kEngineCallFrameEnd, StringComparison.Ordinal))
                    continue;

                if (line.StartsWith(kFramePrefix, StringComparison.Ordinal))
                    line = line.Substring(kFramePrefix.Length);
                line = RemoveBracketBeforeLocation(line);
                result.Append(RewriteLocation(line)).Append(kSeparator);
            }
            return result.ToString();
        }

        static bool ContainsWrapperMarker(string line)
        {
            foreach (string marker in kRuntimeWrapperMarkers)
            {
                if (line.IndexOf(marker, StringComparison.Ordinal) >= 0)
                    return true;
            }
            return false;
        }

        // "Method () [0x00007] in file:2" loses "[0x00007] ".
        static string RemoveBracketBeforeLocation(string line)
        {
            int location = line.LastIndexOf(kLocationMarker, StringComparison.Ordinal);
            if (location < 0)
                return line;
            int close = line.LastIndexOf(']', location);
            if (close < 0 || close + 1 != location)
                return line;
            int open = line.LastIndexOf('[', close);
            if (open < 0)
                return line;
            int start = open > 0 && line[open - 1] == ' ' ? open - 1 : open;
            return line.Substring(0, start) + line.Substring(close + 1);
        }

        static string StripProjectRoot(string text)
        {
            text = text.Replace('\\', '/');
            if (!string.IsNullOrEmpty(projectRoot))
                text = text.Replace(projectRoot, "");
            return text;
        }

        static string RewriteLocation(string line)
        {
            line = StripProjectRoot(line);
            int marker = line.LastIndexOf(kLocationMarker, StringComparison.Ordinal);
            if (marker < 0)
                return line;
            string head = line.Substring(0, marker);
            string location = line.Substring(marker + kLocationMarker.Length).Trim();
            // "<assembly id>:0": the runtime has no file information for this frame.
            if (location.StartsWith("<", StringComparison.Ordinal))
                return head;
            return head + kLocationStart + location + ")";
        }

        public static string FormatStackTraceFrames(StackTrace stackTrace)
        {
            StringBuilder result = new StringBuilder(255);
            for (int i = 0; i < stackTrace.FrameCount; i++)
            {
                StackFrame frame = stackTrace.GetFrame(i);
                MethodBase method = frame.GetMethod();
                if (method == null)
                    continue;
                Type type = method.DeclaringType;
                if (type == null)
                    continue;
                result.Append(type.FullName).Append('.').Append(method.Name).Append(" (");
                ParameterInfo[] parameters = method.GetParameters();
                for (int p = 0; p < parameters.Length; p++)
                {
                    if (p != 0)
                        result.Append(", ");
                    result.Append(parameters[p].ParameterType.Name);
                }
                result.Append(')');
                string file = frame.GetFileName();
                if (!string.IsNullOrEmpty(file))
                {
                    result.Append(kLocationStart).Append(StripProjectRoot(file)).Append(':')
                          .Append(frame.GetFileLineNumber()).Append(')');
                }
                result.Append(kSeparator);
            }
            return result.ToString();
        }
    }
}
