#include "platform/posix/module_symbols.h"

#include <cxxabi.h>
#include <fcntl.h>
#include <gelf.h>
#include <libelf.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

namespace glitchmill::posix {
namespace {

struct Symbol {
  std::uint64_t Start = 0;  // file offsets
  std::uint64_t Size = 0;
  std::string Name;
};

// A file's function symbols by start; of two at one start the first read (.symtab before
// .dynsym) stays.
using SymbolTable = std::vector<Symbol>;

std::string Demangled(const char* name) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  if (status != 0 || demangled == nullptr) return name;
  std::string text(demangled);
  std::free(demangled);
  return text;
}

struct LoadSegment {
  std::uint64_t Address, FileOffset, Size;
};

SymbolTable ReadSymbols(const std::string& path) {
  SymbolTable table;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return table;
  Elf* elf = elf_begin(fd, ELF_C_READ_MMAP, nullptr);
  if (elf != nullptr && elf_kind(elf) == ELF_K_ELF) {
    // A symbol's value is a virtual address; the loadable segments turn it into a file offset.
    std::vector<LoadSegment> segments;
    std::size_t headers = 0;
    if (elf_getphdrnum(elf, &headers) == 0) {
      for (std::size_t i = 0; i < headers; ++i) {
        GElf_Phdr header;
        if (gelf_getphdr(elf, static_cast<int>(i), &header) != nullptr && header.p_type == PT_LOAD)
          segments.push_back({header.p_vaddr, header.p_offset, header.p_filesz});
      }
    }
    for (const Elf64_Word wanted : {SHT_SYMTAB, SHT_DYNSYM}) {
      for (Elf_Scn* section = elf_nextscn(elf, nullptr); section != nullptr;
           section = elf_nextscn(elf, section)) {
        GElf_Shdr header;
        if (gelf_getshdr(section, &header) == nullptr || header.sh_type != wanted ||
            header.sh_entsize == 0)
          continue;
        Elf_Data* data = elf_getdata(section, nullptr);
        if (data == nullptr) continue;
        const std::size_t count = header.sh_size / header.sh_entsize;
        for (std::size_t i = 0; i < count; ++i) {
          GElf_Sym symbol;
          if (gelf_getsym(data, static_cast<int>(i), &symbol) == nullptr) continue;
          if (GELF_ST_TYPE(symbol.st_info) != STT_FUNC || symbol.st_shndx == SHN_UNDEF ||
              symbol.st_value == 0)
            continue;
          const char* name = elf_strptr(elf, header.sh_link, symbol.st_name);
          if (name == nullptr || *name == '\0') continue;
          for (const LoadSegment& segment : segments) {
            if (symbol.st_value < segment.Address ||
                symbol.st_value >= segment.Address + segment.Size)
              continue;
            table.push_back(
                {symbol.st_value - segment.Address + segment.FileOffset, symbol.st_size, name});
            break;
          }
        }
      }
    }
  }
  if (elf != nullptr) elf_end(elf);
  ::close(fd);
  std::stable_sort(table.begin(), table.end(),
                   [](const Symbol& a, const Symbol& b) { return a.Start < b.Start; });
  table.erase(std::unique(table.begin(), table.end(),
                          [](const Symbol& a, const Symbol& b) { return a.Start == b.Start; }),
              table.end());
  return table;
}

}  // namespace

std::optional<FunctionSymbol> FunctionAt(const std::string& path, const std::string& fileIdentity,
                                         std::uint64_t fileOffset) {
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<const SymbolTable>> tables;
  std::shared_ptr<const SymbolTable> table;
  {
    const std::lock_guard lock(mutex);
    static const bool ready = elf_version(EV_CURRENT) != EV_NONE;
    if (!ready) return std::nullopt;
    auto& kept = tables[path + '\n' + fileIdentity];
    if (!kept) kept = std::make_shared<const SymbolTable>(ReadSymbols(path));
    table = kept;
  }
  auto after = std::upper_bound(
      table->begin(), table->end(), fileOffset,
      [](std::uint64_t offset, const Symbol& symbol) { return offset < symbol.Start; });
  if (after == table->begin()) return std::nullopt;
  const Symbol& symbol = *std::prev(after);
  // A symbol without a size (hand-written assembly) covers what lies before the next one.
  if (symbol.Size != 0 && fileOffset >= symbol.Start + symbol.Size) return std::nullopt;
  return FunctionSymbol{Demangled(symbol.Name.c_str()), symbol.Start};
}

}  // namespace glitchmill::posix
