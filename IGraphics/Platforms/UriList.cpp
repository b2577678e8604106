/*
 * Extracts the first local file path from a text/uri-list. The list is split into lines, and
 * comment and empty lines are dropped. Each remaining line goes through LocalPath, which checks
 * the scheme and host, and then through PercentDecode. The first line that passes every step wins.
 */
#include "UriList.h"

namespace iplug::igraphics
{
namespace
{
int HexValue(char c)
{
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

std::optional<std::string> PercentDecode(std::string_view text)
{
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i)
  {
    if (text[i] != '%')
    {
      out += text[i];
      continue;
    }
    // High is read only when two characters follow the '%'. Example: "%2F" gives 2 * 16 + 15 = 47.
    // A trailing "%4" has no second digit and rejects the whole URI.
    const int high = i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
    const int low = high >= 0 ? HexValue(text[i + 2]) : -1;
    // A bad or missing digit rejects the URI, and so does an escaped NUL ("%00"), which no C
    // string path could carry.
    if (low < 0 || (high == 0 && low == 0))
      return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

// file:///p, file://host/p and file:/p.
std::optional<std::string> LocalPath(std::string_view uri, std::string_view hostName)
{
  constexpr std::string_view kScheme = "file:";
  if (uri.substr(0, kScheme.size()) != kScheme)
    return std::nullopt;
  std::string_view rest = uri.substr(kScheme.size());
  // An authority is present. Its host runs up to the first '/', and that slash stays as the start
  // of the path.
  if (rest.substr(0, 2) == "//")
  {
    rest.remove_prefix(2);
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos)
      return std::nullopt;
    const std::string_view host = rest.substr(0, slash);
    if (!host.empty() && host != "localhost" && host != hostName)
      return std::nullopt;
    rest.remove_prefix(slash);
  }
  if (rest.empty() || rest[0] != '/')
    return std::nullopt;
  return PercentDecode(rest);
}
} // namespace

std::optional<std::string> FirstFileFromUriList(std::string_view list, std::string_view hostName)
{
  // Some sources append a NUL terminator to the data; it is stripped before the list is split into
  // lines.
  while (!list.empty() && list.back() == '\0')
    list.remove_suffix(1);
  while (!list.empty())
  {
    const std::size_t end = list.find('\n');
    std::string_view line = list.substr(0, end);
    list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
    // CR LF endings are reduced to the bare line.
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    if (line.empty() || line[0] == '#')
      continue;
    if (auto path = LocalPath(line, hostName))
      return path;
  }
  return std::nullopt;
}

} // namespace iplug::igraphics
