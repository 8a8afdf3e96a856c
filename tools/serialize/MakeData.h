// Writes serialized files of scene objects from a small text description, for test levels and
// sample data:
//
//     # comment
//     file a.assets                      # the following objects go into this file
//     object "Root" 0 0 0                # a scene object with its Transform at a position
//     object "Child" 1 0 0 parent "Root" # parented to an object of the same file
//     file b.assets
//     object "Far" 0 5 0 parent "a.assets:Root"   # or of an earlier file
//
// Scene object n of a file (from 0) is local id 2n+1, its Transform 2n+2.
#pragma once

#include <string>

// Starts the object model the files need (the class registry with the stand-in classes and the
// real Transform, messages, managers); once per process.
void StartObjectModelForAuthoring();

// Writes the described files into outputFolder; the object model must be started (above, or by
// the caller's own start-up). False, with the reason in error, when the
// description is malformed or a file cannot be written.
bool MakeDataFromDescription(const std::string& description, const std::string& outputFolder,
                             std::string* error);
