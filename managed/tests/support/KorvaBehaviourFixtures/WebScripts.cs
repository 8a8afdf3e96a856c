// Downloads as scripts make them: the WWW API from static calls, and a behaviour whose
// coroutine waits for a download.
using System;
using System.Collections;
using System.Collections.Generic;
using KorvaEngine;

namespace KorvaBehaviourFixtures
{
    public static class WWWApi
    {
        public static WWW Start(string url) { return new WWW(url); }

        public static bool IsDone(WWW www) { return www.isDone; }

        // What a script sees of a request, finished or not.
        public static string Describe(WWW www)
        {
            return "[" + (www.error ?? "null") + "]|" + www.bytes.Length + "|" +
                   Api.Try(() => www.text) + "|" +
                   Api.Try(() => Header(www.responseHeaders, "STATUS") + "," +
                                 Header(www.responseHeaders, "X-REPLY") + "," + www.responseHeaders.Count);
        }

        static string Header(Dictionary<string, string> headers, string name)
        {
            string value;
            return headers.TryGetValue(name, out value) ? value : "-";
        }

        public static string Disposed(WWW www)
        {
            www.Dispose();
            www.Dispose();
            return "[" + www.error + "]|" + Api.Try(() => www.isDone.ToString()) + "|" +
                   Api.Try(() => www.bytes.Length.ToString());
        }
    }

    public class Downloader : MonoBehaviour
    {
        public string url;

        public IEnumerator Fetch()
        {
            Trace.Add("fetch");
            WWW www = new WWW(url);
            yield return www;
            Trace.Add("fetched " + www.isDone + " " + www.text);
            www.Dispose();
            yield return www;  // a disposed download resumes in the next frame
            Trace.Add("after");
        }

        public void Begin(string address)
        {
            url = address;
            StartCoroutine(Fetch());
        }
    }
}
