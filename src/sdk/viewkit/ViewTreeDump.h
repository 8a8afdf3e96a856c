// The view tree as JSON for tests and for a person reading a failure: per view its class,
// frame, transform, alpha, hidden flag, place among its siblings, tag and the fields the class
// adds (text, pressed item, ...), with its subviews back to front.
#pragma once

#include <string>

namespace viewkit {

class View;

std::string DumpViewTree(const View& view, bool pretty = true);

}  // namespace viewkit
