// The object the iCloud service answers: keys another device changed, missing entitlements, and
// the document list of the container. The list answers are decoded only when someone listens.
using System;
using System.Collections;
using System.Collections.Generic;
using KorvaEngine;

namespace PlatformServices
{
    public class iCloudManager : PluginManager
    {
        static readonly object s_EventLock = new object();
        static Action<ArrayList> s_KeyValueStoreDidChange;
        static Action s_EntitlementsMissing;
        static Action<List<iCloudDocument>> s_DocumentStoreUpdated;

        // The changed keys, or null when the service's text is not a list.
        public static event Action<ArrayList> keyValueStoreDidChangeEvent
        {
            add { lock (s_EventLock) s_KeyValueStoreDidChange += value; }
            remove { lock (s_EventLock) s_KeyValueStoreDidChange -= value; }
        }

        public static event Action entitlementsMissingEvent
        {
            add { lock (s_EventLock) s_EntitlementsMissing += value; }
            remove { lock (s_EventLock) s_EntitlementsMissing -= value; }
        }

        public static event Action<List<iCloudDocument>> documentStoreUpdatedEvent
        {
            add { lock (s_EventLock) s_DocumentStoreUpdated += value; }
            remove { lock (s_EventLock) s_DocumentStoreUpdated -= value; }
        }

        public void keyValueStoreDidChange(string text)
        {
            Action<ArrayList> callbacks = s_KeyValueStoreDidChange;
            if (callbacks == null) return;
            PluginEvents.Raise("keyValueStoreDidChangeEvent", callbacks, JsonTextParser.DecodeList(text));
        }

        public void entitlementsMissing(string empty)
        {
            PluginEvents.Raise("entitlementsMissingEvent", s_EntitlementsMissing);
        }

        // A bad list ends here with a script error; nothing is raised for it.
        public void documentStoreUpdated(string text)
        {
            Action<List<iCloudDocument>> callbacks = s_DocumentStoreUpdated;
            if (callbacks == null) return;
            List<iCloudDocument> documents = iCloudDocument.FromJson(text);
            PluginEvents.Raise("documentStoreUpdatedEvent", callbacks, documents);
        }

        public static int CallbackCount(string eventName)
        {
            Delegate callbacks;
            switch (eventName)
            {
                case "keyValueStoreDidChangeEvent": callbacks = s_KeyValueStoreDidChange; break;
                case "entitlementsMissingEvent": callbacks = s_EntitlementsMissing; break;
                case "documentStoreUpdatedEvent": callbacks = s_DocumentStoreUpdated; break;
                default: throw new ArgumentException("No event " + eventName);
            }
            return callbacks == null ? 0 : callbacks.GetInvocationList().Length;
        }
    }

    // One file of the cloud container.
    public class iCloudDocument
    {
        public string filename;
        public bool isDownloaded;

        public iCloudDocument(Hashtable json)
        {
            if (json.ContainsKey("filename")) filename = TextForm(json["filename"]);
            if (json.ContainsKey("isDownloaded")) isDownloaded = ParseTruth(TextForm(json["isDownloaded"]));
        }

        static string TextForm(object value)
        {
            if (value == null) return null;
            if (value is double) return ((double)value).ToString(System.Globalization.CultureInfo.InvariantCulture);
            return value.ToString();
        }

        static bool ParseTruth(string text)
        {
            string trimmed = text == null ? "" : text.Trim();
            if (string.Equals(trimmed, "true", StringComparison.OrdinalIgnoreCase)) return true;
            if (string.Equals(trimmed, "false", StringComparison.OrdinalIgnoreCase)) return false;
            throw new FormatException("isDownloaded is not a truth value: " + text);
        }

        public static List<iCloudDocument> FromJson(string text)
        {
            ArrayList array = JsonTextParser.DecodeList(text);
            if (array == null) throw new FormatException("The document list is not a JSON list");
            List<iCloudDocument> documents = new List<iCloudDocument>(array.Count);
            foreach (object element in array)
            {
                Hashtable json = element as Hashtable;
                if (json == null) throw new FormatException("An element of the document list is not an object");
                documents.Add(new iCloudDocument(json));
            }
            return documents;
        }

        public override string ToString()
        {
            return string.Format("<iCloudDocument> filename: {0}, isDownloaded: {1}", filename, isDownloaded);
        }
    }
}
