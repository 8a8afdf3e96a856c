// The script side of the iCloud service: the cloud key-value store (setters take the value
// first, the key second) and the cloud document container. Off the device every operation calls
// nothing and answers its default; DictionaryForKey then answers a new empty dictionary.
using System.Collections;
using System.Runtime.InteropServices;

namespace PlatformServices
{
    public static class iCloudBinding
    {
        [DllImport("__Internal")] [return: MarshalAs(UnmanagedType.I1)] static extern bool _iCloudIsiCloudAvailable();
        [DllImport("__Internal")] [return: MarshalAs(UnmanagedType.I1)] static extern bool _iCloudSynchronize();
        [DllImport("__Internal")] static extern void _iCloudRemoveObjectForKey(string key);
        [DllImport("__Internal")] [return: MarshalAs(UnmanagedType.I1)] static extern bool _iCloudHasKey(string key);
        [DllImport("__Internal")] static extern string _iCloudStringForKey(string key);
        [DllImport("__Internal")] static extern void _iCloudSetString(string value, string key);
        [DllImport("__Internal")] static extern string _iCloudDictionaryForKey(string key);
        [DllImport("__Internal")] static extern void _iCloudSetDictionary(string jsonText, string key);
        [DllImport("__Internal")] static extern float _iCloudDoubleForKey(string key);
        [DllImport("__Internal")] static extern void _iCloudSetDouble(double value, string key);
        [DllImport("__Internal")] static extern int _iCloudIntForKey(string key);
        [DllImport("__Internal")] static extern void _iCloudSetInt(int value, string key);
        [DllImport("__Internal")]
        [return:MarshalAs(UnmanagedType.I1)]
        static extern bool _iCloudBoolForKey(string key);
        [DllImport("__Internal")] static extern void _iCloudSetBool(bool value, string key);
        [DllImport("__Internal")]
        [return:MarshalAs(UnmanagedType.I1)]
        static extern bool _iCloudDocumentStoreAvailable();
        [DllImport("__Internal")] static extern string _iCloudDocumentsDirectory();
        [DllImport("__Internal")]
        [return:MarshalAs(UnmanagedType.I1)]
        static extern bool _iCloudIsFileInCloud(string fileName);
        [DllImport("__Internal")]
        [return:MarshalAs(UnmanagedType.I1)]
        static extern bool _iCloudIsFileDownloaded(string fileName);
        [DllImport("__Internal")]
        [return:MarshalAs(UnmanagedType.I1)]
        static extern bool _iCloudAddFile(string fileName);
        [DllImport("__Internal")] static extern void _iCloudEvictFile(string fileName);

        static bool onDevice
        {
            get { return PluginPlatform.servicesAvailable; }
        }

        public static bool IsiCloudAvailable() { return onDevice && _iCloudIsiCloudAvailable(); }

        // On failure for want of the entitlement the service answers entitlementsMissing.
        public static bool Synchronize() { return onDevice && _iCloudSynchronize(); }

        public static void RemoveObjectForKey(string key)
        {
            if (onDevice) _iCloudRemoveObjectForKey(key);
        }

        public static bool HasKey(string key) { return onDevice && _iCloudHasKey(key); }

        // Null when absent or not a text.
        public static string StringForKey(string key) { return onDevice ? _iCloudStringForKey(key) : ""; }

        public static void SetString(string value, string key)
        {
            if (onDevice) _iCloudSetString(value, key);
        }

        // The stored dictionary; null when the key is missing or holds no JSON object.
        public static Hashtable DictionaryForKey(string key)
        {
            if (!onDevice) return new Hashtable();
            return JsonTextParser.DecodeDictionary(_iCloudDictionaryForKey(key));
        }

        // Stored only when the text is a JSON object.
        public static void SetDictionary(string jsonText, string key)
        {
            if (onDevice) _iCloudSetDictionary(jsonText, key);
        }

        // The stored number narrowed to 32 bits.
        public static float DoubleForKey(string key) { return onDevice ? _iCloudDoubleForKey(key) : 0f; }

        public static void SetDouble(double value, string key)
        {
            if (onDevice) _iCloudSetDouble(value, key);
        }

        public static int IntForKey(string key) { return onDevice ? _iCloudIntForKey(key) : 0; }

        public static void SetInt(int value, string key)
        {
            if (onDevice) _iCloudSetInt(value, key);
        }

        public static bool BoolForKey(string key) { return onDevice && _iCloudBoolForKey(key); }

        public static void SetBool(bool value, string key)
        {
            if (onDevice) _iCloudSetBool(value, key);
        }

        public static bool DocumentStoreAvailable() { return onDevice && _iCloudDocumentStoreAvailable(); }

        // The container folder's full path; "" while the document store is not available.
        public static string DocumentsDirectory() { return onDevice ? _iCloudDocumentsDirectory() : ""; }

        public static bool IsFileInCloud(string fileName) { return onDevice && _iCloudIsFileInCloud(fileName); }

        // False starts the download of a cloud file that is not on the device.
        public static bool IsFileDownloaded(string fileName) { return onDevice && _iCloudIsFileDownloaded(fileName); }

        // Moves the file of that name from the local documents folder into the container.
        public static bool AddFile(string fileName) { return onDevice && _iCloudAddFile(fileName); }

        public static void EvictFile(string fileName)
        {
            if (onDevice) _iCloudEvictFile(fileName);
        }
    }
}
