// Internal calls of KorvaEngine.Graphics.
#include "camera/Camera.h"
#include "camera/ImageFilters.h"
#include "camera/RenderManager.h"
#include "core/Logging.h"
#include "gfx/MeshSubsetDrawing.h"
#include "guilayer/GUITexture.h"
#include "math/Rectf.h"
#include "mesh/Mesh.h"
#include "script/InternalCalls.h"
#include "script/ScriptBindings.h"
#include "script/ScriptSelectedPass.h"
#include "shaders/Material.h"
#include "textures/RenderTexture.h"

namespace {

// The managed DrawTextureParams as it lies in memory.
struct DrawTextureArguments {
  // Field order and sizes must mirror the managed struct, because DrawTexture reads it straight
  // through a cast pointer; a field added, moved or resized on one side has to change on the
  // other.
  Rectf screenRect;
  MonoObject* texture;
  Rectf sourceRect;
  // DrawTexture copies these by name into GUIBorders, so the order here need only agree with the
  // managed struct.
  int leftBorder, rightBorder, topBorder, bottomBorder;
  ColorRGBA32 color;
  MonoObject* material;
};

}  // namespace

// Under the given matrix and the current camera's view, with the channels of the last applied
// pass: one submesh (past the last: the last) or, for -1, all of them.
void Graphics_CUSTOM_INTERNAL_CALL_Internal_DrawMeshNow2(MonoObject* mesh, const Matrix4x4f* matrix,
                                                         int materialIndex) {
  // Null means that no applied pass is on record. This is tested before the mesh is resolved, so
  // the missing pass is what gets reported even if the mesh is missing as well.
  const ChannelBindings* channels = GetScriptSelectedPassChannels();
  if (channels == nullptr) {
    LogError("DrawMesh requires material.SetPass before!");
    return;
  }
  Mesh& drawn = GetThisOrRaise<Mesh>(mesh);
  Camera* camera = GetRenderManager().GetActiveCamera();
  // Without an active camera this matrix is only a filler: the call below then passes null in
  // place of its address. It is a local, so the address holds only for the length of that call.
  const Matrix4x4f view = camera != nullptr ? camera->GetWorldToCameraMatrix() : Matrix4x4f();
  DrawMeshWithMatrix(*channels, drawn, *matrix, materialIndex, camera != nullptr ? &view : nullptr);
}

void Graphics_CUSTOM_DrawTexture(const void* arguments) {
  const DrawTextureArguments& a = *static_cast<const DrawTextureArguments*>(arguments);
  GUIBorders borders;
  borders.left = a.leftBorder;
  borders.right = a.rightBorder;
  borders.top = a.topBorder;
  borders.bottom = a.bottomBorder;
  DrawGUITexture(a.screenRect, ScriptingObjectToNative<Texture>(a.texture), a.sourceRect, borders,
                 a.color, ScriptingObjectToNative<Korva::Material>(a.material));
}

void Graphics_CUSTOM_Blit(MonoObject* source, MonoObject* dest) {
  BlitCopy(ScriptingObjectToNative<Texture>(source), ScriptingObjectToNative<RenderTexture>(dest));
}

// A null material is reported before anything (the target included) changes.
void Graphics_CUSTOM_Internal_BlitMaterial(MonoObject* source, MonoObject* dest,
                                           MonoObject* material, int pass,
                                           MonoBoolean setRenderTarget) {
  Korva::Material* with = ScriptingObjectToNative<Korva::Material>(material);
  if (with == nullptr) {
    LogError("Graphics.Blit: material is null");
    return;
  }
  BlitMaterial(ScriptingObjectToNative<Texture>(source),
               ScriptingObjectToNative<RenderTexture>(dest), with, pass, setRenderTarget != 0);
}

void Graphics_CUSTOM_Internal_BlitMultiTap(MonoObject* source, MonoObject* dest,
                                           MonoObject* material, MonoArray* offsets) {
  Korva::Material* with = ScriptingObjectToNative<Korva::Material>(material);
  if (with == nullptr) {
    LogError("Graphics.BlitMultiTap: material is null");
    return;
  }
  // An empty array has no element 0 whose address could be taken, so taps stays null in that case
  // and the count of 0 goes on to BlitMultiTap.
  const int count = GetMonoArrayLengthOrZero(offsets);
  const Vector2f* taps =
      count > 0
          ? static_cast<const Vector2f*>(GetMonoArrayElementAddress(offsets, sizeof(Vector2f), 0))
          : nullptr;
  // The offsets are read in place as packed Vector2f values, so the managed element type must have
  // that layout, and no copy remains once the call is over.
  BlitMultiTap(ScriptingObjectToNative<Texture>(source),
               ScriptingObjectToNative<RenderTexture>(dest), with, taps, count);
}
