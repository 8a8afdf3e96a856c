// The one list of the script API's internal calls: the managed name the runtime binds, the
// native callback, its result type and its parameter list. Included with INTERNAL_CALL defined;
// InternalCalls.h turns it into the callbacks' declarations (so a callback defined with another
// signature does not link) and RegisterAllInternalCalls into the registration table. Grouped by
// managed class, classes in case-insensitive alphabetical order.
//
// Value types cross by pointer (INTERNAL_CALL_, INTERNAL_get_, INTERNAL_set_); struct results
// are returned by value (the C ABI of the host); bool results are MonoBoolean 0 or 1. A callback
// raises managed exceptions (Raise... in ScriptingUtilities.h) only before it creates objects
// with destructors or takes locks: the raise unwinds native frames without running destructors.

// KorvaEngine.AnimationClip
INTERNAL_CALL("KorvaEngine.AnimationClip::get_length", AnimationClip_CUSTOM_get_length, float,
              (MonoObject * self))

// KorvaEngine.AnimationCurve
INTERNAL_CALL("KorvaEngine.AnimationCurve::Init", AnimationCurve_CUSTOM_Init, void,
              (MonoObject * self, MonoArray* keys))
INTERNAL_CALL("KorvaEngine.AnimationCurve::Cleanup", AnimationCurve_CUSTOM_Cleanup, void,
              (MonoObject * self))
INTERNAL_CALL("KorvaEngine.AnimationCurve::Evaluate", AnimationCurve_CUSTOM_Evaluate, float,
              (MonoObject * self, float time))
INTERNAL_CALL("KorvaEngine.AnimationCurve::AddKey", AnimationCurve_CUSTOM_AddKey, int,
              (MonoObject * self, float time, float value))
INTERNAL_CALL("KorvaEngine.AnimationCurve::INTERNAL_CALL_AddKey_Internal",
              AnimationCurve_CUSTOM_INTERNAL_CALL_AddKey_Internal, int,
              (MonoObject * self, const void* key))
INTERNAL_CALL("KorvaEngine.AnimationCurve::INTERNAL_CALL_MoveKey",
              AnimationCurve_CUSTOM_INTERNAL_CALL_MoveKey, int,
              (MonoObject * self, int index, const void* key))
INTERNAL_CALL("KorvaEngine.AnimationCurve::RemoveKey", AnimationCurve_CUSTOM_RemoveKey, void,
              (MonoObject * self, int index))
INTERNAL_CALL("KorvaEngine.AnimationCurve::SetKeys", AnimationCurve_CUSTOM_SetKeys, void,
              (MonoObject * self, MonoArray* keys))
INTERNAL_CALL("KorvaEngine.AnimationCurve::GetKey_Internal", AnimationCurve_CUSTOM_GetKey_Internal,
              Keyframe, (MonoObject * self, int index))
INTERNAL_CALL("KorvaEngine.AnimationCurve::GetKeys", AnimationCurve_CUSTOM_GetKeys, MonoArray*,
              (MonoObject * self))
INTERNAL_CALL("KorvaEngine.AnimationCurve::get_length", AnimationCurve_CUSTOM_get_length, int,
              (MonoObject * self))
INTERNAL_CALL("KorvaEngine.AnimationCurve::SmoothTangents", AnimationCurve_CUSTOM_SmoothTangents,
              void, (MonoObject * self, int index, float weight))
INTERNAL_CALL("KorvaEngine.AnimationCurve::get_preWrapMode", AnimationCurve_CUSTOM_get_preWrapMode,
              int, (MonoObject * self))
INTERNAL_CALL("KorvaEngine.AnimationCurve::set_preWrapMode", AnimationCurve_CUSTOM_set_preWrapMode,
              void, (MonoObject * self, int mode))
INTERNAL_CALL("KorvaEngine.AnimationCurve::get_postWrapMode",
              AnimationCurve_CUSTOM_get_postWrapMode, int, (MonoObject * self))
INTERNAL_CALL("KorvaEngine.AnimationCurve::set_postWrapMode",
              AnimationCurve_CUSTOM_set_postWrapMode, void, (MonoObject * self, int mode))

// KorvaEngine.AnimationEvent
INTERNAL_CALL("KorvaEngine.AnimationEvent::Destroy", AnimationEvent_CUSTOM_Destroy, void,
              (MonoObject * self))

// KorvaEngine.AnimationState
INTERNAL_CALL("KorvaEngine.AnimationState::get_speed", AnimationState_CUSTOM_get_speed, float,
              (MonoObject * self))
INTERNAL_CALL("KorvaEngine.AnimationState::set_speed", AnimationState_CUSTOM_set_speed, void,
              (MonoObject * self, float speed))
INTERNAL_CALL("KorvaEngine.AnimationState::set_wrapMode", AnimationState_CUSTOM_set_wrapMode, void,
              (MonoObject * self, int mode))
INTERNAL_CALL("KorvaEngine.AnimationState::set_weight", AnimationState_CUSTOM_set_weight, void,
              (MonoObject * self, float weight))
INTERNAL_CALL("KorvaEngine.AnimationState::set_layer", AnimationState_CUSTOM_set_layer, void,
              (MonoObject * self, int layer))
INTERNAL_CALL("KorvaEngine.AnimationState::set_blendMode", AnimationState_CUSTOM_set_blendMode,
              void, (MonoObject * self, int mode))
INTERNAL_CALL("KorvaEngine.AnimationState::get_length", AnimationState_CUSTOM_get_length, float,
              (MonoObject * self))
INTERNAL_CALL("KorvaEngine.AnimationState::AddMixingTransform",
              AnimationState_CUSTOM_AddMixingTransform, void,
              (MonoObject * self, MonoObject* transform, MonoBoolean recursive))

// KorvaEngine.Application
INTERNAL_CALL("KorvaEngine.Application::LoadLevelAsync", Application_CUSTOM_LoadLevelAsync,
              MonoObject*,
              (MonoString * name, int index, MonoBoolean additive, MonoBoolean finishNextFrame))
INTERNAL_CALL("KorvaEngine.Application::get_loadedLevel", Application_Get_Custom_PropLoadedLevel,
              int, ())
INTERNAL_CALL("KorvaEngine.Application::get_loadedLevelName",
              Application_Get_Custom_PropLoadedLevelName, MonoString*, ())
INTERNAL_CALL("KorvaEngine.Application::get_levelCount", Application_Get_Custom_PropLevelCount, int,
              ())
INTERNAL_CALL("KorvaEngine.Application::get_isLoadingLevel",
              Application_Get_Custom_PropIsLoadingLevel, MonoBoolean, ())
