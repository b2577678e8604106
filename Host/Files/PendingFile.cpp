#include "Files/PendingFile.h"

#include "Console/HostError.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace host
{

namespace
{

std::string SystemError(const std::string& what, const std::string& path)
{
  return what + " " + path + ": " + std::strerror(errno);
}

// Temporary files are created private; the finished file gets the permissions of any new file.
void ApplyDefaultPermissions(int descriptor)
{
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(descriptor, 0666 & ~mask);
}

} // namespace

PendingFile::PendingFile(const std::string& destination) : mDestination(destination)
{
  const std::filesystem::path path(destination);
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  std::string pattern = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  mDescriptor = mkstemp(name.data());
  if (mDescriptor < 0)
    throw HostError(SystemError("cannot write", destination));
  mTemporary = name.data();
  ApplyDefaultPermissions(mDescriptor);
}

PendingFile::~PendingFile()
{
  if (mDescriptor >= 0)
    close(mDescriptor);
  if (!mCommitted)
    unlink(mTemporary.c_str());
}

void PendingFile::Commit()
{
  if (close(std::exchange(mDescriptor, -1)) != 0)
    throw HostError(SystemError("cannot write", mDestination));
  if (std::rename(mTemporary.c_str(), mDestination.c_str()) != 0)
    throw HostError(SystemError("cannot write", mDestination));
  mCommitted = true;
}

void PendingFile::RefuseToReplace(const std::string& destination, const std::string& input)
{
  std::error_code error;
  if (std::filesystem::equivalent(destination, input, error))
    throw HostError("refusing to write over the input " + input + "; choose another output file");
}

} // namespace host
