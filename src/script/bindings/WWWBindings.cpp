// Internal calls of KorvaEngine.WWW: the managed download holds one reference on its native
// request in its one field, from InitWWW until DestroyWWW.
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <cstring>
#include <map>
#include <string>

#include "script/InternalCalls.h"
#include "script/MainThreadReleases.h"
#include "script/ScriptingUtilities.h"
#include "textures/LoadImageIntoTexture.h"
#include "textures/Texture2D.h"
#include "web/WWW.h"

namespace {

// The one field follows the runtime's object header (vtable and sync words).
constexpr size_t kWWWFirstFieldOffset = 2 * sizeof(void*);

WWW*& WWWFieldOf(MonoObject* self) {
  return *reinterpret_cast<WWW**>(reinterpret_cast<char*>(self) + kWWWFirstFieldOffset);
}

WWW* GetRequestOrRaise(MonoObject* self) {
  WWW* request = self != nullptr ? WWWFieldOf(self) : nullptr;
  if (request == nullptr) RaiseNullExceptionWithMessage("WWW class has already been disposed.");
  return request;
}

void ReleaseRequest(void* request) { static_cast<WWW*>(request)->Release(); }

}  // namespace

void WWW_CUSTOM_InitWWW(MonoObject* self, MonoString* url, MonoArray* postData,
                        MonoArray* headers) {
  RunPendingMainThreadReleases();
  const std::string urlText = MonoStringToCpp(url);
  // Name, value pairs; an odd last element is ignored and a later pair of the same name wins.
  // Sent in byte order of the names.
  std::map<std::string, std::string> byName;
  const int headerCount = GetMonoArrayLengthOrZero(headers);
  for (int i = 0; i + 1 < headerCount; i += 2) {
    MonoString* name = mono_array_get(headers, MonoString*, i);
    MonoString* value = mono_array_get(headers, MonoString*, i + 1);
    byName[MonoStringToCpp(name)] = MonoStringToCpp(value);
  }
  WWW::Headers ordered(byName.begin(), byName.end());
  const void* post = postData != nullptr ? mono_array_addr(postData, char, 0) : nullptr;
  const int postLength = postData != nullptr ? GetMonoArrayLength(postData) : -1;
  WWW* request = WWW::Create(urlText.c_str(), post, postLength, ordered, false, 0);
  request->Retain();
  WWWFieldOf(self) = request;
}

void WWW_CUSTOM_DestroyWWW(MonoObject* self, MonoBoolean cancel) {
  WWW* request = WWWFieldOf(self);
  if (request == nullptr) return;
  WWWFieldOf(self) = nullptr;
  if (cancel) request->Cancel();
  // The finalizer runs on its own thread: the request's last release, which ends its transfer
  // and its web stream, waits for the main thread.
  ReleaseOnMainThread(&ReleaseRequest, request);
}

MonoBoolean WWW_CUSTOM_get_isDone(MonoObject* self) {
  return GetRequestOrRaise(self)->IsDone() ? 1 : 0;
}

MonoString* WWW_CUSTOM_get_error(MonoObject* self) {
  WWW* request = WWWFieldOf(self);
  if (request == nullptr) return MonoStringNew("WWW request was cancelled");
  const char* error = request->GetError();
  return error != nullptr ? MonoStringNew(error) : nullptr;
}

MonoArray* WWW_CUSTOM_get_bytes(MonoObject* self) {
  WWW* request = GetRequestOrRaise(self);
  MonoClass* byteClass = mono_get_byte_class();
  if (!request->IsDownloadFinished()) return mono_array_new(mono_domain_get(), byteClass, 0);
  const int size = request->GetSize();
  MonoArray* bytes = mono_array_new(mono_domain_get(), byteClass, uintptr_t(size));
  if (size > 0) std::memcpy(mono_array_addr(bytes, char, 0), request->GetData(), size_t(size));
  return bytes;
}

MonoObject* WWW_CUSTOM_GetTexture(MonoObject* self, MonoBoolean markNonReadable) {
  WWW* request = GetRequestOrRaise(self);
  Texture2D* texture = NewObject<Texture2D>(kMemTexture);
  texture->Reset();
  texture->AwakeFromLoad(kAwakeCreatedAtRuntime);
  // Until the download has finished the texture holds the decoder's placeholder picture.
  const bool finished = request->IsDownloadFinished();
  LoadImageIntoTexture(*texture, finished ? request->GetData() : nullptr,
                       finished ? size_t(request->GetSize()) : 0, false, markNonReadable != 0);
  // Without a managed Texture2D class there is nothing to hand out: the texture goes again.
  MonoObject* wrapper = GetMonoWrapper(texture);
  if (wrapper == nullptr) DestroyObjectNow(texture);
  return wrapper;
}

MonoString* WWW_CUSTOM_get_responseHeadersString(MonoObject* self) {
  return MonoStringNewFromCpp(GetRequestOrRaise(self)->GetResponseHeaders());
}
