// A developer screen that tries the cloud stores out: one column of buttons at the left edge,
// each writing its result to the log.
using System.Collections;
using KorvaEngine;

namespace PlatformServices
{
    public class iCloudTestScreen : MonoBehaviour
    {
        public string testFileName = "cloud-test.txt";

        static readonly string[] kLabels = {
            "Synchronize", "Write Values", "Read Values", "Document Store?", "Test File In Cloud?",
            "Write Text A", "Write Text B", "Read Test File", "Evict Test File",
        };

        public static Rect ButtonRect(int i, int screenWidth, int screenHeight)
        {
            bool large = screenWidth >= 960 || screenHeight >= 960;
            float width = large ? 320 : 160, height = large ? 80 : 40;
            return new Rect(5, 5 + i * (height + 10), width, height);
        }

        void OnGUI()
        {
            for (int i = 0; i < kLabels.Length; ++i)
                if (GUI.Button(ButtonRect(i, Screen.width, Screen.height), kLabels[i])) Press(i);
        }

        public void Press(int i)
        {
            switch (i)
            {
                case 0:
                    if (CloudKeyValueStore.IsCloudAvailable())
                        Debug.Log("Synchronize: " + CloudKeyValueStore.Synchronize());
                    else Debug.Log("The key-value store does not use the cloud");
                    break;
                case 1:
                    CloudKeyValueStore.SetInt("test.int", 42);
                    CloudKeyValueStore.SetString("test.text", "cloud text");
                    CloudKeyValueStore.SetBool("test.flag", true);
                    CloudKeyValueStore.SetFloat("test.float", 2.5f);
                    Hashtable dictionary = new Hashtable();
                    dictionary["a"] = 1.0;
                    dictionary["b"] = 2.0;
                    dictionary["text"] = "dictionary text";
                    CloudKeyValueStore.SetDictionary("test.dictionary", dictionary);
                    Debug.Log("Written: 42, cloud text, True, 2.5 and a dictionary");
                    goto case 2;
                case 2:
                    Hashtable read = CloudKeyValueStore.GetDictionary("test.dictionary");
                    Debug.Log("Read: " + CloudKeyValueStore.GetInt("test.int") + ", " +
                              CloudKeyValueStore.GetString("test.text") + ", " +
                              CloudKeyValueStore.GetBool("test.flag") + ", " +
                              CloudKeyValueStore.GetFloat("test.float") + ", " +
                              (read == null ? "no dictionary" : JsonTextParser.Encode(read)));
                    break;
                case 3: Debug.Log("Document store available: " + CloudKeyValueStore.IsDocumentStoreAvailable()); break;
                case 4:
                    Debug.Log("In the cloud: " + iCloudBinding.IsFileInCloud(testFileName) +
                              ", downloaded: " + iCloudBinding.IsFileDownloaded(testFileName));
                    break;
                case 5: Debug.Log("Written A: " + CloudFileStore.WriteText(testFileName, "first text")); break;
                case 6: Debug.Log("Written B: " + CloudFileStore.WriteText(testFileName, "second text")); break;
                case 7: Debug.Log("Test file: " + (CloudFileStore.ReadText(testFileName) ?? "absent")); break;
                case 8:
                    iCloudBinding.EvictFile(testFileName);
                    Debug.Log("Evicted " + testFileName);
                    break;
            }
        }
    }
}
