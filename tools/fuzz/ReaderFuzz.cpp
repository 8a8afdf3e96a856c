// libFuzzer targets for one reader of stored or outside data each, built once per reader with
// KORVA_FUZZ_READER naming it. The player starts once per process on a Data folder korva-mkdata
// wrote (KORVA_FUZZ_DATA), so that devices, managers and built-in resources are those of a
// running player; each input then goes through the one reader:
// - a class name (Texture2D, Mesh, Font, ...): the input is the object data of one object of
//   the class, as a serialized file holds it, read into a fresh object by the binary read pass,
//   woken as a load wakes it and used the way the player uses it (components on a scene object
//   of their own, played for a few frames). With KORVA_FUZZ_WRITE_SEED=FILE the target first
//   writes the stored form of a new object of its class to FILE, a seed for classes the sample
//   folders do not hold;
// - "shader": shader text; "png", "jpeg": pictures; "wav", "aiff", "vorbis", "mpeg": sound
//   files through the audio kit's decoders; "cooking": a cooked collision mesh stream;
//   "webstream": a web data file fed to the web stream as a download; "tracker": a tracker
//   module (MOD, S3M, XM, IT) through the audio kit's module decoder.
// Without KORVA_FUZZ_READER (korva-fuzz-replay, FuzzReplayMain.cpp) the reader is named at run
// time, so that the findings kept as fixtures replay in an ordinary build.

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "audiokit/Decoder.h"
#include "baseclasses/GameObject.h"
#include "core/MemoryManager.h"
#include "dynamics/CollisionMeshData.h"
#include "dynamics/MemoryStream.h"
#include "dynamics/PhysicsManager.h"
#include "files/FileUtilities.h"
#include "files/PathUtilities.h"
#include "gfx/EglHeadlessContext.h"
#include "gfx/GfxDevice.h"
#include "graphics/Transform.h"
#include "math/ColorRGBA.h"
#include "math/Matrix4x4f.h"
#include "mesh/Mesh.h"
#include "particles/ParticleSystem.h"
#include "physics/NxPhysicsSDK.h"
#include "platform/LinuxPlatform.h"
#include "player/FrameHooks.h"
#include "player/PlayerLoop.h"
#include "player/PlayerStartup.h"
#include "player/PreloadManager.h"
#include "scene/GameObjectUtility.h"
#include "script/MonoManager.h"
#include "script/ScriptModuleRegistration.h"
#include "serialize/TransferFunctions.h"
#include "shaders/Shader.h"
#include "terrain/TerrainData.h"
#include "text/Font.h"
#include "textures/LoadImageIntoTexture.h"
#include "textures/Texture2D.h"
#include "web/KorvaWebStream.h"

