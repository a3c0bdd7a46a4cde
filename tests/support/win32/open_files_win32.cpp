#include <windows.h>
#include <winternl.h>

#include <string_view>
#include <vector>

#include "support/open_files.h"

namespace glitchmill::testing {
namespace {

// The system-wide handle table as ntdll returns it (information class 16).
struct HandleEntry {
  ULONG OwnerProcessId;
  BYTE ObjectType;
  BYTE Flags;
  USHORT Value;
  PVOID Object;
  ULONG Access;
};
struct HandleTable {
  ULONG Count;
  HandleEntry Entries[1];
};
using QuerySystemInformation = NTSTATUS(NTAPI*)(ULONG, PVOID, ULONG, PULONG);
using QueryObject = NTSTATUS(NTAPI*)(HANDLE, ULONG, PVOID, ULONG, PULONG);
constexpr ULONG kSystemHandleInformation = 16;
constexpr ULONG kObjectTypeInformation = 2;
constexpr NTSTATUS kInfoLengthMismatch = static_cast<NTSTATUS>(0xC0000004L);

template <typename Function>
Function FromNtdll(const char* name) {
  return reinterpret_cast<Function>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), name)));
}

// Files and file mappings; the runtime's own threads, events and keys come and go as it likes.
bool IsFile(HANDLE handle, QueryObject query) {
  alignas(8) unsigned char buffer[1024] = {};
  ULONG length = 0;
  if (query(handle, kObjectTypeInformation, buffer, sizeof buffer, &length) != 0) return false;
  const auto* name = reinterpret_cast<const UNICODE_STRING*>(buffer);
  const std::wstring_view type(name->Buffer, name->Length / sizeof(wchar_t));
  return type == L"File" || type == L"Section";
}

}  // namespace

std::size_t OpenFileCount() {
  const auto querySystem = FromNtdll<QuerySystemInformation>("NtQuerySystemInformation");
  const auto queryObject = FromNtdll<QueryObject>("NtQueryObject");
  if (querySystem == nullptr || queryObject == nullptr) return 0;
  std::vector<unsigned char> buffer(std::size_t{1} << 16);
  NTSTATUS status;
  ULONG needed = 0;
  while ((status = querySystem(kSystemHandleInformation, buffer.data(),
                               static_cast<ULONG>(buffer.size()), &needed)) ==
         kInfoLengthMismatch) {
    buffer.resize(buffer.size() * 2);
  }
  if (status != 0) return 0;
  const auto* table = reinterpret_cast<const HandleTable*>(buffer.data());
  const ULONG self = GetCurrentProcessId();
  std::size_t count = 0;
  for (ULONG i = 0; i < table->Count; ++i) {
    const HandleEntry& entry = table->Entries[i];
    const auto handle = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(entry.Value));
    if (entry.OwnerProcessId == self && IsFile(handle, queryObject)) ++count;
  }
  return count;
}

}  // namespace glitchmill::testing
