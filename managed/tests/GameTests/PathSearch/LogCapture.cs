// Collects what scripts write to the engine log while it is open.
using System;
using System.Collections.Generic;
using KorvaEngine;

namespace PathSearchTests
{
    public sealed class LogCapture : IDisposable
    {
        public readonly List<string> messages = new List<string>();
        public readonly List<LogType> types = new List<LogType>();

        public LogCapture()
        {
            Application.RegisterLogCallback(OnLog);
        }

        void OnLog(string condition, string stackTrace, LogType type)
        {
            messages.Add(condition);
            types.Add(type);
        }

        public int CountOf(LogType type)
        {
            int n = 0;
            foreach (LogType t in types)
                if (t == type)
                    n++;
            return n;
        }

        public void Dispose()
        {
            Application.RegisterLogCallback(null);
        }
    }
}
