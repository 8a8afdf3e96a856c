/*
 * Starts and stops the Mono runtime and keeps the table of script assemblies together with the
 * managed classes and methods found in them. InitializeMono has to succeed before a manager loads
 * anything, and CleanupMono ends the runtime for the rest of the process. Loading a manager runs
 * AwakeFromLoad, which decides which assemblies to ask for, and then ReloadAssembly, which
 * detaches managed objects, drops caches, loads the images and refills the tables. The lookups by
 * name read the same image table, where a null slot stands for an assembly that is not loaded, so
 * their results can be null.
 */
#include "script/MonoManager.h"

#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/mono-config.h>
#include <mono/metadata/mono-debug.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/object.h>
#include <mono/metadata/threads.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "core/AddressSanitizer.h"
#include "core/Logging.h"
#include "files/PathUtilities.h"
#include "platform/PlatformServices.h"
#include "script/AnimationScriptHooks.h"
#include "script/GUIState.h"
#include "script/InternalCalls.h"
#include "script/MonoBehaviour.h"
#include "script/MonoScript.h"
#include "script/NativeObjectBridge.h"
#include "script/ScriptBindings.h"
#include "script/ScriptFieldPlan.h"
#include "script/ScriptHosts.h"
#include "script/ScriptNetworkViews.h"
#include "script/ScriptObjectQueries.h"
#include "script/ScriptPrecompiler.h"
#include "script/ScriptingUtilities.h"

namespace {

const char* const kEngineNamespace = "KorvaEngine";
const char* const kEditorNamespace = "KorvaEditor";
const char* const kEditorInternalNamespace = "KorvaEditorInternal";
const char* const kGameCenterNamespace = "KorvaEngine.SocialPlatforms.GameCenter";
const char* const kManagerFile = "Runtime/Mono/MonoManager";
// ReloadAssembly counts the objects of these two native class ids in the bridge after a reload and
// logs an error when one is still there.
const int kMonoBehaviourClassID = 114;
const int kMonoScriptClassID = 115;

// The state moves forward only: kNotStarted, kRunning, kStopped. A start that fails in
// mono_jit_init_version leaves kNotStarted, while kStopped refuses each later start.
enum class RuntimeState { kNotStarted, kRunning, kStopped };
RuntimeState g_RuntimeState = RuntimeState::kNotStarted;
MonoDomain* g_RootDomain = nullptr;
// The search paths as InitializeMono received them. IsPlatformAssembly compares whole folder texts
// with them, so entries are expected with forward slashes and without one at the end.
std::vector<std::string> g_PlatformAssemblyFolders;

void ReplaceBackslashes(std::string* path) { std::replace(path->begin(), path->end(), '\\', '/'); }

// Only a leading slash counts. An empty path and one such as "Managed/A.dll" are relative and get
// resolved against the base folder.
bool IsAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

// Adds one option to the runtime's MONO_DEBUG list (comma separated) unless it is there.
void AddRuntimeDebugOption(const char* option) {
  const char* current = std::getenv("MONO_DEBUG");
  std::string options = current != nullptr ? current : "";
  // The commas added around both texts make the search match whole options: in "ab,cd" the option
  // "cd" is found as ",cd,", but "c" is not.
  if (("," + options + ",").find(std::string(",") + option + ",") != std::string::npos) return;
  if (!options.empty()) options += ",";
  options += option;
  // Overwriting loses nothing, because options already begins with the old value. The runtime
  // reads MONO_DEBUG while it starts, so the call has to come before mono_jit_init_version.
  setenv("MONO_DEBUG", options.c_str(), /*overwrite=*/1);
}

// stat follows symbolic links, so a link to a regular file counts as a file; folders and devices
// do not.
bool FileExists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// An empty file succeeds with empty bytes, so success says nothing about the content. For a
// missing file or a folder the function returns before it touches bytes.
bool ReadWholeFile(const std::string& path, std::string* bytes) {
  // A folder opens like a file but its first read throws from the stream buffer: a stored
  // name that is empty or names a folder must fail like a missing file.
  if (!FileExists(path)) return false;
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  try {
    bytes->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  } catch (const std::ios_base::failure&) {
    return false;
  }
  return !file.bad();
}

// Adapts the C++ bool of IsPlatformAssembly to the C signature the runtime's callback pointer
// requires.
mono_bool PlatformAssemblyCallback(const char* path) { return IsPlatformAssembly(path); }

}  // namespace

// Exported by the runtime without a public header.
extern "C" void* mono_threads_enter_gc_unsafe_region(void** stackPointer);
extern "C" void mono_threads_exit_gc_unsafe_region(void* cookie, void** stackPointer);

