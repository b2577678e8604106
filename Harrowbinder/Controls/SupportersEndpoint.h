#pragma once

#include <string>

/** Where the supporters list comes from. The address lives here alone; the environment can point it
 *  elsewhere (tests, private deployments):
 *  - HARROWBINDER_SUPPORTERS_URL replaces the base address (scheme, host, optional path prefix);
 *  - HARROWBINDER_SUPPORTERS_CA names a PEM file of certificates to trust instead of the system's,
 *    for an endpoint with a private certificate authority. Certificates are verified either way. */
struct SupportersEndpoint
{
  static constexpr const char* DEFAULT_BASE = "https://supporters.qrvl-sound.com";
  static constexpr const char* URL_VARIABLE = "HARROWBINDER_SUPPORTERS_URL";
  static constexpr const char* CA_VARIABLE = "HARROWBINDER_SUPPORTERS_CA";
  static constexpr const char* PATH_AND_QUERY = "/default?plugin=Tallowmere";
  static constexpr size_t MAX_URL = 500;

  /** The request's address; empty (a request that fails) when it would exceed 500 characters. */
  static std::string Url();
  /** The certificate file from the environment, or empty for the system's store. */
  static std::string CAFile();
};
