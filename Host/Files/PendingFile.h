#pragma once

#include <string>

namespace host
{

/** A new file written under a temporary name beside its destination and moved into place only when
 *  complete, so a failed or interrupted command leaves no partial file and the previous file intact. */
class PendingFile
{
public:
  /** Creates the temporary file; a HostError when the destination's folder is not writable. */
  explicit PendingFile(const std::string& destination);
  ~PendingFile();

  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  /** The open descriptor of the temporary file; it stays owned by this object. */
  int GetDescriptor() const noexcept { return mDescriptor; }

  /** Closes the file and renames it to the destination. */
  void Commit();

  /** A HostError when `destination` names the same file as `input` (also through a link). */
  static void RefuseToReplace(const std::string& destination, const std::string& input);

private:
  std::string mDestination;
  std::string mTemporary;
  int mDescriptor = -1;
  bool mCommitted = false;
};

} // namespace host