namespace {

// Native code runs in the runtime's "blocking" thread state, and mono_thread_set_main does not
// leave it by itself: when its lock is contended (the collector's threads are starting), the
// runtime aborts with "Cannot transition thread ... from STATE_BLOCKING". The call runs in an
// explicit managed-code region instead.
void SetMainThread() {
  void* stackMarker = nullptr;
  // The address of a local marks the stack position for the collector. The exit call needs the
  // same address and the cookie returned here, so the two calls must stay paired around the one in
  // between.
  void* cookie = mono_threads_enter_gc_unsafe_region(&stackMarker);
  mono_thread_set_main(mono_thread_current());
  mono_threads_exit_gc_unsafe_region(cookie, &stackMarker);
}

// What kind of entry of the common table a lookup fills, and how a missing one is reported.
enum class Lookup {
  kEngineClass,          // "KorvaEngine" class of the engine API image; missing is reported
  kEngineClassOptional,  // the same, missing is silent
  kEngineMethod,         // method of a "KorvaEngine" class over all images; missing is reported
  kEngineMethodSilent,
  kCorlibSystemClass,  // "System" class of the core library
  kGameCenterClass,    // FindClass in the Game Center namespace, silent
};

// One row of the class table. The destination is a pointer to member, so
// RefreshCommonScriptingClasses can fill the fields in a loop: the row of vector3 ends as
// m_CommonClasses.vector3 = GetEngineClass("Vector3", false). A further class takes a field and a
// row, with no new code.
struct ClassLookup {
  MonoClass* CommonScriptingClasses::*field;
  Lookup kind;
  const char* name;
};

// One row of the method table. It holds no parameter count, because the lookup accepts any; the
// name should therefore be unique in its class. Of the kinds only kEngineMethodSilent is tested,
// and every other one reports a missing method.
struct MethodLookup {
  MonoMethod* CommonScriptingClasses::*field;
  Lookup kind;
  const char* className;
  const char* methodName;
};

// Keeps the member pointers in the two tables below short.
typedef CommonScriptingClasses C;
// The rows are independent, so their order does not matter, and two fields may share a class, as
// event and eventClass do. A missing class leaves its field null whether the row is optional or
// not; the kind decides only whether an error is logged. Code that uses a field of an optional row
// has to expect null.
const ClassLookup kClassLookups[] = {
    {&C::monoBehaviour, Lookup::kEngineClass, "MonoBehaviour"},
    {&C::component, Lookup::kEngineClass, "Component"},
    {&C::scriptableObject, Lookup::kEngineClass, "ScriptableObject"},
    {&C::vector2, Lookup::kEngineClass, "Vector2"},
    {&C::vector3, Lookup::kEngineClass, "Vector3"},
    {&C::vector4, Lookup::kEngineClass, "Vector4"},
    {&C::rect, Lookup::kEngineClass, "Rect"},
    {&C::quaternion, Lookup::kEngineClass, "Quaternion"},
    {&C::matrix4x4, Lookup::kEngineClass, "Matrix4x4"},
    {&C::bounds, Lookup::kEngineClass, "Bounds"},
    {&C::resolution, Lookup::kEngineClass, "Resolution"},
    {&C::particle, Lookup::kEngineClass, "Particle"},
    {&C::color, Lookup::kEngineClass, "Color"},
    {&C::color32, Lookup::kEngineClass, "Color32"},
    {&C::raycastHit, Lookup::kEngineClassOptional, "RaycastHit"},
    {&C::animationState, Lookup::kEngineClassOptional, "AnimationState"},
    {&C::collider, Lookup::kEngineClassOptional, "Collider"},
    {&C::camera, Lookup::kEngineClass, "Camera"},
    {&C::renderTexture, Lookup::kEngineClass, "RenderTexture"},
    {&C::layerMask, Lookup::kEngineClass, "LayerMask"},
    {&C::serializeField, Lookup::kEngineClass, "SerializeField"},
    {&C::uInt16, Lookup::kCorlibSystemClass, "UInt16"},
    {&C::uInt32, Lookup::kCorlibSystemClass, "UInt32"},
    {&C::int16, Lookup::kCorlibSystemClass, "Int16"},
    {&C::int32, Lookup::kCorlibSystemClass, "Int32"},
    {&C::byteClass, Lookup::kCorlibSystemClass, "Byte"},
    {&C::stringClass, Lookup::kCorlibSystemClass, "String"},
    {&C::floatClass, Lookup::kCorlibSystemClass, "Single"},
    {&C::doubleClass, Lookup::kCorlibSystemClass, "Double"},
    {&C::waitForSeconds, Lookup::kEngineClass, "WaitForSeconds"},
    {&C::waitForFixedUpdate, Lookup::kEngineClass, "WaitForFixedUpdate"},
    {&C::waitForEndOfFrame, Lookup::kEngineClass, "WaitForEndOfFrame"},
    {&C::assetBundleCreateRequest, Lookup::kEngineClass, "AssetBundleCreateRequest"},
    {&C::www, Lookup::kEngineClassOptional, "WWW"},
    {&C::mesh, Lookup::kEngineClassOptional, "Mesh"},
    {&C::coroutine, Lookup::kEngineClass, "Coroutine"},
    {&C::collision, Lookup::kEngineClassOptional, "Collision"},
    {&C::contactPoint, Lookup::kEngineClassOptional, "ContactPoint"},
    {&C::controllerColliderHit, Lookup::kEngineClassOptional, "ControllerColliderHit"},
    {&C::event, Lookup::kEngineClass, "Event"},
    {&C::object, Lookup::kEngineClass, "Object"},
    {&C::hideInInspector, Lookup::kEngineClass, "HideInInspector"},
    {&C::serializePrivateVariables, Lookup::kEngineClass, "SerializePrivateVariables"},
    {&C::rpc, Lookup::kEngineClassOptional, "RPC"},
    {&C::hostData, Lookup::kEngineClassOptional, "HostData"},
    {&C::bitStream, Lookup::kEngineClassOptional, "BitStream"},
    {&C::networkPlayer, Lookup::kEngineClassOptional, "NetworkPlayer"},
    {&C::networkViewID, Lookup::kEngineClassOptional, "NetworkViewID"},
    {&C::networkMessageInfo, Lookup::kEngineClassOptional, "NetworkMessageInfo"},
    {&C::guiStyle, Lookup::kEngineClass, "GUIStyle"},
    {&C::animationCurve, Lookup::kEngineClass, "AnimationCurve"},
    {&C::keyframe, Lookup::kEngineClass, "Keyframe"},
    {&C::boneWeight, Lookup::kEngineClass, "BoneWeight"},
    {&C::detailPrototype, Lookup::kEngineClassOptional, "DetailPrototype"},
    {&C::treePrototype, Lookup::kEngineClassOptional, "TreePrototype"},
    {&C::treeInstance, Lookup::kEngineClassOptional, "TreeInstance"},
    {&C::splatPrototype, Lookup::kEngineClassOptional, "SplatPrototype"},
    {&C::animationEvent, Lookup::kEngineClass, "AnimationEvent"},
    {&C::assetBundleRequest, Lookup::kEngineClass, "AssetBundleRequest"},
    {&C::asyncOperation, Lookup::kEngineClass, "AsyncOperation"},
    {&C::cacheIndex, Lookup::kEngineClass, "CacheIndex"},
    {&C::cachedFile, Lookup::kEngineClassOptional, "CachedFile"},
    {&C::idList, Lookup::kEngineClass, "IDList"},
    {&C::eventClass, Lookup::kEngineClass, "Event"},
    {&C::imageEffectOpaque, Lookup::kEngineClass, "ImageEffectOpaque"},
    {&C::imageEffectTransformsToLDR, Lookup::kEngineClass, "ImageEffectTransformsToLDR"},
    {&C::gameCenterPlatform, Lookup::kGameCenterClass, "GameCenterPlatform"},
    {&C::gcScoreData, Lookup::kGameCenterClass, "GcScoreData"},
    {&C::gcAchievementData, Lookup::kGameCenterClass, "GcAchievementData"},
    {&C::gcAchievementDescriptionData, Lookup::kGameCenterClass, "GcAchievementDescriptionData"},
    {&C::gcUserProfileData, Lookup::kGameCenterClass, "GcUserProfileData"},
};

// These are searched by class name through all loaded images, unlike the engine classes above,
// which come from image 0 alone. A silent row that finds nothing leaves a null method without a
// log line, so its users must test the field.
const MethodLookup kMethodLookups[] = {
    {&C::invokeMember, Lookup::kEngineMethod, "SetupCoroutine", "InvokeMember"},
    {&C::invokeStatic, Lookup::kEngineMethod, "SetupCoroutine", "InvokeStatic"},
    {&C::getRequiredComponents, Lookup::kEngineMethod, "AttributeHelperEngine",
     "GetRequiredComponents"},
    {&C::checkIsEditorScript, Lookup::kEngineMethod, "AttributeHelperEngine",
     "CheckIsEditorScript"},
    {&C::extractStackTrace, Lookup::kEngineMethod, "StackTraceUtility", "ExtractStackTrace"},
    {&C::extractStringFromException, Lookup::kEngineMethod, "StackTraceUtility",
     "ExtractStringFromExceptionInternal"},
    {&C::postprocessStacktrace, Lookup::kEngineMethod, "StackTraceUtility",
     "PostprocessStacktrace"},
    {&C::callLogCallback, Lookup::kEngineMethod, "Application", "CallLogCallback"},
    {&C::cullAllTerrains, Lookup::kEngineMethodSilent, "Terrain", "CullAllTerrains"},
    {&C::cullAllTerrainsShadowCaster, Lookup::kEngineMethodSilent, "Terrain",
     "CullAllTerrainsShadowCaster"},
    {&C::setBeginGUIArguments, Lookup::kEngineMethodSilent, "GUIUtility", "SetBeginGUIArguments"},
    {&C::beginGUI, Lookup::kEngineMethodSilent, "GUIUtility", "BeginGUI"},
    {&C::endGUI, Lookup::kEngineMethodSilent, "GUIUtility", "EndGUI"},
    {&C::endGUIFromException, Lookup::kEngineMethodSilent, "GUIUtility", "EndGUIFromException"},
    {&C::beginTabControlSearch, Lookup::kEngineMethodSilent, "GUIUtility", "BeginTabControlSearch"},
    {&C::endTabControlSearch, Lookup::kEngineMethodSilent, "GUIUtility", "EndTabControlSearch"},
    {&C::getKeyboardControl, Lookup::kEngineMethod, "GUIUtility", "Internal_GetKeyboardControl"},
    {&C::setKeyboardControl, Lookup::kEngineMethod, "GUIUtility", "Internal_SetKeyboardControl"},
    {&C::beginWindows, Lookup::kEngineMethodSilent, "GUI", "BeginWindows"},
    {&C::endWindows, Lookup::kEngineMethodSilent, "GUI", "EndWindows"},
};

}  // namespace

