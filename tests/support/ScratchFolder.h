#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

/** A fresh folder of a test's own, removed with everything in it when the test ends. Test
 *  processes run in parallel, so fixed names in the shared temporary folder would collide. */
class ScratchFolder
{
public:
  ScratchFolder()
  {
    std::string pattern = (std::filesystem::temp_directory_path() / "hb-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr)
      mPath = pattern;
    else
      ADD_FAILURE() << "no scratch folder could be made in " << std::filesystem::temp_directory_path();
  }
  ~ScratchFolder()
  {
    std::error_code ignored;
    std::filesystem::remove_all(mPath, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& Path() const { return mPath; }
  std::string PathOf(const std::string& name) const { return (mPath / name).string(); }

private:
  std::filesystem::path mPath;
};
