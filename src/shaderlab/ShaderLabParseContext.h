// The state one parse of shader text shares between the generated scanner and parser: the
// record being filled, the error list, the renderer, the stack of inherited render-state blocks,
// the program slots of the pass being read and the line counter.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "shaderlab/ParserRecords.h"

class ShaderErrors;

namespace ShaderLab {

struct ShaderLabParseContext {
  ParserShader* shader = nullptr;
  ShaderErrors* errors = nullptr;
  int renderer = 0;
  std::vector<std::unique_ptr<ParserState>> states;
  std::unique_ptr<ParserSubPrograms> programs[3];
  bool skipSubProgram = false;
  int line = 1;
};

ShaderLabParseContext& GetParseContext();

// Scanner side.
void BeginShaderScan(const char* text, int length);
void EndShaderScan();
void SetScanLine(int line);
void AdvanceScanLine(int lines);
int GetScanLine();
// Adds "Parse error: <message>" at the current line.
void ReportScanError(const char* message);
void AddDirectiveMessage(const std::string& message, bool warning);

}  // namespace ShaderLab