// --- Runtime start-up and shutdown ------------------------------------------------------------

bool InitializeMono(const std::vector<std::string>& searchPaths, const std::string& configFolder) {
  (void)configFolder;  // the runtime configuration is the system's (see below)
  // A repeated call while the runtime runs succeeds without looking at its arguments: new search
  // paths are not taken over.
  if (g_RuntimeState == RuntimeState::kRunning) return true;
  if (g_RuntimeState == RuntimeState::kStopped) {
    LogAt(kLogModeError, "The script runtime cannot be started again after it was shut down",
          LogSite{kManagerFile, 0});
    return false;
  }
  for (size_t i = 0; i < searchPaths.size(); ++i) {
    PrintConsole("Mono path[%d] = '%s'\n", static_cast<int>(i), searchPaths[i].c_str());
  }
  // The framework assemblies and the runtime configuration come from the system's Mono: handing
  // the game's folder to mono_set_dirs would make the runtime look for its core library there.
  // The game's folders only widen the assembly search path.
  mono_set_dirs(nullptr, nullptr);
  // Null selects the runtime's default configuration files instead of a named one.
  mono_config_parse(nullptr);
  // The engine calls into the runtime from plain native code all the time. With the runtime's
  // cooperative thread states such calls would have to announce themselves one by one (several
  // embedding functions allocate or lock without doing so); with signal-based suspension the
  // collector stops the engine's threads wherever they are, as the engine expects.
  setenv("MONO_THREADS_SUSPEND", "preemptive", /*overwrite=*/0);
  // Generated code finds most null references by letting the access fault and turning the
  // SIGSEGV into a NullReferenceException. Under AddressSanitizer the signal stays ASan's (the
  // runtime's handler would hide its reports), so the checks are compiled into the code.
  if (KORVA_ADDRESS_SANITIZER) AddRuntimeDebugOption("explicit-null-checks");
  // The folders become one text with ":" between them, as the runtime expects on this platform:
  // "/a" and "/b" give "/a:/b". It is handed over before the runtime starts, so the path is in
  // force from the first assembly lookup.
  std::string joined;
  for (const std::string& path : searchPaths) {
    if (!joined.empty()) joined += ":";
    joined += path;
  }
  // The runtime cannot take an empty list (it splits the text without a null check).
  if (!joined.empty()) mono_set_assemblies_path(joined.c_str());
  g_PlatformAssemblyFolders = searchPaths;
  // Stack traces carry file and line only with the debug reader on, before any image loads.
  mono_debug_init(MONO_DEBUG_FORMAT_MONO);
  // The 4.5 class library is the only one installed; asking for another version only adds a
  // warning before the runtime falls back to it.
  g_RootDomain = mono_jit_init_version("Korva Root Domain", "v4.0.30319");
  // On failure nothing has been installed yet and the state is still kNotStarted, so IsMonoRunning
  // stays false and CleanupMono does nothing.
  if (g_RootDomain == nullptr) return false;
  // The calling thread becomes the runtime's main thread, so InitializeMono belongs on the
  // engine's main thread.
  SetMainThread();
  // Set before the hosts and internal calls are installed, so IsMonoRunning already answers true
  // while they register themselves.
  g_RuntimeState = RuntimeState::kRunning;
  InstallScriptingHandleHost(true);
  InstallMonoScriptHosts(true);
  // The runtime resolves an extern method of a script class through this registration, so it has
  // to be complete before managed code first calls one.
  RegisterAllInternalCalls();
  return true;
}