INTERNAL_CALL("KorvaEngine.Application::CanStreamedLevelBeLoaded",
              Application_CUSTOM_CanStreamedLevelBeLoaded, MonoBoolean, (int index))
INTERNAL_CALL("KorvaEngine.Application::CanStreamedLevelBeLoadedByName",
              Application_CUSTOM_CanStreamedLevelBeLoadedByName, MonoBoolean, (MonoString * name))
INTERNAL_CALL("KorvaEngine.Application::GetStreamProgressForLevel",
              Application_CUSTOM_GetStreamProgressForLevel, float, (int index))
INTERNAL_CALL("KorvaEngine.Application::GetStreamProgressForLevelByName",
              Application_CUSTOM_GetStreamProgressForLevelByName, float, (MonoString * name))
INTERNAL_CALL("KorvaEngine.Application::get_streamedBytes",
              Application_Get_Custom_PropStreamedBytes, int, ())
INTERNAL_CALL("KorvaEngine.Application::get_isPlaying", Application_Get_Custom_PropIsPlaying,
              MonoBoolean, ())
INTERNAL_CALL("KorvaEngine.Application::get_isEditor", Application_Get_Custom_PropIsEditor,
              MonoBoolean, ())
INTERNAL_CALL("KorvaEngine.Application::get_isWebPlayer", Application_Get_Custom_PropIsWebPlayer,
              MonoBoolean, ())
INTERNAL_CALL("KorvaEngine.Application::get_webSecurityEnabled",
              Application_Get_Custom_PropWebSecurityEnabled, MonoBoolean, ())
INTERNAL_CALL("KorvaEngine.Application::get_platform", Application_Get_Custom_PropPlatform, int, ())
INTERNAL_CALL("KorvaEngine.Application::get_dataPath", Application_Get_Custom_PropDataPath,
              MonoString*, ())
INTERNAL_CALL("KorvaEngine.Application::get_streamingAssetsPath",
              Application_Get_Custom_PropStreamingAssetsPath, MonoString*, ())
INTERNAL_CALL("KorvaEngine.Application::get_persistentDataPath",
              Application_Get_Custom_PropPersistentDataPath, MonoString*, ())
INTERNAL_CALL("KorvaEngine.Application::get_temporaryCachePath",
              Application_Get_Custom_PropTemporaryCachePath, MonoString*, ())
INTERNAL_CALL("KorvaEngine.Application::get_korvaVersion", Application_Get_Custom_PropKorvaVersion,
              MonoString*, ())
INTERNAL_CALL("KorvaEngine.Application::GetBuildKorvaVersion",
              Application_CUSTOM_GetBuildKorvaVersion, int, ())
INTERNAL_CALL("KorvaEngine.Application::GetNumericKorvaVersion",
              Application_CUSTOM_GetNumericKorvaVersion, int, (MonoString * version))
INTERNAL_CALL("KorvaEngine.Application::get_absoluteURL", Application_Get_Custom_PropAbsoluteURL,
              MonoString*, ())
INTERNAL_CALL("KorvaEngine.Application::get_srcValue", Application_Get_Custom_PropSrcValue,
              MonoString*, ())
INTERNAL_CALL("KorvaEngine.Application::get_webSecurityHostUrl",
              Application_Get_Custom_PropWebSecurityHostUrl, MonoString*, ())
INTERNAL_CALL("KorvaEngine.Application::Internal_ExternalCall",
              Application_CUSTOM_Internal_ExternalCall, void, (MonoString * script))
INTERNAL_CALL("KorvaEngine.Application::OpenURL", Application_CUSTOM_OpenURL, void,
              (MonoString * url))
INTERNAL_CALL("KorvaEngine.Application::CaptureScreenshot", Application_CUSTOM_CaptureScreenshot,
              void, (MonoString * fileName, int superSize))
INTERNAL_CALL("KorvaEngine.Application::Quit", Application_CUSTOM_Quit, void, ())
INTERNAL_CALL("KorvaEngine.Application::CancelQuit", Application_CUSTOM_CancelQuit, void, ())
INTERNAL_CALL("KorvaEngine.Application::get_runInBackground",
              Application_Get_Custom_PropRunInBackground, MonoBoolean, ())
INTERNAL_CALL("KorvaEngine.Application::set_runInBackground",
              Application_Set_Custom_PropRunInBackground, void, (MonoBoolean run))
INTERNAL_CALL("KorvaEngine.Application::get_targetFrameRate",
              Application_Get_Custom_PropTargetFrameRate, int, ())
INTERNAL_CALL("KorvaEngine.Application::set_targetFrameRate",
              Application_Set_Custom_PropTargetFrameRate, void, (int rate))
INTERNAL_CALL("KorvaEngine.Application::get_systemLanguage",
              Application_Get_Custom_PropSystemLanguage, int, ())
INTERNAL_CALL("KorvaEngine.Application::get_internetReachability",
              Application_Get_Custom_PropInternetReachability, int, ())
INTERNAL_CALL("KorvaEngine.Application::get_backgroundLoadingPriority",
              Application_Get_Custom_PropBackgroundLoadingPriority, int, ())
INTERNAL_CALL("KorvaEngine.Application::set_backgroundLoadingPriority",
              Application_Set_Custom_PropBackgroundLoadingPriority, void, (int priority))
INTERNAL_CALL("KorvaEngine.Application::DontDestroyOnLoad", Application_CUSTOM_DontDestroyOnLoad,
              void, (MonoObject * target))
INTERNAL_CALL("KorvaEngine.Application::SetLogCallbackDefined",
              Application_CUSTOM_SetLogCallbackDefined, void,
              (MonoBoolean defined, MonoBoolean threaded))
INTERNAL_CALL("KorvaEngine.Application::RequestUserAuthorization",
              Application_CUSTOM_RequestUserAuthorization, MonoObject*, (int mode))
INTERNAL_CALL("KorvaEngine.Application::HasUserAuthorization",
              Application_CUSTOM_HasUserAuthorization, MonoBoolean, (int mode))
INTERNAL_CALL("KorvaEngine.Application::ReplyToUserAuthorizationRequest",
              Application_CUSTOM_ReplyToUserAuthorizationRequest, void,
              (MonoBoolean reply, MonoBoolean remember))
INTERNAL_CALL("KorvaEngine.Application::GetUserAuthorizationRequestMode_Internal",
              Application_CUSTOM_GetUserAuthorizationRequestMode_Internal, int, ())
INTERNAL_CALL("KorvaEngine.Application::CommitSuicide", Application_CUSTOM_CommitSuicide, void,
              (int mode))

// KorvaEngine.AsyncOperation
INTERNAL_CALL("KorvaEngine.AsyncOperation::get_isDone", AsyncOperation_CUSTOM_get_isDone,
              MonoBoolean, (MonoObject * self))
