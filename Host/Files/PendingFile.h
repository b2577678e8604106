#pragma once

#include <sys/types.h>

#include <string>

namespace host
{

/** A file written under a temporary name beside its destination and moved into place only when
 *  complete, so a failed or interrupted command leaves no partial file and the previous file intact.
 *
 *  Only a regular file or a new path is written. A symbolic link is followed to the regular file it
 *  names, which is replaced while the link stays; a link to anything else or to nothing, a device, a
 *  FIFO, a socket or a folder is refused. The temporary file is private (0600) while it is written; the
 *  finished file keeps the mode of the file it replaces, and its owner and group as far as the process
 *  may set them (a user keeps only a group of theirs; root keeps both); a new one gets the mode of any
 *  new file. */
class PendingFile
{
public:
  /** Creates the temporary file; a HostError when the destination is refused or its folder is not
   *  writable. */
  explicit PendingFile(const std::string& destination);
  ~PendingFile();

  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  /** The open descriptor of the temporary file; it stays owned by this object. */
  int GetDescriptor() const noexcept { return mDescriptor; }

  /** Gives the file its final owner and mode, closes it and renames it to the destination. */
  void Commit();

  /** A HostError when `destination` names the same file as `input` (also through a link). */
  static void RefuseToReplace(const std::string& destination, const std::string& input);

private:
  /** What the finished file takes over from the file it replaces. */
  struct Attributes
  {
    mode_t mMode = 0;
    uid_t mOwner = static_cast<uid_t>(-1); // -1: the writer's, as for a new file
    gid_t mGroup = static_cast<gid_t>(-1);
  };

  /** The regular file or new path that `destination` leads to, and what the result takes over. */
  static std::string Resolve(const std::string& destination, Attributes& attributes);
  void KeepOwnership() const;

  Attributes mAttributes; // before mDestination, whose initialiser sets it
  std::string mDestination;
  std::string mTemporary;
  int mDescriptor = -1;
  bool mCommitted = false;
};

} // namespace host
