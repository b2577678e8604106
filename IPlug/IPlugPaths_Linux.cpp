// The path functions that depend on the platform, as Linux provides them: the home folder from
// $HOME or the password database, the user's folders from the XDG configuration.
#include "IPlugPaths.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace iplug
{

namespace
{
// Cap on each line read from user-dirs.dirs and on formatted paths.
constexpr int MAX_PATH_LEN = 1024;

// An XDG user directory ("DESKTOP", "MUSIC") from user-dirs.dirs, or $HOME/<fallback>.
void XDGUserDir(WDL_String& path, const char* name, const char* fallback)
{
  WDL_String home;
  UserHomePath(home);
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  const std::string config =
      (configHome && *configHome) ? std::string(configHome) : std::string(home.Get()) + "/.config";
  // Example: name "MUSIC" gives the prefix XDG_MUSIC_DIR=" that each line must start with.
  const std::string key = std::string("XDG_") + name + "_DIR=\"";
  if (std::FILE* file = std::fopen((config + "/user-dirs.dirs").c_str(), "r"))
  {
    char line[MAX_PATH_LEN];
    while (std::fgets(line, sizeof(line), file))
    {
      if (std::strncmp(line, key.c_str(), key.size()) != 0)
        continue;
      std::string value(line + key.size());
      // For the line XDG_MUSIC_DIR="$HOME/Music", the value is cut at the closing quote to
      // $HOME/Music and then becomes <home>/Music. With no closing quote, the value is empty.
      value.resize(value.find('"') == std::string::npos ? 0 : value.find('"'));
      if (value.rfind("$HOME", 0) == 0)
        value = std::string(home.Get()) + value.substr(5);
      // Values that are still relative after $HOME substitution are skipped, and reading continues
      // with the next line.
      if (!value.empty() && value[0] == '/')
      {
        std::fclose(file);
        path.Set(value.c_str());
        return;
      }
    }
    std::fclose(file);
  }
  // Reached when the file is missing or has no usable entry: <home>/<fallback>.
  path.SetFormatted(MAX_PATH_LEN, "%s/%s", home.Get(), fallback);
}
} // namespace

void UserHomePath(WDL_String& path)
{
  // An empty $HOME is treated like an unset one.
  const char* home = std::getenv("HOME");
  if (home && *home)
  {
    path.Set(home);
    return;
  }
  const passwd* entry = getpwuid(getuid());
  // With no password entry either, the home path is empty and derived paths start with "/".
  path.Set(entry ? entry->pw_dir : "");
}

void DesktopPath(WDL_String& path)
{
  XDGUserDir(path, "DESKTOP", "Desktop");
}

void SharedMusicPath(WDL_String& path)
{
  XDGUserDir(path, "MUSIC", "Music");
}

void AppSupportPath(WDL_String& path, bool isSystem)
{
  if (isSystem)
  {
    path.Set("/usr/local/share");
    return;
  }
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  // Only an absolute $XDG_DATA_HOME is used; a relative one falls back to ~/.local/share.
  if (dataHome && *dataHome == '/')
  {
    path.Set(dataHome);
    return;
  }
  WDL_String home;
  UserHomePath(home);
  path.SetFormatted(MAX_PATH_LEN, "%s/.local/share", home.Get());
}

bool IsXPCAuHost()
{
  // program_invocation_short_name is the GNU process name without its directory.
  return std::strstr(program_invocation_short_name, "XPC") != nullptr;
}

} // namespace iplug
