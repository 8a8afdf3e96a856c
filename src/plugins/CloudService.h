// The iCloud family of the plug-in stand-in: a directory-backed cloud on the real file system.
// The key-value store is a JSON file in the library folder; the document container is the folder
// "iCloud/Documents" of the home folder (the device's copies) beside "iCloud/Remote" (what the
// cloud holds). A file of the cloud that is not on the device downloads when asked, and every
// change of the container is answered with the document list to "iCloudManager".
#pragma once

#include <string>

namespace cloudservice {

// A name within the container: refused when empty, rooted, or holding a separator or "..".
bool IsPlainFileName(const std::string& name);

// Scripted state for tests, one JSON object (keys in the .cpp); false with the reason in *error.
bool ConfigureCloud(const std::string& json, std::string* error);
// No cloud (neither store), an empty key-value store, empty container and cloud folders.
void ResetCloud();

}  // namespace cloudservice

extern "C" {
int _iCloudIsiCloudAvailable();
int _iCloudSynchronize();
void _iCloudRemoveObjectForKey(const char* key);
int _iCloudHasKey(const char* key);
char* _iCloudStringForKey(const char* key);
void _iCloudSetString(const char* value, const char* key);
char* _iCloudDictionaryForKey(const char* key);
void _iCloudSetDictionary(const char* jsonText, const char* key);
float _iCloudDoubleForKey(const char* key);
void _iCloudSetDouble(double value, const char* key);
int _iCloudIntForKey(const char* key);
void _iCloudSetInt(int value, const char* key);
int _iCloudBoolForKey(const char* key);
void _iCloudSetBool(int value, const char* key);
int _iCloudDocumentStoreAvailable();
char* _iCloudDocumentsDirectory();
int _iCloudIsFileInCloud(const char* fileName);
int _iCloudIsFileDownloaded(const char* fileName);
int _iCloudAddFile(const char* fileName);
void _iCloudEvictFile(const char* fileName);

int _korvaCloudConfigure(const char* script);  // 1, or 0 with the reason logged
void _korvaCloudReset();
}
