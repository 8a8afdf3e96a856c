// A download of one URL: the constructor starts it, the properties report completion, error,
// the received bytes as they are, as text or as a texture, and the response headers. Yielding
// one in a coroutine resumes the coroutine once isDone is true. Dispose cancels an unfinished
// download; the finalizer only lets the request go.
using System;
using System.Collections.Generic;
using System.IO;
using System.Runtime.CompilerServices;
using System.Text;

namespace KorvaEngine
{
    public sealed class WWW : IDisposable
    {
        const string kStatusKey = "STATUS";

#pragma warning disable 169, 649
        internal IntPtr m_Request;
#pragma warning restore 169, 649

        public WWW(string url)
        {
            InitWWW(url, null, null);
        }

        // "HTTP/1.1 200 OK" under STATUS, then every "Name: value" line under the upper-case
        // name; a later line of the same name replaces the earlier value.
        static Dictionary<string, string> ParseHeaderText(string text)
        {
            if (text == null)
                throw new ArgumentException("The response header text is null.", "text");
            Dictionary<string, string> headers = new Dictionary<string, string>();
            StringReader reader = new StringReader(text);
            bool first = true;
            string line;
            while ((line = reader.ReadLine()) != null)
            {
                if (first)
                {
                    first = false;
                    if (line.StartsWith("HTTP/", StringComparison.Ordinal))
                    {
                        headers[kStatusKey] = line;
                        continue;
                    }
                }
                int separator = line.IndexOf(": ", StringComparison.Ordinal);
                if (separator == -1)
                    continue;
                headers[line.Substring(0, separator).ToUpperInvariant()] = line.Substring(separator + 2);
            }
            return headers;
        }

        public void Dispose()
        {
            DestroyWWW(true);
        }

        ~WWW()
        {
            DestroyWWW(false);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void DestroyWWW(bool cancel);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void InitWWW(string url, byte[] postData, string[] headers);

        public Dictionary<string, string> responseHeaders
        {
            get
            {
                if (!isDone)
                    throw new KorvaException("WWW is not finished downloading yet");
                return ParseHeaderText(responseHeadersString);
            }
        }

        extern string responseHeadersString
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public string text
        {
            get
            {
                if (!isDone)
                    throw new KorvaException("WWW is not ready downloading yet");
                byte[] data = bytes;
                return GetTextEncoding().GetString(data, 0, data.Length);
            }
        }

        // The charset of the Content-Type header; UTF-8 without one (or for an unknown name).
        Encoding GetTextEncoding()
        {
            string contentType;
            if (responseHeaders.TryGetValue("CONTENT-TYPE", out contentType))
            {
                int charset = contentType.IndexOf("charset", StringComparison.OrdinalIgnoreCase);
                if (charset > -1)
                {
                    int equals = contentType.IndexOf('=', charset);
                    if (equals > -1)
                    {
                        string name = contentType.Substring(equals + 1).Trim().Trim('\'', '"').Trim();
                        int end = name.IndexOf(';');
                        if (end > -1)
                            name = name.Substring(0, end).Trim();
                        try
                        {
                            return Encoding.GetEncoding(name);
                        }
                        catch (ArgumentException)
                        {
                        }
                    }
                }
            }
            return Encoding.UTF8;
        }

        public extern byte[] bytes
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern string error
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern Texture2D GetTexture(bool markNonReadable);

        public Texture2D texture
        {
            get { return GetTexture(false); }
        }

        public extern bool isDone
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }
}