void CleanupMono() {
  // Makes a second call, or one without a successful start, do nothing.
  if (g_RuntimeState != RuntimeState::kRunning) return;
  // mono_jit_cleanup marks the runtime as shutting down, stops the thread pool and the other
  // runtime threads itself.
  InstallScriptingHandleHost(false);
  // The hosts and caches are let go while the runtime still exists. After mono_jit_cleanup its
  // classes and methods are gone, and nothing that points to them may be used.
  InstallMonoScriptHosts(false);
  ReleaseSharedTagNames();
  ClearScriptClassPlans();
  ForgetScriptClassAnswers();
  ForgetAnimationScriptMembers();
  ForgetNetworkCallPlans();
  mono_jit_cleanup(mono_get_root_domain());
  g_RootDomain = nullptr;
  g_RuntimeState = RuntimeState::kStopped;
}

bool IsMonoRunning() { return g_RuntimeState == RuntimeState::kRunning; }

// Null before a successful InitializeMono and again after CleanupMono.
MonoDomain* GetRootDomain() { return g_RootDomain; }

std::string GetMonoVersion() {
  // The runtime allocates this text for the caller. It is copied into the string before mono_free
  // gives it back.
  char* info = mono_get_runtime_build_info();
  std::string text = info != nullptr ? info : "";
  mono_free(info);
  return text;
}

// The cast yields null when the slot is empty or holds a manager of another type, so callers have
// to test the result.
MonoManager* GetMonoManager() {
  return dynamic_cast<MonoManager*>(GetManagerFromContext(kMonoManagerSlot));
}

void SetMonoManager(MonoManager* manager) { SetManagerInContext(kMonoManagerSlot, manager); }

IMPLEMENT_OBJECT_CLASS(MonoManager, false)

