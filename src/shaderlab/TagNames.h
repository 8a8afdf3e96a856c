// The process-wide tag-name table: tags and their values are stored as integer IDs, handed out
// in order of first use from 0; texts are matched without regard to ASCII case and the first
// spelling is kept.
#pragma once

#include <string>

namespace ShaderLab {

int GetTagID(const std::string& text);
// The first spelling written for the ID, or "<unknown tag>".
std::string GetTagName(int id);
void ClearTagNames();
// Changes whenever ClearTagNames hands the IDs out anew: what an ID stands for holds while it is
// the same.
int GetTagNamesGeneration();

}  // namespace ShaderLab
