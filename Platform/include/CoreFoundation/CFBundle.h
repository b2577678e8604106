// Bundles: a folder Name.ext/Contents/ with Info.plist (XML), MacOS/<executable> and Resources/.
// A folder without Contents/ is a flat bundle: Info.plist (optional) and resources live in it directly.
#pragma once

#include <CoreFoundation/CFBase.h>
#include <CoreFoundation/CFDictionary.h>
#include <CoreFoundation/CFString.h>
#include <CoreFoundation/CFURL.h>

CF_EXTERN_C_BEGIN

typedef struct __CFBundle* CFBundleRef;

CF_EXPORT const CFStringRef kCFBundleInfoDictionaryVersionKey;
CF_EXPORT const CFStringRef kCFBundleExecutableKey;
CF_EXPORT const CFStringRef kCFBundleIdentifierKey;
CF_EXPORT const CFStringRef kCFBundleVersionKey;
CF_EXPORT const CFStringRef kCFBundleNameKey;

CF_EXPORT CFTypeID CFBundleGetTypeID(void);

// The bundle of the running program: the bundle whose Contents/MacOS/ holds the executable, otherwise
// the folder of the executable (a flat bundle). Never released.
CF_EXPORT CFBundleRef CFBundleGetMainBundle(void);
// A bundle known to the process with that identifier: the main bundle, every bundle created with
// CFBundleCreate, and every bundle whose Contents/MacOS/ binary is loaded in the process (so plug-in
// code finds its own bundle by its identifier). Not retained.
CF_EXPORT CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef bundleID);
// The bundle at a folder: one object per folder (a second call returns the same object, retained).
// NULL when the folder does not exist or its Info.plist is malformed.
CF_EXPORT CFBundleRef CFBundleCreate(CFAllocatorRef allocator, CFURLRef bundleURL);

CF_EXPORT CFStringRef CFBundleGetIdentifier(CFBundleRef bundle);
CF_EXPORT CFDictionaryRef CFBundleGetInfoDictionary(CFBundleRef bundle);
CF_EXPORT CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key);
CF_EXPORT CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle);
CF_EXPORT CFURLRef CFBundleCopyResourcesDirectoryURL(CFBundleRef bundle);
// The binary named by CFBundleExecutable (NULL without that key).
CF_EXPORT CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle);
// Resources/[subDirName/]name[.type] when that file exists, else NULL.
CF_EXPORT CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef resourceName,
                                           CFStringRef resourceType, CFStringRef subDirName);

// Loads the bundle's executable into the process (once; it stays loaded). False when it cannot be loaded.
CF_EXPORT Boolean CFBundleLoadExecutable(CFBundleRef bundle);
CF_EXPORT Boolean CFBundleIsExecutableLoaded(CFBundleRef bundle);
// An exported symbol of the loaded executable; NULL when it is not loaded or has no such symbol.
CF_EXPORT void* CFBundleGetFunctionPointerForName(CFBundleRef bundle, CFStringRef functionName);

CF_EXTERN_C_END
