/*
 * Turns a text description into serialized files of named game objects with transforms. Lines are
 * acted on as they are read: a file line opens a writer, and an object line creates a game object
 * and its Transform through the latest writer, then attaches and perhaps parents them. Writing
 * starts only once the whole description has been read without error; the created objects are
 * released on success and failure alike.
 */
#include "MakeData.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include "SerializedFileWriter.h"
#include "baseclasses/GameManager.h"
#include "baseclasses/GameObject.h"
#include "baseclasses/MessageHandler.h"
#include "baseclasses/StubClassKit.h"
#include "graphics/Transform.h"
#include "serialize/TransferFunctions.h"
#include "utilities/FileUtilities.h"
#include "utilities/PathUtilities.h"

namespace {

// Splits a line at spaces up to a "#"; "quoted text" is one token. False for an unterminated
// quote.
bool Tokenize(const std::string& line, std::vector<std::string>* out) {
  std::vector<std::string>& tokens = *out;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
      continue;
    }
    // A # or a quote counts only where a token begins: a#b stays one token.
    if (line[i] == '#') break;
    if (line[i] == '"') {
      const size_t end = line.find('"', i + 1);
      if (end == std::string::npos) return false;
      tokens.push_back(line.substr(i + 1, end - i - 1));
      i = end + 1;
    } else {
      size_t end = line.find_first_of(" \t", i);
      if (end == std::string::npos) end = line.size();
      tokens.push_back(line.substr(i, end - i));
      i = end;
    }
  }
  return true;
}

// strtof stops at the first character it cannot use, so 1.5 passes while 1.5x and an empty token
// fail.
bool ParseFloat(const std::string& text, float* value) {
  char* end = nullptr;
  *value = std::strtof(text.c_str(), &end);
  return end != text.c_str() && *end == '\0';
}

struct AuthoredFile {
  std::string name;
  std::unique_ptr<SerializedFileWriter> writer;
  // Not owned. A repeated name replaces the earlier entry, so later parent references find the
  // latest object of that name.
  std::map<std::string, Transform*> transforms;  // by object name
  int objectCount = 0;
};

}  // namespace

void StartObjectModelForAuthoring() {
  static bool started = false;
  if (started) return;
  started = true;
  RegisterAllClasses();
  RegisterGraphicsClasses();
  Object::InitializeAllClasses();
  GetMessageHandler().InitializeMessageIdentifiers();
  GetManagerContext().InitializeClassIDs();
  Object::CallInitializeClassCallbacks();
  InitializeGameObjectMessageHandlers();
  RegisterObjectTransferFunctions<Korva::GameObject>();
  RegisterObjectTransferFunctions<Korva::Component>();
  RegisterObjectTransferFunctions<Transform>();
}

bool MakeDataFromDescription(const std::string& description, const std::string& outputFolder,
                             std::string* error) {
  // Declared before files so that it outlives the writers, which hold a reference to it.
  PathNamePersistentManager manager(0, 2);
  manager.ClampHighestInstanceID();
  std::vector<std::unique_ptr<AuthoredFile>> files;
  std::vector<Object*> authored;
  std::istringstream lines(description);
  std::string line;
  int lineNumber = 0;
  bool ok = true;
  // Setting ok ends the loop at the first error and skips the writing below.
  auto fail = [&](const std::string& why) {
    *error = "line " + std::to_string(lineNumber) + ": " + why;
    ok = false;
  };
  while (ok && std::getline(lines, line)) {
    ++lineNumber;
    std::vector<std::string> tokens;
    if (!Tokenize(line, &tokens)) {
      fail("unterminated quote");
      break;
    }
    if (tokens.empty()) continue;
    // The token count is part of the match, so a file line with no name or with extra words ends
    // in the "cannot read" error.
    if (tokens[0] == "file" && tokens.size() == 2) {
      auto file = std::make_unique<AuthoredFile>();
      file->name = tokens[1];
      file->writer = std::make_unique<SerializedFileWriter>(manager, tokens[1]);
      files.push_back(std::move(file));
    } else if (tokens[0] == "object" && (tokens.size() == 5 || tokens.size() == 7)) {
      if (files.empty()) {
        fail("object before any file");
        break;
      }
      AuthoredFile& file = *files.back();
      Vector3f position;
      if (!ParseFloat(tokens[2], &position.x) || !ParseFloat(tokens[3], &position.y) ||
          !ParseFloat(tokens[4], &position.z)) {
        fail("bad position");
        break;
      }
      // Game objects take the odd local ids and Transforms the even ones: the third object, n = 2,
      // gets 5 and 6.
      const int n = file.objectCount++;
      auto* go = static_cast<Korva::GameObject*>(
          file.writer->CreateObject(Korva::GameObject::kClassID, 2 * n + 1));
      auto* transform = static_cast<Transform*>(file.writer->CreateObject(Transform::kClassID, 2 * n + 2));
      authored.push_back(go);
      authored.push_back(transform);
      transform->Reset();
      transform->SetLocalPosition(position);
      go->AttachComponent(*transform);
      go->SetName(tokens[1].c_str());
      file.transforms[tokens[1]] = transform;
      if (tokens.size() == 7) {
        if (tokens[5] != "parent") {
          fail("expected parent");
          break;
        }
        // "name" in this file, or "file:name" of an earlier file.
        Transform* parent = nullptr;
        // The first colon splits the reference: a.assets:Root looks for Root in a.assets, while
        // plain Root searches only the current file. Just the lines read so far are known here, so
        // a parent must be described before its child.
        const size_t colon = tokens[6].find(':');
        for (auto& candidate : files) {
          const bool match = colon == std::string::npos ? candidate.get() == &file
                                                        : candidate->name == tokens[6].substr(0, colon);
          if (!match) continue;
          auto found = candidate->transforms.find(
              colon == std::string::npos ? tokens[6] : tokens[6].substr(colon + 1));
          if (found != candidate->transforms.end()) parent = found->second;
        }
        // A parent that SetParent refuses gets the same message as a name that was not found.
        if (parent == nullptr || !transform->SetParent(parent)) {
          fail("unknown parent " + tokens[6]);
          break;
        }
      }
    } else {
      fail("cannot read \"" + line + "\"");
    }
  }
  if (ok) CreateDirectoryRecursive(outputFolder);
  // Every object exists before any file is written, so references between files in either
  // direction (a parent in an earlier file has the child in its children) become externals.
  for (auto& file : files) {
    if (!ok) break;
    if (!file->writer->WriteToFile(JoinPath(outputFolder, file->name))) {
      *error = "cannot write " + JoinPath(outputFolder, file->name);
      // Files written before the failing one stay on disk.
      ok = false;
    }
  }
  // Has to follow the writing, because Write still reads the externals from the stream unloaded
  // here.
  for (auto& file : files) file->writer->EndAuthoring();
  for (Object* object : authored) Object::SetIsPersistent(object, false);
  // Backwards, so that a child goes before its parent and a Transform before its game object.
  for (auto it = authored.rbegin(); it != authored.rend(); ++it) DestroyObjectNow(*it);
  return ok;
}