INTERNAL_CALL("KorvaEngine.AsyncOperation::InternalDestroy", AsyncOperation_CUSTOM_InternalDestroy,
              void, (MonoObject * self))

// KorvaEngine.Behaviour
INTERNAL_CALL("KorvaEngine.Behaviour::get_enabled", Behaviour_CUSTOM_get_enabled, MonoBoolean,
              (MonoObject * self))
INTERNAL_CALL("KorvaEngine.Behaviour::set_enabled", Behaviour_CUSTOM_set_enabled, void,
              (MonoObject * self, MonoBoolean value))

// KorvaEngine.Bounds
INTERNAL_CALL("KorvaEngine.Bounds::INTERNAL_CALL_Internal_Contains",
              Bounds_CUSTOM_INTERNAL_CALL_Internal_Contains, MonoBoolean,
              (const AABB* bounds, const Vector3f* point))

// KorvaEngine.Component
INTERNAL_CALL("KorvaEngine.Component::get_gameObject", Component_CUSTOM_get_gameObject, MonoObject*,
              (MonoObject * self))
INTERNAL_CALL("KorvaEngine.Component::get_transform", Component_CUSTOM_get_transform, MonoObject*,
              (MonoObject * self))
INTERNAL_CALL("KorvaEngine.Component::GetComponent", Component_CUSTOM_GetComponent, MonoObject*,
              (MonoObject * self, MonoReflectionType* type))
INTERNAL_CALL("KorvaEngine.Component::GetComponents", Component_CUSTOM_GetComponents, MonoArray*,
              (MonoObject * self, MonoReflectionType* type))
INTERNAL_CALL("KorvaEngine.Component::get_tag", Component_CUSTOM_get_tag, MonoString*,
              (MonoObject * self))
INTERNAL_CALL("KorvaEngine.Component::set_tag", Component_CUSTOM_set_tag, void,
              (MonoObject * self, MonoString* tag))
INTERNAL_CALL("KorvaEngine.Component::SendMessage", Component_CUSTOM_SendMessage, void,
              (MonoObject * self, MonoString* name, MonoObject* value, int options))
INTERNAL_CALL("KorvaEngine.Component::BroadcastMessage", Component_CUSTOM_BroadcastMessage, void,
              (MonoObject * self, MonoString* name, MonoObject* value, int options))

// KorvaEngine.Coroutine
INTERNAL_CALL("KorvaEngine.Coroutine::ReleaseCoroutine", Coroutine_CUSTOM_ReleaseCoroutine, void,
              (MonoObject * self))

// KorvaEngine.Debug
INTERNAL_CALL("KorvaEngine.Debug::INTERNAL_CALL_DrawLine", Debug_CUSTOM_INTERNAL_CALL_DrawLine,
              void,
              (const void* start, const void* end, const void* color, float duration,
               MonoBoolean depthTest))
INTERNAL_CALL("KorvaEngine.Debug::Break", Debug_CUSTOM_Break, void, ())
INTERNAL_CALL("KorvaEngine.Debug::Internal_Log", Debug_CUSTOM_Internal_Log, void,
              (int level, MonoString* message, MonoObject* context))

// KorvaEngine.GameObject
INTERNAL_CALL("KorvaEngine.GameObject::Internal_CreateGameObject",
              GameObject_CUSTOM_Internal_CreateGameObject, void,
              (MonoObject * self, MonoString* name))
INTERNAL_CALL("KorvaEngine.GameObject::CreatePrimitive", GameObject_CUSTOM_CreatePrimitive,
              MonoObject*, (int type))
INTERNAL_CALL("KorvaEngine.GameObject::Find", GameObject_CUSTOM_Find, MonoObject*,
              (MonoString * path))
INTERNAL_CALL("KorvaEngine.GameObject::FindGameObjectWithTag",
              GameObject_CUSTOM_FindGameObjectWithTag, MonoObject*, (MonoString * tag))
INTERNAL_CALL("KorvaEngine.GameObject::FindGameObjectsWithTag",
              GameObject_CUSTOM_FindGameObjectsWithTag, MonoArray*, (MonoString * tag))
INTERNAL_CALL("KorvaEngine.GameObject::GetComponent", GameObject_CUSTOM_GetComponent, MonoObject*,
              (MonoObject * self, MonoReflectionType* type))
INTERNAL_CALL("KorvaEngine.GameObject::GetComponentByName", GameObject_CUSTOM_GetComponentByName,
              MonoObject*, (MonoObject * self, MonoString* className))
INTERNAL_CALL("KorvaEngine.GameObject::GetComponentsInternal",
              GameObject_CUSTOM_GetComponentsInternal, MonoArray*,
              (MonoObject * self, MonoReflectionType* type, MonoBoolean typed,
               MonoBoolean recursive, MonoBoolean includeInactive))
INTERNAL_CALL("KorvaEngine.GameObject::AddComponent", GameObject_CUSTOM_AddComponent, MonoObject*,
              (MonoObject * self, MonoString* className))
INTERNAL_CALL("KorvaEngine.GameObject::Internal_AddComponentWithType",
              GameObject_CUSTOM_Internal_AddComponentWithType, MonoObject*,
              (MonoObject * self, MonoReflectionType* type))
INTERNAL_CALL("KorvaEngine.GameObject::get_transform", GameObject_CUSTOM_get_transform, MonoObject*,
              (MonoObject * self))
INTERNAL_CALL("KorvaEngine.GameObject::get_layer", GameObject_CUSTOM_get_layer, int,
              (MonoObject * self))
INTERNAL_CALL("KorvaEngine.GameObject::set_layer", GameObject_CUSTOM_set_layer, void,
              (MonoObject * self, int layer))
INTERNAL_CALL("KorvaEngine.GameObject::get_active", GameObject_CUSTOM_get_active, MonoBoolean,
              (MonoObject * self))
INTERNAL_CALL("KorvaEngine.GameObject::set_active", GameObject_CUSTOM_set_active, void,
              (MonoObject * self, MonoBoolean value))
INTERNAL_CALL("KorvaEngine.GameObject::SetActiveRecursively",
              GameObject_CUSTOM_SetActiveRecursively, void, (MonoObject * self, MonoBoolean state))
INTERNAL_CALL("KorvaEngine.GameObject::get_tag", GameObject_CUSTOM_get_tag, MonoString*,
              (MonoObject * self))
INTERNAL_CALL("KorvaEngine.GameObject::set_tag", GameObject_CUSTOM_set_tag, void,
              (MonoObject * self, MonoString* tag))
INTERNAL_CALL("KorvaEngine.GameObject::CompareTag", GameObject_CUSTOM_CompareTag, MonoBoolean,
              (MonoObject * self, MonoString* tag))