bool IsPlatformAssembly(const char* path) {
  // Reduces the path to its folder: "Data\Managed\A.dll" becomes "Data/Managed/A.dll" and then
  // "Data/Managed". A null path or a bare file name gives an empty folder.
  std::string folder = path != nullptr ? path : "";
  ReplaceBackslashes(&folder);
  const size_t slash = folder.find_last_of('/');
  folder = slash == std::string::npos ? "" : folder.substr(0, slash);
  // The folder must equal a search path as a whole. An assembly in a subfolder of a search path
  // therefore counts as a non-platform assembly.
  const bool platform =
      std::find(g_PlatformAssemblyFolders.begin(), g_PlatformAssemblyFolders.end(), folder) !=
      g_PlatformAssemblyFolders.end();
  PrintConsole(platform ? "Platform assembly: %s (this message is harmless)\n"
                        : "Non platform assembly: %s (this message is harmless)\n",
               path != nullptr ? path : "");
  return platform;
}

// --- The manager ------------------------------------------------------------------------------

MonoManager::MonoManager(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode) {
  ResetTables();
}

MonoManager::MonoManager(const std::string& baseFolder)
    : MonoManager(kMemBaseObject, kCreateObjectLocked) {
  m_BaseFolder = baseFolder;
}

// What the engine's managed classes stand for depends on this manager's assemblies.
MonoManager::~MonoManager() { ForgetScriptClassAnswers(); }

// Empties what was derived from the assemblies, but not m_Assemblies itself. ReloadAssembly clears
// those slots on its own when the engine assembly is missing.
void MonoManager::ResetTables() {
  ForgetScriptClassAnswers();
  m_ClassIDToClass.clear();
  m_ClassIDToVTable.clear();
  m_CommonClasses = CommonScriptingClasses{};
}

// Null has two causes that callers cannot tell apart: an index out of range, or an assembly that
// was not asked for or failed to load.
MonoImage* MonoManager::GetAssemblyImage(int index) const {
  if (index < 0 || index >= GetAssemblyCount()) return nullptr;
  return m_Assemblies[static_cast<size_t>(index)];
}

int MonoManager::GetAssemblyIndexOfImage(MonoImage* image) const {
  // Unloaded slots hold null, so without this test a null image would match the first of them and
  // yield a valid-looking index.
  if (image == nullptr) return -1;
  for (size_t i = 0; i < m_Assemblies.size(); ++i) {
    if (m_Assemblies[i] == image) return static_cast<int>(i);
  }
  return -1;
}

// The index is not checked and must lie within m_AssemblyNames. The stored names carry their file
// extension, so "Game.dll" gives "Managed/Game.dll".
std::string MonoManager::GetAssemblyPath(int index) const {
  return "Managed/" + m_AssemblyNames[static_cast<size_t>(index)];
}

void MonoManager::AwakeFromLoad(int mode) {
  Super::AwakeFromLoad(mode);
  std::vector<bool> mask(m_AssemblyNames.size(), false);
  for (size_t i = 0; i < mask.size(); ++i) {
    // Index 0, the engine API assembly, is asked for without a look at the disk, so ReloadAssembly
    // reports it when it is missing. Index 1 is left out. From index 2 on an assembly is asked for
    // only if its file exists, so an absent one causes no error. Four names with the last file
    // missing give true, false, true, false.
    if (i == 0) {
      mask[i] = true;
    } else if (i >= 2) {
      mask[i] = FileExists(
          MakeAbsolutePath(JoinPath(m_BaseFolder, GetAssemblyPath(static_cast<int>(i)))));
    }
  }
  ReloadAssembly(mask);
}

// Each slot is handled by itself: a failure leaves that slot null and the loop goes on with the
// next assembly. The caller finds failures by comparing the mask with the null slots.
void MonoManager::LoadAssemblies(const std::vector<bool>& mask) {
  for (size_t i = 0; i < m_AssemblyNames.size(); ++i) {
    if (i >= mask.size() || !mask[i]) {
      // A skipped index does not grow the table. With four names and the mask true, false, true,
      // false the table ends with three slots, so it can be shorter than m_AssemblyNames.
      if (i < m_Assemblies.size()) m_Assemblies[i] = nullptr;
      continue;
    }
    if (m_Assemblies.size() < i + 1) m_Assemblies.resize(i + 1, nullptr);
    // Cleared first, so each early continue below leaves null rather than the image of an earlier
    // load.
    m_Assemblies[i] = nullptr;

    std::string path = GetAssemblyPath(static_cast<int>(i));
    // A manager read from the data folder has no base folder: its paths are relative to the
    // engine's current directory (the data folder), not the process's.
    if (!IsAbsolutePath(path)) path = MakeAbsolutePath(JoinPath(m_BaseFolder, path));
    std::string bytes;
    if (!ReadWholeFile(path, &bytes)) continue;

    MonoImageOpenStatus status = MONO_IMAGE_OK;
    // With need_copy set the runtime makes its own copy of the data, which it needs because bytes
    // is destroyed at the end of this round. The path goes along as the image's name.
    MonoImage* image = mono_image_open_from_data_with_name(
        bytes.data(), static_cast<uint32_t>(bytes.size()), /*need_copy=*/1, &status,
        /*refonly=*/0, path.c_str());
    if (status != MONO_IMAGE_OK || image == nullptr) {
      PrintConsole("Failed loading assembly %s\n", m_AssemblyNames[i].c_str());
      continue;
    }
    PrintConsole("Loading %s into Korva Child Domain\n", path.c_str());
    MonoAssembly* assembly = mono_assembly_load_from_full(image, path.c_str(), &status, 0);
    if (assembly == nullptr) {
      PrintConsole("Failed loading assembly '%s'\n", m_AssemblyNames[i].c_str());
      continue;
    }
    // The image is taken from the assembly the loader returned, so the table agrees with what is
    // loaded even if the loader answered with an assembly it already had.
    m_Assemblies[i] = mono_assembly_get_image(assembly);
  }
}

