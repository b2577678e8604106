#include "Files/PendingFile.h"

#include "Console/HostError.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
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

// What a file that is not regular is, for the message that refuses it.
const char* KindOf(mode_t mode)
{
  if (S_ISDIR(mode))
    return "a folder";
  if (S_ISCHR(mode))
    return "a character device";
  if (S_ISBLK(mode))
    return "a block device";
  if (S_ISFIFO(mode))
    return "a FIFO";
  if (S_ISSOCK(mode))
    return "a socket";
  return "not a regular file";
}

mode_t NewFileMode()
{
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

} // namespace

PendingFile::PendingFile(const std::string& destination) : mDestination(Resolve(destination, mAttributes))
{
  const std::filesystem::path path(mDestination);
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  const std::string hidden = std::string(".").append(path.filename().string()).append(".XXXXXX");
  std::string pattern = (folder / hidden).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  mDescriptor = mkstemp(name.data()); // created 0600, whatever the umask
  if (mDescriptor < 0)
    throw HostError(SystemError("cannot write", destination));
  mTemporary = name.data();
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
  KeepOwnership();
  const bool moded = fchmod(mDescriptor, mAttributes.mMode) == 0; // after fchown, which may clear set-id bits
  if (close(std::exchange(mDescriptor, -1)) != 0 || !moded)
    throw HostError(SystemError("cannot write", mDestination));
  if (std::rename(mTemporary.c_str(), mDestination.c_str()) != 0)
    throw HostError(SystemError("cannot write", mDestination));
  mCommitted = true;
}

// Only root may give a file away, and a user may give it only a group of theirs: the owner and group
// are kept as far as allowed, and what is not allowed never fails the write.
void PendingFile::KeepOwnership() const
{
  if (fchown(mDescriptor, mAttributes.mOwner, mAttributes.mGroup) == 0)
    return;
  const int groupKept = fchown(mDescriptor, static_cast<uid_t>(-1), mAttributes.mGroup);
  static_cast<void>(groupKept); // when not, the file stays in the writer's group
}

void PendingFile::RefuseToReplace(const std::string& destination, const std::string& input)
{
  std::error_code error;
  if (std::filesystem::equivalent(destination, input, error))
    throw HostError("refusing to write over the input " + input + "; choose another output file");
}

std::string PendingFile::Resolve(const std::string& destination, Attributes& attributes)
{
  struct stat entry = {};
  if (lstat(destination.c_str(), &entry) != 0)
  {
    if (errno != ENOENT)
      throw HostError(SystemError("cannot write", destination));
    attributes.mMode = NewFileMode();
    return destination;
  }
  if (S_ISLNK(entry.st_mode))
  {
    struct stat target = {};
    char resolved[PATH_MAX];
    if (stat(destination.c_str(), &target) != 0 || !realpath(destination.c_str(), resolved))
      throw HostError("refusing to write through the link " + destination + ": it leads to no file");
    if (!S_ISREG(target.st_mode))
      throw HostError("refusing to write through the link " + destination + ": it leads to " +
                      KindOf(target.st_mode) + ", " + resolved);
    attributes = {target.st_mode & 07777, target.st_uid, target.st_gid};
    return resolved;
  }
  if (!S_ISREG(entry.st_mode))
    throw HostError("refusing to replace " + destination + ": it is " + KindOf(entry.st_mode) +
                    ", not a regular file");
  attributes = {entry.st_mode & 07777, entry.st_uid, entry.st_gid};
  return destination;
}

} // namespace host