INTERNAL_CALL("KorvaEngine.GameObject::get_isStatic", GameObject_CUSTOM_get_isStatic, MonoBoolean,
              (MonoObject * self))
INTERNAL_CALL("KorvaEngine.GameObject::set_isStatic", GameObject_CUSTOM_set_isStatic, void,
              (MonoObject * self, MonoBoolean value))
INTERNAL_CALL("KorvaEngine.GameObject::get_isStaticBatchable",
              GameObject_CUSTOM_get_isStaticBatchable, MonoBoolean, (MonoObject * self))
INTERNAL_CALL("KorvaEngine.GameObject::SendMessage", GameObject_CUSTOM_SendMessage, void,
              (MonoObject * self, MonoString* name, MonoObject* value, int options))
INTERNAL_CALL("KorvaEngine.GameObject::SendMessageUpwards", GameObject_CUSTOM_SendMessageUpwards,
              void, (MonoObject * self, MonoString* name, MonoObject* value, int options))
INTERNAL_CALL("KorvaEngine.GameObject::BroadcastMessage", GameObject_CUSTOM_BroadcastMessage, void,
              (MonoObject * self, MonoString* name, MonoObject* value, int options))
INTERNAL_CALL("KorvaEngine.GameObject::PlayAnimation", GameObject_CUSTOM_PlayAnimation, void,
              (MonoObject * self, MonoObject* animation))
INTERNAL_CALL("KorvaEngine.GameObject::StopAnimation", GameObject_CUSTOM_StopAnimation, void,
              (MonoObject * self))

// KorvaEngine.Input
INTERNAL_CALL("KorvaEngine.Input::GetKeyDownInt", Input_CUSTOM_GetKeyDownInt, MonoBoolean,
              (int key))
INTERNAL_CALL("KorvaEngine.Input::GetAxis", Input_CUSTOM_GetAxis, float, (MonoString * axis))
INTERNAL_CALL("KorvaEngine.Input::GetButton", Input_CUSTOM_GetButton, MonoBoolean,
              (MonoString * button))
INTERNAL_CALL("KorvaEngine.Input::GetMouseButton", Input_CUSTOM_GetMouseButton, MonoBoolean,
              (int button))
INTERNAL_CALL("KorvaEngine.Input::GetMouseButtonDown", Input_CUSTOM_GetMouseButtonDown, MonoBoolean,
              (int button))
INTERNAL_CALL("KorvaEngine.Input::GetMouseButtonUp", Input_CUSTOM_GetMouseButtonUp, MonoBoolean,
              (int button))
INTERNAL_CALL("KorvaEngine.Input::get_mousePosition", Input_Get_Custom_PropMousePosition, Vector3f,
              ())
INTERNAL_CALL("KorvaEngine.Input::get_anyKey", Input_Get_Custom_PropAnyKey, MonoBoolean, ())
INTERNAL_CALL("KorvaEngine.Input::get_inputString", Input_Get_Custom_PropInputString, MonoString*,
              ())
INTERNAL_CALL("KorvaEngine.Input::get_acceleration", Input_Get_Custom_PropAcceleration, Vector3f,
              ())
INTERNAL_CALL("KorvaEngine.Input::GetTouch", Input_CUSTOM_GetTouch, Touch, (int index))
INTERNAL_CALL("KorvaEngine.Input::get_touchCount", Input_Get_Custom_PropTouchCount, int, ())
INTERNAL_CALL("KorvaEngine.Input::get_multiTouchEnabled", Input_Get_Custom_PropMultiTouchEnabled,
              MonoBoolean, ())
INTERNAL_CALL("KorvaEngine.Input::get_deviceOrientation", Input_Get_Custom_PropDeviceOrientation,
              int, ())
INTERNAL_CALL("KorvaEngine.Input::get_compositionString", Input_Get_Custom_PropCompositionString,
              MonoString*, ())
INTERNAL_CALL("KorvaEngine.Input::INTERNAL_set_compositionCursorPos",
              Input_CUSTOM_INTERNAL_set_compositionCursorPos, void, (const Vector2f* position))

// KorvaEngine.iPhoneKeyboard
INTERNAL_CALL("KorvaEngine.iPhoneKeyboard::iPhoneKeyboard_InternalConstructorHelper",
              iPhoneKeyboard_CUSTOM_iPhoneKeyboard_InternalConstructorHelper, void,
              (MonoObject * self, const void* arguments))
INTERNAL_CALL("KorvaEngine.iPhoneKeyboard::Destroy", iPhoneKeyboard_CUSTOM_Destroy, void,
              (MonoObject * self))
INTERNAL_CALL("KorvaEngine.iPhoneKeyboard::get_text", iPhoneKeyboard_Get_Custom_PropText,
              MonoString*, (MonoObject * self))
INTERNAL_CALL("KorvaEngine.iPhoneKeyboard::set_text", iPhoneKeyboard_Set_Custom_PropText, void,
              (MonoObject * self, MonoString* text))
INTERNAL_CALL("KorvaEngine.iPhoneKeyboard::get_active", iPhoneKeyboard_Get_Custom_PropActive,
              MonoBoolean, (MonoObject * self))
INTERNAL_CALL("KorvaEngine.iPhoneKeyboard::set_active", iPhoneKeyboard_Set_Custom_PropActive, void,
              (MonoObject * self, MonoBoolean active))
INTERNAL_CALL("KorvaEngine.iPhoneKeyboard::get_done", iPhoneKeyboard_Get_Custom_PropDone,
              MonoBoolean, (MonoObject * self))
INTERNAL_CALL("KorvaEngine.iPhoneKeyboard::set_hideInput", iPhoneKeyboard_Set_Custom_PropHideInput,
              void, (MonoBoolean hide))
INTERNAL_CALL("KorvaEngine.iPhoneKeyboard::set_autorotateToPortrait",
              iPhoneKeyboard_Set_Custom_PropAutorotateToPortrait, void, (MonoBoolean value))
INTERNAL_CALL("KorvaEngine.iPhoneKeyboard::set_autorotateToPortraitUpsideDown",
              iPhoneKeyboard_Set_Custom_PropAutorotateToPortraitUpsideDown, void,
              (MonoBoolean value))
INTERNAL_CALL("KorvaEngine.iPhoneKeyboard::set_autorotateToLandscapeLeft",
              iPhoneKeyboard_Set_Custom_PropAutorotateToLandscapeLeft, void, (MonoBoolean value))
INTERNAL_CALL("KorvaEngine.iPhoneKeyboard::set_autorotateToLandscapeRight",
              iPhoneKeyboard_Set_Custom_PropAutorotateToLandscapeRight, void, (MonoBoolean value))