// The order matters: first the managed objects are released, then everything cached from the old
// classes, and only then are images loaded and the tables refilled. Reversing this would leave
// instances or cached pointers of replaced classes in use.
void MonoManager::ReloadAssembly(const std::vector<bool>& mask) {
  PrintConsole("Begin MonoManager ReloadAssembly\n");
  const double start = GetPlatform().GetTimeSinceStartup();
  // A further call is reported but still carried out. The test looks at the size of the table, so
  // an earlier load that failed counts too, since its null slots remain.
  if (!m_Assemblies.empty()) {
    LogAt(kLogModeError, "Reload Assembly may not be called multiple times in the player",
          LogSite{kManagerFile, 0});
  }

  NativeObjectBridge& bridge = GetNativeObjectBridge();
  // Script instances belong to the classes of the assemblies about to be replaced.
  std::vector<Object*> behaviours;
  Object::FindObjectsOfType(MonoBehaviour::kClassID, &behaviours, true);
  for (Object* behaviour : behaviours)
    static_cast<MonoBehaviour*>(behaviour)->ReleaseMonoInstance();
  // The remaining wrapped objects are gathered in a separate list, so that detaching one does not
  // disturb the loop over them.
  std::vector<Object*> wrapped;
  bridge.GetObjectsWithScriptingObject(&wrapped);
  for (Object* object : wrapped) DetachMonoWrapper(object);

  // This and the following calls drop what was worked out from the old classes. The fields stay
  // null until RefreshCommonScriptingClasses, and for good if the engine assembly does not load.
  m_CommonClasses = CommonScriptingClasses{};
  ClearScriptClassPlans();
  ForgetScriptClassAnswers();
  ForgetAnimationScriptMembers();
  ForgetNetworkCallPlans();
  ScriptPrecompiler::Get().Forget();
  // Installed before LoadAssemblies because the runtime asks about an image's path when it opens
  // the image.
  mono_security_set_core_clr_platform_callback(&PlatformAssemblyCallback);
  LoadAssemblies(mask);

  // Only assemblies that were asked for are reported. The mask may be shorter or longer than the
  // list of names; entries beyond either end are ignored.
  for (size_t i = 0; i < mask.size() && i < m_AssemblyNames.size(); ++i) {
    if (mask[i] && GetAssemblyImage(static_cast<int>(i)) == nullptr) {
      const std::string message =
          "Loading script assembly \"" + GetAssemblyPath(static_cast<int>(i)) + "\" failed!";
      LogAt(0x44, message, LogSite{kManagerFile, 0});
    }
  }

  // A collection of the highest generation covers the whole heap. It comes after the release and
  // detach steps above, so the objects they let go can be reclaimed here.
  mono_gc_collect(mono_gc_max_generation());

  // Nothing works without the engine API image. The other images are dropped from the table too,
  // so every lookup through it gives null instead of answering from half a set.
  if (GetAssemblyImage(0) == nullptr) {
    std::fill(m_Assemblies.begin(), m_Assemblies.end(), nullptr);
    ResetTables();
    return;
  }
  RebuildClassIDToScriptingClass();
  RefreshCommonScriptingClasses();
  CreateInGameWindowsIDList(*this);
  // Script objects cannot have survived the detach above; one that did points at old classes.
  if (bridge.CountObjectsOfClass(kMonoBehaviourClassID) != 0) {
    LogAt(kLogModeError, "Object::FindAllDerivedObjects (ClassID(MonoBehaviour), NULL) != 0",
          LogSite{kManagerFile, 0});
  }
  if (bridge.CountObjectsOfClass(kMonoScriptClassID) != 0) {
    LogAt(kLogModeError, "Object::FindAllDerivedObjects (ClassID(MonoScript), NULL) != 0",
          LogSite{kManagerFile, 0});
  }
  PrintConsole("- Completed reload, in %6.3f seconds\n",
               GetPlatform().GetTimeSinceStartup() - start);
}

// The first image in index order wins, so a class in the engine assembly hides one of the same
// full name in a later assembly. The name comes before the namespace here, the reverse of
// mono_class_from_name and FindClassInAssembly.
MonoClass* MonoManager::FindClass(const char* name, const char* nameSpace) const {
  for (MonoImage* image : m_Assemblies) {
    if (image == nullptr) continue;
    if (MonoClass* klass = mono_class_from_name(image, nameSpace, name)) return klass;
  }
  return nullptr;
}

