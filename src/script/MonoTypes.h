// The script runtime's handle types, declared without its headers so that engine headers that
// pass managed values around stay light. They match the runtime's own typedefs.
#pragma once

#include <cstdint>

typedef struct _MonoDomain MonoDomain;
typedef struct _MonoImage MonoImage;
typedef struct _MonoAssembly MonoAssembly;
typedef struct _MonoClass MonoClass;
typedef struct _MonoClassField MonoClassField;
typedef struct _MonoMethod MonoMethod;
typedef struct _MonoType MonoType;
typedef struct MonoVTable MonoVTable;
typedef struct _MonoObject MonoObject;
typedef struct _MonoString MonoString;
typedef struct _MonoArray MonoArray;
typedef struct _MonoException MonoException;
typedef struct _MonoReflectionType MonoReflectionType;
typedef struct _MonoThread MonoThread;
typedef uint8_t MonoBoolean;

// A runtime GC handle; 0 is no handle.
typedef uint32_t ScriptingGCHandle;