// KorvaEngine.KorvaLogWriter
INTERNAL_CALL("KorvaEngine.KorvaLogWriter::WriteStringToKorvaLog",
              KorvaLogWriter_CUSTOM_WriteStringToKorvaLog, void, (MonoString * text))

// KorvaEngine.Mathf
INTERNAL_CALL("KorvaEngine.Mathf::IsPowerOfTwo", Mathf_CUSTOM_IsPowerOfTwo, MonoBoolean,
              (int value))

// KorvaEngine.Matrix4x4
INTERNAL_CALL("KorvaEngine.Matrix4x4::INTERNAL_CALL_Inverse",
              Matrix4x4_CUSTOM_INTERNAL_CALL_Inverse, Matrix4x4f, (const Matrix4x4f* m))
INTERNAL_CALL("KorvaEngine.Matrix4x4::INTERNAL_CALL_Transpose",
              Matrix4x4_CUSTOM_INTERNAL_CALL_Transpose, Matrix4x4f, (const Matrix4x4f* m))
INTERNAL_CALL("KorvaEngine.Matrix4x4::INTERNAL_CALL_TRS", Matrix4x4_CUSTOM_INTERNAL_CALL_TRS,
              Matrix4x4f,
              (const Vector3f* position, const Quaternionf* rotation, const Vector3f* scale))

// KorvaEngine.Mesh
INTERNAL_CALL("KorvaEngine.Mesh::Internal_Create", Mesh_CUSTOM_Internal_Create, void,
              (MonoObject * mono))
INTERNAL_CALL("KorvaEngine.Mesh::INTERNAL_CALL_Clear", Mesh_CUSTOM_INTERNAL_CALL_Clear, void,
              (MonoObject * self))
INTERNAL_CALL("KorvaEngine.Mesh::get_vertices", Mesh_CUSTOM_get_vertices, MonoArray*,
              (MonoObject * self))
INTERNAL_CALL("KorvaEngine.Mesh::set_vertices", Mesh_CUSTOM_set_vertices, void,
              (MonoObject * self, MonoArray* value))
INTERNAL_CALL("KorvaEngine.Mesh::get_normals", Mesh_CUSTOM_get_normals, MonoArray*,
              (MonoObject * self))
INTERNAL_CALL("KorvaEngine.Mesh::set_normals", Mesh_CUSTOM_set_normals, void,
              (MonoObject * self, MonoArray* value))
INTERNAL_CALL("KorvaEngine.Mesh::get_tangents", Mesh_CUSTOM_get_tangents, MonoArray*,
              (MonoObject * self))
INTERNAL_CALL("KorvaEngine.Mesh::set_tangents", Mesh_CUSTOM_set_tangents, void,
              (MonoObject * self, MonoArray* value))
INTERNAL_CALL("KorvaEngine.Mesh::get_uv", Mesh_CUSTOM_get_uv, MonoArray*, (MonoObject * self))
INTERNAL_CALL("KorvaEngine.Mesh::set_uv", Mesh_CUSTOM_set_uv, void,
              (MonoObject * self, MonoArray* value))
INTERNAL_CALL("KorvaEngine.Mesh::get_uv2", Mesh_CUSTOM_get_uv2, MonoArray*, (MonoObject * self))
INTERNAL_CALL("KorvaEngine.Mesh::set_uv2", Mesh_CUSTOM_set_uv2, void,
              (MonoObject * self, MonoArray* value))
INTERNAL_CALL("KorvaEngine.Mesh::get_colors", Mesh_CUSTOM_get_colors, MonoArray*,
              (MonoObject * self))
INTERNAL_CALL("KorvaEngine.Mesh::set_colors", Mesh_CUSTOM_set_colors, void,
              (MonoObject * self, MonoArray* value))
INTERNAL_CALL("KorvaEngine.Mesh::get_vertexCount", Mesh_CUSTOM_get_vertexCount, int,
              (MonoObject * self))
INTERNAL_CALL("KorvaEngine.Mesh::get_subMeshCount", Mesh_CUSTOM_get_subMeshCount, int,
              (MonoObject * self))
INTERNAL_CALL("KorvaEngine.Mesh::set_subMeshCount", Mesh_CUSTOM_set_subMeshCount, void,
              (MonoObject * self, int count))
INTERNAL_CALL("KorvaEngine.Mesh::get_triangles", Mesh_CUSTOM_get_triangles, MonoArray*,
              (MonoObject * self))
INTERNAL_CALL("KorvaEngine.Mesh::set_triangles", Mesh_CUSTOM_set_triangles, void,
              (MonoObject * self, MonoArray* value))
INTERNAL_CALL("KorvaEngine.Mesh::GetTriangles", Mesh_CUSTOM_GetTriangles, MonoArray*,
              (MonoObject * self, int subMesh))
INTERNAL_CALL("KorvaEngine.Mesh::SetTriangles", Mesh_CUSTOM_SetTriangles, void,
              (MonoObject * self, MonoArray* triangles, int subMesh))
INTERNAL_CALL("KorvaEngine.Mesh::GetTriangleStrip", Mesh_CUSTOM_GetTriangleStrip, MonoArray*,
              (MonoObject * self, int subMesh))
INTERNAL_CALL("KorvaEngine.Mesh::SetTriangleStrip", Mesh_CUSTOM_SetTriangleStrip, void,
              (MonoObject * self, MonoArray* triangles, int subMesh))
INTERNAL_CALL("KorvaEngine.Mesh::SetTrianglesDontRebuildCollisionTriangles",
              Mesh_CUSTOM_SetTrianglesDontRebuildCollisionTriangles, void,
              (MonoObject * self, MonoArray* indices, int subMesh, MonoBoolean strip))
INTERNAL_CALL("KorvaEngine.Mesh::get_boneWeights", Mesh_CUSTOM_get_boneWeights, MonoArray*,
              (MonoObject * self))
INTERNAL_CALL("KorvaEngine.Mesh::set_boneWeights", Mesh_CUSTOM_set_boneWeights, void,
              (MonoObject * self, MonoArray* value))
INTERNAL_CALL("KorvaEngine.Mesh::get_bindposes", Mesh_CUSTOM_get_bindposes, MonoArray*,
              (MonoObject * self))
INTERNAL_CALL("KorvaEngine.Mesh::set_bindposes", Mesh_CUSTOM_set_bindposes, void,
              (MonoObject * self, MonoArray* value))
INTERNAL_CALL("KorvaEngine.Mesh::INTERNAL_get_bounds", Mesh_CUSTOM_INTERNAL_get_bounds, void,
              (MonoObject * self, void* value))
