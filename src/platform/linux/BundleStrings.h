// The application bundle's strings table, "Localizable.strings" in the bundle folder: lines
//   "key" = "text";
// (with \" \\ \n escapes; // and /* */ comments, blank lines). A key the table lacks is its own
// text. The table is read on first use and again after Reset.
#pragma once

#include <string>

// The text for key from the table of the bundle at bundlePath.
std::string LocalizedBundleString(const std::string& bundlePath, const std::string& key);
void ResetBundleStrings();