MonoClass* MonoManager::FindClassInAssembly(const char* assemblyName, const char* nameSpace,
                                            const char* className) const {
  MonoImage* image = nullptr;
  const auto entry = std::find(m_AssemblyNames.begin(), m_AssemblyNames.end(), assemblyName);
  // A name from the manager's list is answered by its slot alone, and an empty slot means null.
  // Any other name is parsed as an assembly name and looked up among the assemblies the runtime
  // has already loaded, such as framework ones; mono_assembly_loaded does not load anything.
  if (entry != m_AssemblyNames.end()) {
    image = GetAssemblyImage(static_cast<int>(entry - m_AssemblyNames.begin()));
  } else {
    MonoAssemblyName* parsed = mono_assembly_name_new(assemblyName);
    if (parsed != nullptr) {
      if (MonoAssembly* assembly = mono_assembly_loaded(parsed)) {
        image = mono_assembly_get_image(assembly);
      }
      mono_assembly_name_free(parsed);
    }
  }
  if (image == nullptr) return nullptr;
  return mono_class_from_name(image, nameSpace, className);
}

MonoClass* MonoManager::GetEngineClass(const char* name, bool optional) const {
  // Only the engine API image is searched, so a script class that uses the engine's namespace
  // cannot take the place of an engine class.
  MonoImage* image = GetAssemblyImage(0);
  MonoClass* klass =
      image != nullptr ? mono_class_from_name(image, kEngineNamespace, name) : nullptr;
  if (klass == nullptr && !optional) {
    char message[512];
    // snprintf cuts the text to the buffer and terminates it, so a very long name only shortens
    // the message.
    snprintf(message, sizeof message,
             "Mono Class %s couldn't be found! This might lead to random crashes later on!", name);
    LogAt(kLogModeError, message, LogSite{kManagerFile, 0});
  }
  return klass;
}

MonoMethod* MonoManager::FindEngineMethod(const char* className, const char* methodName,
                                          bool silent) const {
  MonoClass* klass = FindClass(className, kEngineNamespace);
  // The count -1 accepts any number of parameters. With overloads the result is whichever one the
  // runtime meets first, so this suits names that occur once in the class.
  MonoMethod* method =
      klass != nullptr ? mono_class_get_method_from_name(klass, methodName, -1) : nullptr;
  if (method == nullptr && !silent) {
    char message[512];
    snprintf(message, sizeof message,
             "Mono Class %s and method %s couldn't be found! This might lead to random crashes "
             "later on!",
             className, methodName);
    LogAt(kLogModeError, message, LogSite{kManagerFile, 0});
  }
  return method;
}

MonoMethod* MonoManager::GetEngineMethod(const char* className, const char* methodName) const {
  return FindEngineMethod(className, methodName, false);
}

MonoMethod* MonoManager::GetEngineMethodSilent(const char* className,
                                               const char* methodName) const {
  return FindEngineMethod(className, methodName, true);
}

MonoMethod* MonoManager::FindMethodInEngineNamespaces(const char* className,
                                                      const char* methodName) const {
  for (const char* nameSpace : {kEngineNamespace, kEditorNamespace, kEditorInternalNamespace}) {
    if (MonoClass* klass = FindClass(className, nameSpace)) {
      // The first namespace that has the class decides. If the method is missing there, the result
      // is null and the later namespaces are not tried.
      return mono_class_get_method_from_name(klass, methodName, -1);
    }
  }
  return nullptr;
}

void MonoManager::RebuildClassIDToScriptingClass() {
  NativeObjectBridge& bridge = GetNativeObjectBridge();
  std::vector<int> classIDs;
  bridge.GetAllClassIDs(&classIDs);
  // The table is indexed directly by class id, so it needs one slot more than the highest id: ids
  // 1, 4 and 114 make 115 slots, with null in the gaps. Without ids, -1 gives an empty table.
  const int highest = classIDs.empty() ? -1 : *std::max_element(classIDs.begin(), classIDs.end());
  m_ClassIDToClass.assign(static_cast<size_t>(highest + 1), nullptr);

  MonoClass* objectClass = FindClassInAllAssemblies(kEngineNamespace, "Object");
  if (objectClass != nullptr) UpdateManagedObjectLayout(objectClass);
  for (int classID : classIDs) {
    // Without the managed Object class no candidate can be checked, so all slots stay null.
    if (objectClass == nullptr) break;
    // The nearest class of the base chain that has a managed class; id 0, "Object", ends it.
    for (int current = classID;; current = bridge.GetSuperClassID(current)) {
      // If no managed class fits the id's own name, the walk goes on with its base: for 114 that
      // is MonoBehaviour first, then Behaviour, and so on. The name of id 0 is written out here
      // rather than asked from the bridge.
      const std::string name = current == 0 ? "Object" : bridge.ClassIDToString(current);
      MonoClass* found = nullptr;
      for (const char* nameSpace : {kEngineNamespace, kEditorNamespace}) {
        MonoClass* candidate = FindClassInAllAssemblies(nameSpace, name.c_str());
        // A managed class may share a native class's name without deriving from Object. It is
        // passed over and the next namespace is tried, because a wrapper of an engine object needs
        // a class derived from Object.
        if (candidate != nullptr &&
            (candidate == objectClass || mono_class_is_subclass_of(candidate, objectClass, 0))) {
          found = candidate;
          break;
        }
      }
      if (found != nullptr) {
        m_ClassIDToClass[static_cast<size_t>(classID)] = found;
        break;
      }
      // Id 0 is the root and has no base to go on to, so the walk has to end here even without a
      // match.
      if (current == 0) break;
    }
  }

  MonoDomain* domain = mono_domain_get();
  // Runs parallel to m_ClassIDToClass, with the same size and null in the same gaps. A vtable
  // belongs to one domain, so these hold for the domain that is current during the reload.
  m_ClassIDToVTable.assign(m_ClassIDToClass.size(), nullptr);
  for (size_t i = 0; i < m_ClassIDToClass.size(); ++i) {
    if (m_ClassIDToClass[i] != nullptr)
      m_ClassIDToVTable[i] = mono_class_vtable(domain, m_ClassIDToClass[i]);
  }
}

