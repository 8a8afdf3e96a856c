/*
 * Writes a view and its descendants as nested JSON objects by depth-first recursion, appending to
 * one shared string. Compact output drops the line breaks and indentation but keeps the spaces
 * after colons and commas.
 */
#include "viewkit/ViewTreeDump.h"

#include <cstdio>

#include "viewkit/Label.h"
#include "viewkit/View.h"

namespace viewkit {

namespace {

// Six significant digits without trailing zeros: 320 gives "320" and 0.5 gives "0.5".
std::string Number(float value) {
  char text[32];
  std::snprintf(text, sizeof(text), "%g", value);
  return text;
}

void Dump(const View& view, int order, int depth, bool pretty, std::string* out) {
  const std::string pad = pretty ? std::string(2 * depth, ' ') : "";
  const std::string nl = pretty ? "\n" : "";
  const std::string in = pretty ? pad + "  " : "";
  const Rect f = view.frame();
  const AffineTransform& t = view.transform();
  *out += "{" + nl;
  *out += in + "\"class\": " + JSONQuote(view.ClassName()) + "," + nl;
  *out += in + "\"frame\": [" + Number(f.origin.x) + ", " + Number(f.origin.y) + ", " +
          Number(f.size.width) + ", " + Number(f.size.height) + "]," + nl;
  *out += in + "\"transform\": [" + Number(t.a) + ", " + Number(t.b) + ", " + Number(t.c) + ", " +
          Number(t.d) + ", " + Number(t.tx) + ", " + Number(t.ty) + "]," + nl;
  *out += in + "\"alpha\": " + Number(view.alpha) + "," + nl;
  *out += in + "\"hidden\": " + (view.hidden ? "true" : "false") + "," + nl;
  *out += in + "\"order\": " + std::to_string(order) + "," + nl;
  *out += in + "\"tag\": " + std::to_string(view.tag) + "," + nl;
  std::vector<std::pair<std::string, std::string>> fields;
  view.DumpFields(&fields);
  // Values go in unquoted, so DumpFields must supply finished JSON. The trailing comma is valid
  // because "subviews" always follows.
  for (const auto& [key, value] : fields) *out += in + JSONQuote(key) + ": " + value + "," + nl;
  *out += in + "\"subviews\": [";
  int index = 0;
  for (const auto& sub : view.subviews()) {
    const std::string indent = pretty ? in + "  " : "";
    *out += index == 0 ? nl + indent : "," + nl + indent;
    // Depth grows by two, one level for the array and one for the object in it: a child of the
    // root is indented four spaces, matching the indent written before its brace.
    Dump(*sub, index++, depth + 2, pretty, out);
  }
  *out += index > 0 ? nl + in + "]" : "]";
  *out += nl + pad + "}";
}

}  // namespace

std::string DumpViewTree(const View& view, bool pretty) {
  std::string out;
  Dump(view, 0, 0, pretty, &out);
  return out;
}

}  // namespace viewkit
