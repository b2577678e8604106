#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace iplug::igraphics
{

/** [any thread] The local path of the first usable file URI of a text/uri-list (lines ending in CR LF
 *  or LF, '#' comment lines, empty lines and a trailing NUL tolerated). A file URI is local when its
 *  host is empty, "localhost" or `hostName`; its path is percent-decoded. Non-file URIs, other
 *  hosts, malformed escapes and decoded NUL bytes are skipped. None when no line qualifies. Pure. */
std::optional<std::string> FirstFileFromUriList(std::string_view list, std::string_view hostName);

} // namespace iplug::igraphics