MonoClass* MonoManager::GetManagedClassForClassID(int classID) const {
  // Covers the time before the first successful reload as well, when the table is empty. An id
  // inside the range still gives null if it has no managed class.
  if (classID < 0 || static_cast<size_t>(classID) >= m_ClassIDToClass.size()) return nullptr;
  return m_ClassIDToClass[static_cast<size_t>(classID)];
}

int MonoManager::GetClassIDForManagedClass(MonoClass* klass) const {
  // The leading :: selects the free function of the same name. Without it the method would call
  // itself without end.
  return ::GetClassIDForManagedClass(klass);
}

// Stored as a PPtr, so the entry does not keep the script alive. One that no longer resolves is
// removed by a later FindScript.
void MonoManager::AddScript(MonoScript* script) {
  if (script != nullptr) m_Scripts.insert(PPtr<MonoScript>(script));
}

MonoScript* MonoManager::FindScript(const std::function<bool(MonoScript&)>& accept) {
  for (auto it = m_Scripts.begin(); it != m_Scripts.end();) {
    MonoScript* script = it->Dereference();
    if (script == nullptr) {
      // erase returns the following entry, so the step at the end of the loop is skipped here.
      // Dead entries are dropped only as far as the walk gets, since a match returns at once.
      it = m_Scripts.erase(it);
      continue;
    }
    if (accept(*script)) return script;
    ++it;
  }
  return nullptr;
}

MonoVTable* MonoManager::GetVTableForClassID(int classID) const {
  if (classID < 0 || static_cast<size_t>(classID) >= m_ClassIDToVTable.size()) return nullptr;
  return m_ClassIDToVTable[static_cast<size_t>(classID)];
}

MonoObject* MonoManager::InstantiateScriptingClass(MonoClass* klass) const {
  if (klass == nullptr) return nullptr;
  // mono_object_new allocates a zeroed object and does not run a constructor; a caller that needs
  // one has to invoke it.
  return mono_object_new(mono_domain_get(), klass);
}

// Also runs managed code at its end, so the runtime must be up and the assemblies loaded before
// this is called.
void MonoManager::RefreshCommonScriptingClasses() {
  ForgetScriptClassAnswers();
  m_CommonClasses = CommonScriptingClasses{};
  for (const ClassLookup& lookup : kClassLookups) {
    MonoClass* klass = nullptr;
    switch (lookup.kind) {
      case Lookup::kEngineClass:
        klass = GetEngineClass(lookup.name, false);
        break;
      case Lookup::kEngineClassOptional:
        klass = GetEngineClass(lookup.name, true);
        break;
      case Lookup::kCorlibSystemClass:
        // The "System" classes come from the runtime's core library and not from the manager's
        // table.
        klass = GetCorlibClass("System", lookup.name);
        break;
      case Lookup::kGameCenterClass:
        klass = FindClass(lookup.name, kGameCenterNamespace);
        break;
      default:
        break;
    }
    // Written even when nothing was found, so the field then holds null.
    m_CommonClasses.*lookup.field = klass;
  }
  m_CommonClasses.enumClass = mono_get_enum_class();
  m_CommonClasses.iEnumerator = GetCorlibClass("System.Collections", "IEnumerator");
  // The class of a one-dimensional float array, float[]; it is asked for by element class and
  // rank, as it has no name to look up.
  m_CommonClasses.floatArray = mono_array_class_get(mono_get_single_class(), 1);
  for (const MethodLookup& lookup : kMethodLookups) {
    m_CommonClasses.*lookup.field = FindEngineMethod(lookup.className, lookup.methodName,
                                                     lookup.kind == Lookup::kEngineMethodSilent);
  }

  // SetProjectFolder is optional: if the engine assembly lacks it, the step is skipped without a
  // message.
  if (MonoMethod* setProjectFolder =
          GetEngineMethodSilent("StackTraceUtility", "SetProjectFolder")) {
    std::string folder = m_BaseFolder;
    ReplaceBackslashes(&folder);
    // "Projects\Game" becomes "Projects/Game/". An empty folder stays empty, since adding the
    // slash would turn it into the root of the file system.
    if (!folder.empty()) folder += "/";
    void* arguments[] = {MonoStringNewFromCpp(folder)};
    MonoObject* exception = nullptr;
    // The method is static, hence the null instance. A managed exception comes back through the
    // last argument instead of unwinding native code; it is logged, and the tables filled above
    // stay valid.
    mono_runtime_invoke(setProjectFolder, nullptr, arguments, &exception);
    if (exception != nullptr) LogMonoException(reinterpret_cast<MonoException*>(exception));
  }
}
