// The bundle's binary as the dynamic loader sees it: it exports its two entry points and nothing else,
// and it uses the process's shared platform libraries rather than copies of its own.

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <elf.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "AUHost.h"

namespace
{
// The dynamic section of an ELF64 file: the symbols it defines for others and the libraries it needs.
struct DynamicInfo
{
  // Defined global or weak dynamic symbols, sorted before return.
  std::vector<std::string> mExported;
  // Global or weak dynamic symbols that are undefined in the file, in file order.
  std::vector<std::string> mImported;
  // DT_NEEDED library names, in file order.
  std::vector<std::string> mNeeded;
};

// Returns null when the type would run past the file's end, so a short file yields null instead of
// a read out of bounds.
template <class T> const T* At(const std::vector<char>& file, size_t offset)
{
  return offset + sizeof(T) <= file.size() ? reinterpret_cast<const T*>(file.data() + offset) : nullptr;
}

DynamicInfo ReadDynamicInfo(const char* path)
{
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  DynamicInfo info;
  // A file that is missing, too short, not ELF or not 64-bit returns empty lists, which then fail
  // the tests' comparisons.
  const auto* header = At<Elf64_Ehdr>(file, 0);
  if (!header || std::string(reinterpret_cast<const char*>(header->e_ident), 4) != ELFMAG ||
      header->e_ident[EI_CLASS] != ELFCLASS64)
    return info;
  std::vector<const Elf64_Shdr*> sections;
  for (int i = 0; i < header->e_shnum; ++i)
    sections.push_back(At<Elf64_Shdr>(file, header->e_shoff + static_cast<size_t>(i) * header->e_shentsize));
  const auto text = [&](const Elf64_Shdr* strings, size_t offset)
  { return std::string(file.data() + strings->sh_offset + offset); };
  for (const Elf64_Shdr* section : sections)
  {
    if (!section || (section->sh_type != SHT_DYNSYM && section->sh_type != SHT_DYNAMIC))
      continue;
    // sh_link names the string table for both section kinds; at() throws if the index is out of
    // the section list.
    const Elf64_Shdr* strings = sections.at(section->sh_link);
    if (section->sh_type == SHT_DYNSYM)
    {
      for (size_t offset = section->sh_offset;
           offset + sizeof(Elf64_Sym) <= section->sh_offset + section->sh_size; offset += sizeof(Elf64_Sym))
      {
        const auto* symbol = At<Elf64_Sym>(file, offset);
        const int binding = ELF64_ST_BIND(symbol->st_info);
        // Local symbols are skipped; only symbols visible to the loader count.
        if (binding != STB_GLOBAL && binding != STB_WEAK)
          continue;
        (symbol->st_shndx == SHN_UNDEF ? info.mImported : info.mExported)
            .push_back(text(strings, symbol->st_name));
      }
    }
    else
    {
      for (size_t offset = section->sh_offset;
           offset + sizeof(Elf64_Dyn) <= section->sh_offset + section->sh_size; offset += sizeof(Elf64_Dyn))
      {
        const auto* entry = At<Elf64_Dyn>(file, offset);
        if (entry->d_tag == DT_NEEDED)
          info.mNeeded.push_back(text(strings, entry->d_un.d_val));
      }
    }
  }
  // Sorted so the comparison with the two-name list does not depend on symbol order; the other
  // lists are searched with find.
  std::sort(info.mExported.begin(), info.mExported.end());
  return info;
}

TEST(AUExports, OnlyTheTwoEntryPointsAreExported)
{
  const DynamicInfo info = ReadDynamicInfo(hbtest::BundleBinaryPath());
  EXPECT_EQ(info.mExported, (std::vector<std::string>{"Harrowbinder_Entry", "Harrowbinder_Factory"}));

  void* binary = dlopen(hbtest::BundleBinaryPath(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(binary, nullptr) << dlerror();
  EXPECT_NE(dlsym(binary, "Harrowbinder_Factory"), nullptr);
  EXPECT_NE(dlsym(binary, "Harrowbinder_Entry"), nullptr);
  // The mangled name of MakePlug(void*) must not resolve, even though dladdr-style lookups run
  // against the same loaded binary.
  EXPECT_EQ(dlsym(binary, "_Z8MakePlugPv"), nullptr);
  dlclose(binary);
}

TEST(AUExports, ThePlatformLibrariesAreSharedNotEmbedded)
{
  const DynamicInfo info = ReadDynamicInfo(hbtest::BundleBinaryPath());
  // The needed names must match these library file names exactly.
  for (const char* library : {"libCoreFoundation.so", "libAudioToolbox.so"})
    EXPECT_NE(std::find(info.mNeeded.begin(), info.mNeeded.end(), library), info.mNeeded.end()) << library;
  // The platform's calls are resolved from those libraries, not defined in the bundle.
  for (const char* platformCall : {"CFRetain", "AudioUnitGetProperty", "AUEventListenerNotify"})
    EXPECT_NE(std::find(info.mImported.begin(), info.mImported.end(), platformCall), info.mImported.end())
        << platformCall;
}
} // namespace