INTERNAL_CALL("KorvaEngine.Mesh::INTERNAL_set_bounds", Mesh_CUSTOM_INTERNAL_set_bounds, void,
              (MonoObject * self, const void* value))
INTERNAL_CALL("KorvaEngine.Mesh::INTERNAL_CALL_RecalculateBounds",
              Mesh_CUSTOM_INTERNAL_CALL_RecalculateBounds, void, (MonoObject * self))
INTERNAL_CALL("KorvaEngine.Mesh::INTERNAL_CALL_RecalculateNormals",
              Mesh_CUSTOM_INTERNAL_CALL_RecalculateNormals, void, (MonoObject * self))
INTERNAL_CALL("KorvaEngine.Mesh::Optimize", Mesh_CUSTOM_Optimize, void, (MonoObject * self))
INTERNAL_CALL("KorvaEngine.Mesh::CombineMeshes", Mesh_CUSTOM_CombineMeshes, void,
              (MonoObject * self, MonoArray* meshes, MonoArray* subMeshes, MonoArray* transforms,
               MonoBoolean mergeSubMeshes, MonoBoolean useMatrices))

// KorvaEngine.MonoBehaviour
INTERNAL_CALL("KorvaEngine.MonoBehaviour::.ctor", MonoBehaviour_CUSTOM_ctor, void,
              (MonoObject * self))
INTERNAL_CALL("KorvaEngine.MonoBehaviour::Invoke", MonoBehaviour_CUSTOM_Invoke, void,
              (MonoObject * self, MonoString* methodName, float time))
INTERNAL_CALL("KorvaEngine.MonoBehaviour::InvokeRepeating", MonoBehaviour_CUSTOM_InvokeRepeating,
              void, (MonoObject * self, MonoString* methodName, float time, float repeatRate))
INTERNAL_CALL("KorvaEngine.MonoBehaviour::CancelInvoke", MonoBehaviour_CUSTOM_CancelInvoke, void,
              (MonoObject * self, MonoString* methodName))
INTERNAL_CALL("KorvaEngine.MonoBehaviour::StartCoroutine_Auto",
              MonoBehaviour_CUSTOM_StartCoroutine_Auto, MonoObject*,
              (MonoObject * self, MonoObject* routine))
INTERNAL_CALL("KorvaEngine.MonoBehaviour::StartCoroutine", MonoBehaviour_CUSTOM_StartCoroutine,
              MonoObject*, (MonoObject * self, MonoString* methodName, MonoObject* value))
INTERNAL_CALL("KorvaEngine.MonoBehaviour::StopCoroutine", MonoBehaviour_CUSTOM_StopCoroutine, void,
              (MonoObject * self, MonoString* methodName))
INTERNAL_CALL("KorvaEngine.MonoBehaviour::StopAllCoroutines",
              MonoBehaviour_CUSTOM_StopAllCoroutines, void, (MonoObject * self))
INTERNAL_CALL("KorvaEngine.MonoBehaviour::set_useGUILayout", MonoBehaviour_CUSTOM_set_useGUILayout,
              void, (MonoObject * self, MonoBoolean value))

// KorvaEngine.Object
INTERNAL_CALL("KorvaEngine.Object::CompareBaseObjects", Object_CUSTOM_CompareBaseObjects,
              MonoBoolean, (MonoObject * lhs, MonoObject* rhs))
INTERNAL_CALL("KorvaEngine.Object::Internal_CloneSingle", Object_CUSTOM_Internal_CloneSingle,
              MonoObject*, (MonoObject * source))
INTERNAL_CALL("KorvaEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle",
              Object_CUSTOM_INTERNAL_CALL_Internal_InstantiateSingle, MonoObject*,
              (MonoObject * source, const Vector3f* position, const Quaternionf* rotation))
INTERNAL_CALL("KorvaEngine.Object::Destroy", Object_CUSTOM_Destroy, void,
              (MonoObject * target, float delay))
INTERNAL_CALL("KorvaEngine.Object::DestroyObject", Object_CUSTOM_DestroyObject, void,
              (MonoObject * target, float delay))
INTERNAL_CALL("KorvaEngine.Object::DestroyImmediate", Object_CUSTOM_DestroyImmediate, void,
              (MonoObject * target, MonoBoolean allowDestroyingAssets))
INTERNAL_CALL("KorvaEngine.Object::FindObjectsOfType", Object_CUSTOM_FindObjectsOfType, MonoArray*,
              (MonoReflectionType * type))
INTERNAL_CALL("KorvaEngine.Object::get_name", Object_CUSTOM_get_name, MonoString*,
              (MonoObject * self))
INTERNAL_CALL("KorvaEngine.Object::set_name", Object_CUSTOM_set_name, void,
              (MonoObject * self, MonoString* name))
INTERNAL_CALL("KorvaEngine.Object::set_hideFlags", Object_CUSTOM_set_hideFlags, void,
              (MonoObject * self, int flags))
INTERNAL_CALL("KorvaEngine.Object::DontDestroyOnLoad", Object_CUSTOM_DontDestroyOnLoad, void,
              (MonoObject * target))
INTERNAL_CALL("KorvaEngine.Object::ToString", Object_CUSTOM_ToString, MonoString*,
              (MonoObject * self))

// KorvaEngine.PlayerPrefs
INTERNAL_CALL("KorvaEngine.PlayerPrefs::TrySetInt", PlayerPrefs_CUSTOM_TrySetInt, MonoBoolean,
              (MonoString * key, int value))
INTERNAL_CALL("KorvaEngine.PlayerPrefs::TrySetFloat", PlayerPrefs_CUSTOM_TrySetFloat, MonoBoolean,
              (MonoString * key, float value))
INTERNAL_CALL("KorvaEngine.PlayerPrefs::TrySetSetString", PlayerPrefs_CUSTOM_TrySetSetString,
              MonoBoolean, (MonoString * key, MonoString* value))
INTERNAL_CALL("KorvaEngine.PlayerPrefs::GetInt", PlayerPrefs_CUSTOM_GetInt, int,
              (MonoString * key, int defaultValue))
INTERNAL_CALL("KorvaEngine.PlayerPrefs::GetFloat", PlayerPrefs_CUSTOM_GetFloat, float,
              (MonoString * key, float defaultValue))
INTERNAL_CALL("KorvaEngine.PlayerPrefs::GetString", PlayerPrefs_CUSTOM_GetString, MonoString*,
              (MonoString * key, MonoString* defaultValue))
INTERNAL_CALL("KorvaEngine.PlayerPrefs::HasKey", PlayerPrefs_CUSTOM_HasKey, MonoBoolean,
              (MonoString * key))
