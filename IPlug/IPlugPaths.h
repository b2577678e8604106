#pragma once

#include "WDL_String.h"

/** [main thread] Where things are on this machine: bundle folders, the user's folders and, above
 *  all, the full path of a resource the editor asks for by file name. On Linux a bundle is a folder
 *  Name.component/Contents/ with Resources/ beside MacOS/; the user's music folder is the XDG music
 *  directory (~/Music without one), the desktop the XDG desktop directory (~/Desktop) and the
 *  application-support folder $XDG_DATA_HOME (~/.local/share) or /usr/local/share.
 *
 *  Results are written into `path`. */
namespace iplug
{

/** Finds `name` of type `type`: in the bundle's resources, then in the shared folder, then as a
 *  literal path. A name whose extension differs from the type (ignoring case) is only found as a
 *  literal path. `module` is not used here. */
bool LocateResource(const char* name, const char* type, WDL_String& result, const char* bundleID,
                    void* module, const char* sharedResourcesSubPath);

/** Resources/<base name>.<ext> of the bundle with that identifier; an empty path when missing. */
bool GetResourcePathFromBundle(const char* fileName, const char* extension, WDL_String& path,
                               const char* bundleID);

/** <music folder>/<shared folder>/Resources/<base name>.<ext>; an empty path when missing or when
 *  there is no shared folder. */
bool GetResourcePathFromSharedLocation(const char* fileName, const char* extension, WDL_String& path,
                                       const char* sharedResourcesSubPath);

/** The executable of the bundle with that identifier; unchanged when there is none. */
void HostPath(WDL_String& path, const char* bundleID);
/** The folder holding the bundle, with a trailing "/"; unchanged when there is none. */
void PluginPath(WDL_String& path, const char* bundleID);
/** The bundle's resources folder; unchanged when there is none. */
void BundleResourcePath(WDL_String& path, const char* bundleID);

void UserHomePath(WDL_String& path);
void DesktopPath(WDL_String& path);
void SharedMusicPath(WDL_String& path);
/** The system-wide (`isSystem`) or the user's application-support folder. */
void AppSupportPath(WDL_String& path, bool isSystem = false);
/** The user's application-support folder followed by "/<name>". */
void INIPath(WDL_String& path, const char* pluginName);
/** <library>/Audio/Presets/<maker>/<product>/ with the user's or the system's data folder. */
void VST3PresetsPath(WDL_String& path, const char* mfrName, const char* pluginName, bool isSystem = false);

/** The main bundle's identifier contains "AUv3". */
bool IsOOPAuv3AppExtension();
/** The home folder lies inside "Library/Containers/". */
bool AppIsSandboxed();
/** The process name contains "XPC". */
bool IsXPCAuHost();

} // namespace iplug
