#include <windows.h>
#include <winternl.h>

#include <cstdint>
#include <string_view>

#include "support/open_files.h"

namespace glitchmill::testing {
namespace {

using QueryObject = NTSTATUS(NTAPI*)(HANDLE, ULONG, PVOID, ULONG, PULONG);
constexpr ULONG kObjectTypeInformation = 2;
// Handle values are multiples of 4, handed out lowest free first; past this many unused values
// beyond the last one in use, none is in use.
constexpr std::uintptr_t kUnusedRunAtTheEnd = 4 * 256;

enum class HandleKind { Unused, File, Other };

HandleKind KindOf(std::uintptr_t value, QueryObject query) {
  alignas(8) unsigned char buffer[1024] = {};
  ULONG length = 0;
  if (query(reinterpret_cast<HANDLE>(value), kObjectTypeInformation, buffer, sizeof buffer,
            &length) != 0) {
    return HandleKind::Unused;
  }
  const auto* name = reinterpret_cast<const UNICODE_STRING*>(buffer);
  const std::wstring_view type(name->Buffer, name->Length / sizeof(wchar_t));
  return type == L"File" || type == L"Section" ? HandleKind::File : HandleKind::Other;
}

}  // namespace

// Files and file mappings only: the runtime's own threads, events and keys come and go as it
// likes. The handles are probed one by one: the system-wide handle table would be one call, but
// Wine's server can crash building it while other processes start and end.
std::size_t OpenFileCount() {
  const auto query = reinterpret_cast<QueryObject>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryObject")));
  if (query == nullptr) return 0;
  std::size_t count = 0;
  std::uintptr_t lastInUse = 0;
  for (std::uintptr_t value = 4; value <= lastInUse + kUnusedRunAtTheEnd; value += 4) {
    const HandleKind kind = KindOf(value, query);
    if (kind == HandleKind::Unused) continue;
    lastInUse = value;
    if (kind == HandleKind::File) ++count;
  }
  return count;
}

}  // namespace glitchmill::testing