INTERNAL_CALL("KorvaEngine.PlayerPrefs::DeleteKey", PlayerPrefs_CUSTOM_DeleteKey, void,
              (MonoString * key))
INTERNAL_CALL("KorvaEngine.PlayerPrefs::Save", PlayerPrefs_CUSTOM_Save, void, ())

// KorvaEngine.Quaternion
INTERNAL_CALL("KorvaEngine.Quaternion::INTERNAL_CALL_AngleAxis",
              Quaternion_CUSTOM_INTERNAL_CALL_AngleAxis, Quaternionf,
              (float angle, const Vector3f* axis))
INTERNAL_CALL("KorvaEngine.Quaternion::INTERNAL_CALL_FromToRotation",
              Quaternion_CUSTOM_INTERNAL_CALL_FromToRotation, Quaternionf,
              (const Vector3f* from, const Vector3f* to))
INTERNAL_CALL("KorvaEngine.Quaternion::INTERNAL_CALL_LookRotation",
              Quaternion_CUSTOM_INTERNAL_CALL_LookRotation, Quaternionf,
              (const Vector3f* forward, const Vector3f* up))
INTERNAL_CALL("KorvaEngine.Quaternion::INTERNAL_CALL_Slerp", Quaternion_CUSTOM_INTERNAL_CALL_Slerp,
              Quaternionf, (const Quaternionf* from, const Quaternionf* to, float t))
INTERNAL_CALL("KorvaEngine.Quaternion::INTERNAL_CALL_Inverse",
              Quaternion_CUSTOM_INTERNAL_CALL_Inverse, Quaternionf, (const Quaternionf* q))
INTERNAL_CALL("KorvaEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad",
              Quaternion_CUSTOM_INTERNAL_CALL_Internal_FromEulerRad, Quaternionf,
              (const Vector3f* euler))
INTERNAL_CALL("KorvaEngine.Quaternion::INTERNAL_CALL_Internal_ToEulerRad",
              Quaternion_CUSTOM_INTERNAL_CALL_Internal_ToEulerRad, Vector3f, (const Quaternionf* q))

// KorvaEngine.Random
INTERNAL_CALL("KorvaEngine.Random::set_seed", Random_Set_Custom_PropSeed, void, (int seed))
INTERNAL_CALL("KorvaEngine.Random::get_value", Random_Get_Custom_PropValue, float, ())
INTERNAL_CALL("KorvaEngine.Random::Range", Random_CUSTOM_Range, float, (float min, float max))
INTERNAL_CALL("KorvaEngine.Random::RandomRangeInt", Random_CUSTOM_RandomRangeInt, int,
              (int min, int max))
INTERNAL_CALL("KorvaEngine.Random::get_onUnitSphere", Random_Get_Custom_PropOnUnitSphere, Vector3f,
              ())

// KorvaEngine.Resources
INTERNAL_CALL("KorvaEngine.Resources::Load", Resources_CUSTOM_Load, MonoObject*,
              (MonoString * path, MonoReflectionType* type))
INTERNAL_CALL("KorvaEngine.Resources::FindObjectsOfTypeAll", Resources_CUSTOM_FindObjectsOfTypeAll,
              MonoArray*, (MonoReflectionType * type))

// KorvaEngine.Screen
INTERNAL_CALL("KorvaEngine.Screen::get_width", Screen_Get_Custom_PropWidth, int, ())
INTERNAL_CALL("KorvaEngine.Screen::get_height", Screen_Get_Custom_PropHeight, int, ())
INTERNAL_CALL("KorvaEngine.Screen::get_orientation", Screen_Get_Custom_PropOrientation, int, ())
INTERNAL_CALL("KorvaEngine.Screen::set_orientation", Screen_Set_Custom_PropOrientation, void,
              (int orientation))

// KorvaEngine.ScriptableObject
INTERNAL_CALL("KorvaEngine.ScriptableObject::.ctor", ScriptableObject_CUSTOM_ctor, void,
              (MonoObject * self))

// KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform
#define GC_PLATFORM(method) "KorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::" method
INTERNAL_CALL(GC_PLATFORM("Internal_Authenticate"), GameCenterPlatform_CUSTOM_Internal_Authenticate,
              void, ())
INTERNAL_CALL(GC_PLATFORM("Internal_Authenticated"),
              GameCenterPlatform_CUSTOM_Internal_Authenticated, MonoBoolean, ())
INTERNAL_CALL(GC_PLATFORM("Internal_UserName"), GameCenterPlatform_CUSTOM_Internal_UserName,
              MonoString*, ())
INTERNAL_CALL(GC_PLATFORM("Internal_UserID"), GameCenterPlatform_CUSTOM_Internal_UserID,
              MonoString*, ())
INTERNAL_CALL(GC_PLATFORM("Internal_Underage"), GameCenterPlatform_CUSTOM_Internal_Underage,
              MonoBoolean, ())
INTERNAL_CALL(GC_PLATFORM("Internal_UserImage"), GameCenterPlatform_CUSTOM_Internal_UserImage,
              MonoObject*, ())
INTERNAL_CALL(GC_PLATFORM("Internal_LoadFriends"), GameCenterPlatform_CUSTOM_Internal_LoadFriends,
              void, ())
INTERNAL_CALL(GC_PLATFORM("Internal_LoadAchievementDescriptions"),
              GameCenterPlatform_CUSTOM_Internal_LoadAchievementDescriptions, void, ())
INTERNAL_CALL(GC_PLATFORM("Internal_LoadAchievements"),
              GameCenterPlatform_CUSTOM_Internal_LoadAchievements, void, ())
INTERNAL_CALL(GC_PLATFORM("Internal_ReportProgress"),
              GameCenterPlatform_CUSTOM_Internal_ReportProgress, void,
              (MonoString * id, double progress))
INTERNAL_CALL(GC_PLATFORM("Internal_ReportScore"), GameCenterPlatform_CUSTOM_Internal_ReportScore,
              void, (int64_t score, MonoString* category))
INTERNAL_CALL(GC_PLATFORM("Internal_LoadScores"), GameCenterPlatform_CUSTOM_Internal_LoadScores,
              void, (MonoString * category))
INTERNAL_CALL(GC_PLATFORM("Internal_ShowAchievementsUI"),
              GameCenterPlatform_CUSTOM_Internal_ShowAchievementsUI, void, ())
INTERNAL_CALL(GC_PLATFORM("Internal_ShowLeaderboardUI"),
              GameCenterPlatform_CUSTOM_Internal_ShowLeaderboardUI, void, ())
INTERNAL_CALL(GC_PLATFORM("Internal_LoadUsers"), GameCenterPlatform_CUSTOM_Internal_LoadUsers, void,
              (MonoArray * ids))
