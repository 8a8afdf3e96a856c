// Typed values by key in iCloud's key-value store when the device offers it, and always in the
// player preferences too, so that a value survives the loss of the cloud. Reads come from the
// cloud while it is in use, else from the preferences.
using System.Collections;
using KorvaEngine;
using PlatformServices;

public static class CloudKeyValueStore
{
    static bool usesCloud;
    static bool documentStoreAvailable;
    static bool initialised;

    // The class's first use: asked once, and the cloud given up for good once the service says
    // the entitlement is missing.
    static void Initialise()
    {
        if (initialised) return;
        initialised = true;
        documentStoreAvailable = iCloudBinding.DocumentStoreAvailable();
        usesCloud = iCloudBinding.IsiCloudAvailable();
        iCloudManager.entitlementsMissingEvent += OnEntitlementsMissing;
    }

    static void OnEntitlementsMissing()
    {
        usesCloud = false;
        Debug.Log(GameLiterals.CloudEntitlementsMissingLine);
    }

    public static bool IsCloudAvailable()
    {
        Initialise();
        return usesCloud;
    }

    public static bool IsDocumentStoreAvailable()
    {
        Initialise();
        return documentStoreAvailable;
    }

    public static bool Synchronize()
    {
        Initialise();
        if (usesCloud) return iCloudBinding.Synchronize();
        PlayerPrefs.Save();
        return true;
    }

    public static bool HasKey(string key)
    {
        Initialise();
        return usesCloud ? iCloudBinding.HasKey(key) : PlayerPrefs.HasKey(key);
    }

    public static void DeleteKey(string key)
    {
        Initialise();
        if (usesCloud) iCloudBinding.RemoveObjectForKey(key);
        PlayerPrefs.DeleteKey(key);
    }

    public static void SetInt(string key, int value)
    {
        Initialise();
        if (usesCloud) iCloudBinding.SetInt(value, key);
        PlayerPrefs.SetInt(key, value);
    }

    public static int GetInt(string key)
    {
        Initialise();
        return usesCloud ? iCloudBinding.IntForKey(key) : PlayerPrefs.GetInt(key);
    }

    public static void SetFloat(string key, float value)
    {
        Initialise();
        if (usesCloud) iCloudBinding.SetDouble(value, key);
        PlayerPrefs.SetFloat(key, value);
    }

    public static float GetFloat(string key)
    {
        Initialise();
        return usesCloud ? iCloudBinding.DoubleForKey(key) : PlayerPrefs.GetFloat(key);
    }

    public static void SetString(string key, string value)
    {
        Initialise();
        if (usesCloud) iCloudBinding.SetString(value, key);
        PlayerPrefs.SetString(key, value);
    }

    public static string GetString(string key)
    {
        Initialise();
        return usesCloud ? iCloudBinding.StringForKey(key) : PlayerPrefs.GetString(key);
    }

    public static void SetBool(string key, bool value)
    {
        Initialise();
        if (usesCloud) iCloudBinding.SetBool(value, key);
        PlayerPrefs.SetInt(key, value ? 1 : 0);
    }

    public static bool GetBool(string key)
    {
        Initialise();
        return usesCloud ? iCloudBinding.BoolForKey(key) : PlayerPrefs.GetInt(key) == 1;
    }

    public static void SetDictionary(string key, Hashtable dictionary)
    {
        Initialise();
        string jsonText = JsonTextParser.Encode(dictionary);
        if (usesCloud) iCloudBinding.SetDictionary(jsonText, key);
        PlayerPrefs.SetString(key, jsonText);
    }

    // Null when the stored text is not a JSON object.
    public static Hashtable GetDictionary(string key)
    {
        Initialise();
        return usesCloud ? iCloudBinding.DictionaryForKey(key)
                         : JsonTextParser.DecodeDictionary(PlayerPrefs.GetString(key));
    }
}
