// Collects what scripts write to the engine log while it is open.
using System;
using System.Collections.Generic;
using KorvaEngine;

namespace PathSearchTests
{
    public sealed class LogCapture : IDisposable
    {
        public readonly List<string> messages = new List<string>();

        public LogCapture()
        {
            Application.RegisterLogCallback(OnLog);
        }

        void OnLog(string condition, string stackTrace, LogType type)
        {
            messages.Add(condition);
        }

        public void Dispose()
        {
            Application.RegisterLogCallback(null);
        }
    }
}