INTERNAL_CALL(GC_PLATFORM("Internal_ResetAllAchievements"),
              GameCenterPlatform_CUSTOM_Internal_ResetAllAchievements, void, ())
INTERNAL_CALL(GC_PLATFORM("Internal_ShowDefaultAchievementBanner"),
              GameCenterPlatform_CUSTOM_Internal_ShowDefaultAchievementBanner, void,
              (MonoBoolean value))
#undef GC_PLATFORM

// KorvaEngine.SocialPlatforms.GameCenter.GcLeaderboard
INTERNAL_CALL("KorvaEngine.SocialPlatforms.GameCenter.GcLeaderboard::Internal_LoadScores",
              GcLeaderboard_CUSTOM_Internal_LoadScores, void,
              (MonoObject * self, MonoString* category, int from, int count, int userScope,
               int timeScope))
INTERNAL_CALL("KorvaEngine.SocialPlatforms.GameCenter.GcLeaderboard::Internal_LoadScoresWithUsers",
              GcLeaderboard_CUSTOM_Internal_LoadScoresWithUsers, void,
              (MonoObject * self, MonoString* category, int timeScope, MonoArray* ids))
INTERNAL_CALL("KorvaEngine.SocialPlatforms.GameCenter.GcLeaderboard::Loading",
              GcLeaderboard_CUSTOM_Loading, MonoBoolean, (MonoObject * self))
INTERNAL_CALL("KorvaEngine.SocialPlatforms.GameCenter.GcLeaderboard::Dispose",
              GcLeaderboard_CUSTOM_Dispose, void, (MonoObject * self))

// KorvaEngine.TextAsset
INTERNAL_CALL("KorvaEngine.TextAsset::get_text", TextAsset_CUSTOM_get_text, MonoString*,
              (MonoObject * self))

// KorvaEngine.Texture
INTERNAL_CALL("KorvaEngine.Texture::Internal_GetWidth", Texture_CUSTOM_Internal_GetWidth, int,
              (MonoObject * texture))
INTERNAL_CALL("KorvaEngine.Texture::Internal_GetHeight", Texture_CUSTOM_Internal_GetHeight, int,
              (MonoObject * texture))

// KorvaEngine.Texture2D
INTERNAL_CALL("KorvaEngine.Texture2D::Internal_Create", Texture2D_CUSTOM_Internal_Create, void,
              (MonoObject * self, int width, int height, int format, MonoBoolean mipmap,
               MonoBoolean linear))

// KorvaEngine.Time
INTERNAL_CALL("KorvaEngine.Time::get_time", Time_Get_Custom_PropTime, float, ())
INTERNAL_CALL("KorvaEngine.Time::get_timeSinceLevelLoad", Time_Get_Custom_PropTimeSinceLevelLoad,
              float, ())
INTERNAL_CALL("KorvaEngine.Time::get_deltaTime", Time_Get_Custom_PropDeltaTime, float, ())
INTERNAL_CALL("KorvaEngine.Time::get_fixedDeltaTime", Time_Get_Custom_PropFixedDeltaTime, float, ())
INTERNAL_CALL("KorvaEngine.Time::set_fixedDeltaTime", Time_Set_Custom_PropFixedDeltaTime, void,
              (float seconds))
INTERNAL_CALL("KorvaEngine.Time::get_timeScale", Time_Get_Custom_PropTimeScale, float, ())
INTERNAL_CALL("KorvaEngine.Time::set_timeScale", Time_Set_Custom_PropTimeScale, void, (float scale))
INTERNAL_CALL("KorvaEngine.Time::get_frameCount", Time_Get_Custom_PropFrameCount, int, ())
INTERNAL_CALL("KorvaEngine.Time::get_realtimeSinceStartup",
              Time_Get_Custom_PropRealtimeSinceStartup, float, ())

// KorvaEngine.TouchScreenKeyboard
INTERNAL_CALL("KorvaEngine.TouchScreenKeyboard::TouchScreenKeyboard_InternalConstructorHelper",
              TouchScreenKeyboard_CUSTOM_TouchScreenKeyboard_InternalConstructorHelper, void,
              (MonoObject * self, const void* arguments))
INTERNAL_CALL("KorvaEngine.TouchScreenKeyboard::Destroy", TouchScreenKeyboard_CUSTOM_Destroy, void,
              (MonoObject * self))
INTERNAL_CALL("KorvaEngine.TouchScreenKeyboard::get_text", TouchScreenKeyboard_Get_Custom_PropText,
              MonoString*, (MonoObject * self))
INTERNAL_CALL("KorvaEngine.TouchScreenKeyboard::get_done", TouchScreenKeyboard_Get_Custom_PropDone,
              MonoBoolean, (MonoObject * self))

// KorvaEngine.Transform
INTERNAL_CALL("KorvaEngine.Transform::INTERNAL_get_position",
              Transform_CUSTOM_INTERNAL_get_position, void, (MonoObject * self, void* value))
INTERNAL_CALL("KorvaEngine.Transform::INTERNAL_set_position",
              Transform_CUSTOM_INTERNAL_set_position, void, (MonoObject * self, const void* value))
INTERNAL_CALL("KorvaEngine.Transform::get_childCount", Transform_CUSTOM_get_childCount, int,
              (MonoObject * self))
INTERNAL_CALL("KorvaEngine.Transform::GetChild", Transform_CUSTOM_GetChild, MonoObject*,
              (MonoObject * self, int index))

// KorvaEngine.WWW
INTERNAL_CALL("KorvaEngine.WWW::InitWWW", WWW_CUSTOM_InitWWW, void,
              (MonoObject * self, MonoString* url, MonoArray* postData, MonoArray* headers))
INTERNAL_CALL("KorvaEngine.WWW::DestroyWWW", WWW_CUSTOM_DestroyWWW, void,
              (MonoObject * self, MonoBoolean cancel))
INTERNAL_CALL("KorvaEngine.WWW::get_isDone", WWW_CUSTOM_get_isDone, MonoBoolean,
              (MonoObject * self))
INTERNAL_CALL("KorvaEngine.WWW::get_error", WWW_CUSTOM_get_error, MonoString*, (MonoObject * self))
INTERNAL_CALL("KorvaEngine.WWW::get_bytes", WWW_CUSTOM_get_bytes, MonoArray*, (MonoObject * self))
INTERNAL_CALL("KorvaEngine.WWW::GetTexture", WWW_CUSTOM_GetTexture, MonoObject*,
              (MonoObject * self, MonoBoolean markNonReadable))
INTERNAL_CALL("KorvaEngine.WWW::get_responseHeadersString", WWW_CUSTOM_get_responseHeadersString,
              MonoString*, (MonoObject * self))
