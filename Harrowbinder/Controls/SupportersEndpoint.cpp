/*
 * Builds the supporters address from a base taken from the environment or the default, followed by
 * a fixed path and query. It also reads an optional certificate file from the environment.
 */
#include "SupportersEndpoint.h"

#include <cstdlib>

namespace
{
std::string FromEnvironment(const char* name, const char* fallback)
{
  const char* value = std::getenv(name);
  // An unset variable and an empty one both give the fallback.
  return (value && *value) ? value : fallback;
}
} // namespace

std::string SupportersEndpoint::Url()
{
  const std::string url = FromEnvironment(URL_VARIABLE, DEFAULT_BASE) + PATH_AND_QUERY;
  return url.size() <= MAX_URL ? url : std::string();
}

std::string SupportersEndpoint::CAFile()
{
  return FromEnvironment(CA_VARIABLE, "");
}
