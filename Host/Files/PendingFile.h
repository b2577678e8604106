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
 *  finished file keeps the mode of the file it replaces, and a new one gets that of any new file. */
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

  /** Gives the file its final mode, closes it and renames it to the destination. */
  void Commit();

  /** A HostError when `destination` names the same file as `input` (also through a link). */
  static void RefuseToReplace(const std::string& destination, const std::string& input);

private:
  /** The regular file or new path that `destination` leads to, and the mode the result will have. */
  static std::string Resolve(const std::string& destination, mode_t& mode);

  mode_t mMode = 0; // before mDestination, whose initialiser sets it
  std::string mDestination;
  std::string mTemporary;
  int mDescriptor = -1;
  bool mCommitted = false;
};

} // namespace host