namespace {

int g_ClassID = -1;
// The reader this process drives: the target's own, or the one korva-fuzz-replay was given.
std::string g_Reader;
EglHeadlessContext* g_Gl = nullptr;

// Reads bytes into object with the binary read pass, as a serialized file's object data.
void ReadInto(Object& object, const uint8_t* data, size_t size) {
  std::vector<UInt8> bytes(data, data + size);
  bytes.resize(size + 4096);  // the reader's last cache block
  UInt8* block = bytes.data();
  MemoryCacherReadBlocks blocks(&block, size, static_cast<int>(bytes.size()));
  BinaryReadTransfer transfer;
  transfer.GetCachedReader().Init(blocks, 0, size);
  object.VirtualTransfer(transfer);
  transfer.GetCachedReader().End();
}

std::vector<UInt8> Write(Object& object) {
  BlockMemoryCacheWriter writer(kMemSerializationTemp);
  BinaryWriteTransfer transfer;
  transfer.GetCachedWriter().InitWrite(writer);
  object.VirtualTransfer(transfer);
  transfer.GetCachedWriter().CompleteWriting();
  std::vector<UInt8> bytes(writer.GetFileLength());
  MemoryCacherReadBlocks reader(writer.GetCacheBlocks(), writer.GetFileLength(),
                                BlockMemoryCacheWriter::kCacheSize);
  reader.DirectRead(bytes.data(), 0, bytes.size());
  return bytes;
}

// What the player does with a loaded object of each class, in a few calls.
void Use(Object& object) {
  if (auto* texture = dynamic_cast<Texture2D*>(&object)) {
    std::vector<uint8_t> rgba(16 * 16 * 4);
    texture->ExtractImage(16, 16, rgba.data());
    const int64_t w = std::max(texture->GetDataWidth(), 16),
                  h = std::max(texture->GetDataHeight(), 16);
    if (w * h <= 2048 * 2048) {
      std::vector<ColorRGBA32> level(static_cast<size_t>(w * h));
      texture->GetPixels32(0, level.data());
    }
  } else if (auto* mesh = dynamic_cast<Mesh*>(&object)) {
    for (bool convex : {false, true}) {
      MemoryStream stream(nullptr, 0);
      CollisionMeshData::Cook(*mesh, convex, Matrix4x4f::kIdentity, 0, stream);
    }
  } else if (auto* font = dynamic_cast<Font*>(&object)) {
    for (uint16_t code = 0; code < 300; code += 7) {
      font->GetCharacterWidth(code);
      font->HasCharacter(code);
    }
    font->GetLineSpacing(12);
  } else if (auto* terrain = dynamic_cast<TerrainData*>(&object)) {
    (void)terrain;
  }
}

// A component of the class on a scene object of its own, played for a few frames.
void UseComponent(const uint8_t* data, size_t size) {
  Korva::GameObject* holder = static_cast<Korva::GameObject*>(Object::CreateObjectOfClass(
      Korva::GameObject::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectLocked));
  holder->Reset();
  AddComponentByName(*holder, "Transform");
  Korva::Component* component = AddComponent(*holder, g_ClassID);
  if (component != nullptr) {
    ReadInto(*component, data, size);
    component->AwakeFromLoad(kAwakeFromLoad);
    holder->Activate();
    if (auto* system = dynamic_cast<ParticleSystem*>(component)) {
      ParticleSystem* one = system;
      for (int frame = 0; frame < 4; ++frame) ParticleSystem::Update(&one, 1, 0.05f, false);
    }
  }
  DestroyGameObjectHierarchy(*holder);
}

bool IsDirectReader(const std::string& reader) {
  for (const char* name : {"shader", "png", "jpeg", "wav", "aiff", "vorbis", "mpeg", "tracker",
                           "cooking", "webstream"})
    if (reader == name) return true;
  return false;
}

// The readers that are not a class's stored form; false for a class name.
bool ReadDirect(const std::string& reader, const uint8_t* data, size_t size) {
  if (reader == "shader") {
    Shader* shader = static_cast<Shader*>(Object::CreateObjectOfClass(
        Shader::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectLocked));
    shader->Reset();
    shader->SetScriptText(std::string(reinterpret_cast<const char*>(data), size));
    shader->AwakeFromLoad(kAwakeFromLoad);
    DestroyObjectNow(shader);
    return true;
  }
  if (reader == "png" || reader == "jpeg") {
    // Into a texture, as downloaded and photographed pictures go: with its size limits.
    Texture2D* texture = static_cast<Texture2D*>(Object::CreateObjectOfClass(
        Texture2D::GetClassIDStatic(), 0, kMemBaseObject, kCreateObjectLocked));
    texture->Reset();
    if (reader == "png")
      DecodePNGIntoTexture(*texture, data, size);
    else
      DecodeJPEGIntoTexture(*texture, data, size);
    DestroyObjectNow(texture);
    return true;
  }
  if (reader == "wav" || reader == "aiff" || reader == "vorbis" || reader == "mpeg" ||
      reader == "tracker") {
    // Modules have no suggested type: the kit tells the four kinds apart by their marks.
    const FMOD_SOUND_TYPE type = reader == "wav"      ? FMOD_SOUND_TYPE_WAV
                                 : reader == "aiff"   ? FMOD_SOUND_TYPE_AIFF
                                 : reader == "vorbis" ? FMOD_SOUND_TYPE_OGGVORBIS
                                 : reader == "mpeg"   ? FMOD_SOUND_TYPE_MPEG
                                                      : FMOD_SOUND_TYPE_UNKNOWN;
    FMOD_RESULT result;
    std::unique_ptr<FMOD::Decoder> decoder =
        FMOD::OpenDecoder(FMOD::ByteSource::FromMemory(data, size), type, &result);
    if (decoder != nullptr) {
      std::vector<uint8_t> frames(4096 * 32);
      const int frameBytes = std::max(decoder->channels, 1) * std::max(decoder->bits / 8, 1);
      const uint64_t perRead = frames.size() / static_cast<size_t>(std::min(frameBytes, 32 * 8));
      for (int i = 0; i < 64 && decoder->Read(frames.data(), std::min<uint64_t>(perRead, 1024)) > 0;
           ++i) {
      }
      decoder->Seek(decoder->frames / 2);
      decoder->Read(frames.data(), 16);
    }
    return true;
  }
  if (reader == "cooking") {
    std::vector<NxU8> bytes(data, data + size);
    if (NxPhysicsSDK* sdk = GetPhysicsSDK()) {
      MemoryStream triangles(bytes.data(), static_cast<NxU32>(bytes.size()));
      if (NxTriangleMesh* mesh = sdk->createTriangleMesh(triangles))
        sdk->releaseTriangleMesh(*mesh);
      MemoryStream convex(bytes.data(), static_cast<NxU32>(bytes.size()));
      if (NxConvexMesh* mesh = sdk->createConvexMesh(convex)) sdk->releaseConvexMesh(*mesh);
    }
    return true;
  }
  if (reader == "webstream") {
    KorvaWebStream* stream = new KorvaWebStream(std::string(), 0);
    stream->Retain();
    size_t at = 0;
    // Fed in pieces, as a download arrives; what the stream does not take yet is offered again.
    for (int turn = 0; turn < 10000; ++turn) {
      const int piece = static_cast<int>(std::min<size_t>(size - at, 50000));
      at += static_cast<size_t>(stream->FeedData(data + at, piece, at + piece == size));
      if (at == size) break;
      stream->Update();
      ::usleep(100);
    }
    stream->WaitAndUpdate();
    stream->Release();
    return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
#ifdef KORVA_FUZZ_READER
  g_Reader = KORVA_FUZZ_READER;
#else
  if (const char* reader = std::getenv("KORVA_FUZZ_READER")) g_Reader = reader;
#endif
  const char* dataFolder = std::getenv("KORVA_FUZZ_DATA");
  if (dataFolder == nullptr) {
    std::fprintf(stderr, "korva-fuzz: KORVA_FUZZ_DATA names the Data folder to start on\n");
    std::abort();
  }
  const std::string data = dataFolder;
  const std::string bundle = PathParentFolder(data);
  CreateDirectoryRecursive(JoinPath(data, "Managed"));
  GetLinuxPlatform().SetAppBundlePath(bundle);
  RegisterScriptModules();
  g_Gl = new EglHeadlessContext();
  if (!g_Gl->Create(2, 64, 64)) {
    std::fprintf(stderr, "korva-fuzz: no OpenGL ES 2.0 context: %s\n", g_Gl->GetError().c_str());
    std::abort();
  }
  const std::string managed = JoinPath(data, "Managed");
  if (!InitializeMono({managed}, managed)) {
    std::fprintf(stderr, "korva-fuzz: the Mono runtime did not start\n");
    std::abort();
  }
  MemoryManagerThreadInitialize(MemoryManager::kMainThreadTempSize);
  GetFrameHooks().services.updatePreloadManager = [] { GetPreloadManager().Update(); };
  // As the player starts: the engine, the device on the context, then the engine's graphics.
  if (!PlayerInitEngineNoGraphics(data, bundle) || !InitializeGfxDevice(2) ||
      !PlayerInitEngineGraphics()) {
    std::fprintf(stderr, "korva-fuzz: the player did not start on %s\n", dataFolder);
    std::abort();
  }
  PlayerLoadFirstLevel();
  PlayerLoop();
  if (IsDirectReader(g_Reader)) return 0;
  g_ClassID = Object::StringToClassID(g_Reader.c_str());
  if (g_ClassID < 0) {
    std::fprintf(stderr, "korva-fuzz: no reader %s\n", g_Reader.c_str());
    std::abort();
  }
  if (const char* seed = std::getenv("KORVA_FUZZ_WRITE_SEED")) {
    Object* object = Object::CreateObjectOfClass(g_ClassID, 0, kMemBaseObject, kCreateObjectLocked);
    object->Reset();
    const std::vector<UInt8> bytes = Write(*object);
    WriteBytesToFile(bytes.data(), static_cast<int>(bytes.size()), seed);
    DestroyObjectNow(object);
    // Textures start from one small mip-mapped image of every format the size arithmetic
    // knows, so that each decoder is reached without the fuzzer first finding its format id.
    if (Object::IsDerivedFromClassID(g_ClassID, Texture2D::GetClassIDStatic())) {
      for (int format : {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 30, 31, 32, 33, 34, 35, 36, 37}) {
        auto* texture = static_cast<Texture2D*>(
            Object::CreateObjectOfClass(g_ClassID, 0, kMemBaseObject, kCreateObjectLocked));
        texture->Reset();
        if (texture->InitTexture(16, 16, format, Texture2D::kInitMipMap)) {
          uint8_t* pixels = texture->GetRawImageData();
          for (int i = 0; i < texture->GetCompleteImageSize() * texture->GetImageCount(); ++i)
            pixels[i] = static_cast<uint8_t>(i * 37 + format);
          const std::vector<UInt8> stored = Write(*texture);
          WriteBytesToFile(stored.data(), static_cast<int>(stored.size()),
                           std::string(seed) + "-format-" + std::to_string(format));
        }
        DestroyObjectNow(texture);
      }
    }
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (g_ClassID < 0) {
    ReadDirect(g_Reader, data, size);
    return 0;
  }
  if (Object::IsDerivedFromClassID(g_ClassID, Korva::Component::GetClassIDStatic())) {
    UseComponent(data, size);
    return 0;
  }
  Object* object = Object::CreateObjectOfClass(g_ClassID, 0, kMemBaseObject, kCreateObjectLocked);
  object->Reset();
  ReadInto(*object, data, size);
  object->AwakeFromLoad(kAwakeFromLoad);
  Use(*object);
  DestroyObjectNow(object);
  return 0;
}
