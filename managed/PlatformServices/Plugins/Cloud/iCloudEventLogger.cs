// Writes the iCloud manager's events to the debug log while it is enabled.
using System.Collections;
using System.Collections.Generic;
using KorvaEngine;

namespace PlatformServices
{
    public class iCloudEventLogger : MonoBehaviour
    {
        void OnEnable()
        {
            iCloudManager.keyValueStoreDidChangeEvent += OnKeysChanged;
            iCloudManager.entitlementsMissingEvent += OnEntitlementsMissing;
            iCloudManager.documentStoreUpdatedEvent += OnDocumentsUpdated;
        }

        void OnDisable()
        {
            iCloudManager.keyValueStoreDidChangeEvent -= OnKeysChanged;
            iCloudManager.entitlementsMissingEvent -= OnEntitlementsMissing;
            iCloudManager.documentStoreUpdatedEvent -= OnDocumentsUpdated;
        }

        void OnKeysChanged(ArrayList keys)
        {
            Debug.Log("keyValueStoreDidChange");
            if (keys == null) return;
            foreach (object key in keys) Debug.Log(key);
        }

        void OnEntitlementsMissing()
        {
            Debug.Log("entitlementsMissing: the application has no iCloud key-value entitlement");
        }

        void OnDocumentsUpdated(List<iCloudDocument> documents)
        {
            foreach (iCloudDocument document in documents) Debug.Log(document);
        }
    }
}
