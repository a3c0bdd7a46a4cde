#include "patches/ips_patch.h"

#include <algorithm>
#include <map>
#include <string>

#include "common/failure.h"
#include "hex/hex_text.h"
#include "patches/patch_reader.h"

namespace glitchmill {
namespace {

constexpr std::int64_t kEofOffset = 0x454F46;
constexpr std::size_t kMostPerRecord = 0xFFFF;
constexpr std::uint8_t kHeader[] = {'P', 'A', 'T', 'C', 'H'};
constexpr std::uint8_t kFooter[] = {'E', 'O', 'F'};

struct Record {
  std::int64_t Offset;
  std::vector<std::uint8_t> Bytes;  // a literal record's bytes, or a repeat record's one byte
  std::size_t Repeat = 0;           // 0: literal
};

void PutBigEndian(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
  for (int k = bytes - 1; k >= 0; --k) out.push_back(static_cast<std::uint8_t>(value >> (8 * k)));
}

// Records for one stretch of neighbouring addresses starting at `first`.
void AddStretch(std::vector<Record>& records, std::int64_t first,
                std::span<const std::uint8_t> values) {
  std::size_t k = 0;
  Record literal{first, {}};
  const auto closeLiteral = [&] {
    if (!literal.Bytes.empty()) records.push_back(std::move(literal));
    literal = Record{first + static_cast<std::int64_t>(k), {}};
  };
  while (k < values.size()) {
    std::size_t run = 1;
    while (k + run < values.size() && values[k + run] == values[k] && run < kMostPerRecord) ++run;
    // A repeat record costs 8 bytes, and a new header (5) for the bytes after it.
    const bool followed = k + run < values.size();
    const std::size_t worth = (literal.Bytes.empty() ? 3 : 8) + (followed ? 5 : 0);
    if (run > worth) {
      closeLiteral();
      records.push_back({first + static_cast<std::int64_t>(k), {values[k]}, run});
      k += run;
      literal = Record{first + static_cast<std::int64_t>(k), {}};
      continue;
    }
    for (std::size_t n = 0; n < run; ++n) {
      if (literal.Bytes.size() == kMostPerRecord) closeLiteral();
      literal.Bytes.push_back(values[k]);
      ++k;
    }
  }
  closeLiteral();
}

// A record at 454F46 would read as the end ("EOF"). The record before it, when it ends right
// there with room to spare, takes its bytes instead; otherwise the record starts a byte earlier
// with the target's byte there, taken from the end of the record before it where that one
// covered the byte. Either way no record overlaps another: some patchers reject overlaps and
// some write them twice.
void MoveRecordOffTheEndMark(std::vector<Record>& records, std::span<const PatchedByte> bytes,
                             PatchSource& source) {
  const auto at = std::find_if(records.begin(), records.end(),
                               [](const Record& record) { return record.Offset == kEofOffset; });
  if (at == records.end()) return;
  const std::size_t k = static_cast<std::size_t>(at - records.begin());
  Record* before = nullptr;
  if (k > 0) {
    Record& previous = records[k - 1];
    const auto length =
        static_cast<std::int64_t>(previous.Repeat != 0 ? previous.Repeat : previous.Bytes.size());
    if (previous.Offset + length == kEofOffset) before = &previous;
  }
  if (before != nullptr && before->Repeat == 0 && before->Bytes.size() < kMostPerRecord) {
    Record& record = records[k];
    if (record.Repeat != 0) {
      // One of the repeated bytes joins the record before; the rest repeat from 454F47.
      before->Bytes.push_back(record.Bytes[0]);
      ++record.Offset;
      if (--record.Repeat == 0) records.erase(records.begin() + static_cast<std::ptrdiff_t>(k));
      return;
    }
    const std::size_t moved = std::min(record.Bytes.size(), kMostPerRecord - before->Bytes.size());
    before->Bytes.insert(before->Bytes.end(), record.Bytes.begin(),
                         record.Bytes.begin() + static_cast<std::ptrdiff_t>(moved));
    record.Bytes.erase(record.Bytes.begin(),
                       record.Bytes.begin() + static_cast<std::ptrdiff_t>(moved));
    record.Offset += static_cast<std::int64_t>(moved);
    if (record.Bytes.empty()) records.erase(records.begin() + static_cast<std::ptrdiff_t>(k));
    return;
  }
  // The byte at 454F45 as the target has it.
  const auto found = std::lower_bound(
      bytes.begin(), bytes.end(), kEofOffset - 1,
      [](const PatchedByte& byte, std::int64_t wanted) { return byte.Address < wanted; });
  const std::uint8_t value = found != bytes.end() && found->Address == kEofOffset - 1
                                 ? found->Value
                                 : source.ByteAt(kEofOffset - 1);
  if (before != nullptr) {
    // A full record or a repeat record gives up its last byte to the record that moves.
    if (before->Repeat != 0) {
      if (--before->Repeat == 0) {
        records.erase(records.begin() + static_cast<std::ptrdiff_t>(k - 1));
        return MoveRecordOffTheEndMark(records, bytes, source);
      }
    } else {
      before->Bytes.pop_back();
    }
  }
  Record& record = records[k];
  if (record.Repeat != 0) {
    const std::uint8_t repeated = record.Bytes[0];
    const std::size_t repeat = record.Repeat;
    record = Record{kEofOffset - 1, {value, repeated}};
    if (repeat > 1)
      records.insert(records.begin() + static_cast<std::ptrdiff_t>(k) + 1,
                     {kEofOffset + 1, {repeated}, repeat - 1});
    return;
  }
  record.Offset = kEofOffset - 1;
  record.Bytes.insert(record.Bytes.begin(), value);
  if (record.Bytes.size() > kMostPerRecord) {
    Record rest{record.Offset + static_cast<std::int64_t>(kMostPerRecord),
                {record.Bytes.begin() + kMostPerRecord, record.Bytes.end()}};
    record.Bytes.resize(kMostPerRecord);
    records.insert(records.begin() + static_cast<std::ptrdiff_t>(k) + 1, std::move(rest));
  }
}

}  // namespace

std::vector<std::uint8_t> EncodeIpsPatch(std::span<const PatchedByte> bytes, PatchSource& source) {
  for (const PatchedByte& byte : bytes) {
    if (byte.Address >= kIpsAddressLimit) {
      throw Failure(kPatchErrorKind,
                    "An IPS patch reaches only the first 16 MiB (up to 00FFFFFF); address " +
                        FormatHex(byte.Address, 8) + " lies beyond. Export as BPS instead.");
    }
  }
  std::vector<Record> records;
  for (std::size_t k = 0; k < bytes.size();) {
    std::size_t end = k + 1;
    while (end < bytes.size() && bytes[end].Address == bytes[end - 1].Address + 1) ++end;
    std::vector<std::uint8_t> values;
    for (std::size_t n = k; n < end; ++n) values.push_back(bytes[n].Value);
    AddStretch(records, bytes[k].Address, values);
    k = end;
  }
  MoveRecordOffTheEndMark(records, bytes, source);
  std::vector<std::uint8_t> patch(std::begin(kHeader), std::end(kHeader));
  for (const Record& record : records) {
    PutBigEndian(patch, static_cast<std::uint64_t>(record.Offset), 3);
    if (record.Repeat != 0) {
      PutBigEndian(patch, 0, 2);
      PutBigEndian(patch, record.Repeat, 2);
      patch.push_back(record.Bytes[0]);
    } else {
      PutBigEndian(patch, record.Bytes.size(), 2);
      patch.insert(patch.end(), record.Bytes.begin(), record.Bytes.end());
    }
  }
  patch.insert(patch.end(), std::begin(kFooter), std::end(kFooter));
  return patch;
}

IpsPatch DecodeIpsPatch(std::span<const std::uint8_t> patch, std::int64_t keepBelow) {
  PatchReader reader(patch, 0, patch.size(), "a whole IPS patch");
  if (!reader.Sees(kHeader)) reader.Refuse("it does not start with \"PATCH\"");
  reader.Take(sizeof kHeader, "its header");
  struct Written {
    std::int64_t Offset;
    std::size_t Length;
    const std::uint8_t* Data;  // its bytes; its one byte for a repeat
    bool Repeat;
  };
  std::vector<Written> writes;
  IpsPatch result;
  for (;;) {
    if (reader.AtEnd()) reader.Refuse("it ends without \"EOF\"; it is cut short");
    reader.Need(3, "a record's offset");
    if (reader.Sees(kFooter)) {
      reader.Take(sizeof kFooter, "its end");
      if (reader.AtEnd()) break;
      if (reader.Left() != 3) reader.Refuse("bytes follow its end");
      result.TruncatedTo = static_cast<std::int64_t>(reader.BigEndian(3, "its size"));
      break;
    }
    const auto offset = static_cast<std::int64_t>(reader.BigEndian(3, "a record's offset"));
    const auto length = static_cast<std::size_t>(reader.BigEndian(2, "a record's length"));
    if (length != 0) {
      writes.push_back({offset, length, reader.Take(length, "a record's bytes"), false});
      continue;
    }
    reader.Need(3, "a repeat record");
    const auto repeat = static_cast<std::size_t>(reader.BigEndian(2, "a repeat record"));
    if (repeat == 0) reader.Refuse("a repeat record repeats nothing");
    writes.push_back({offset, repeat, reader.Take(1, "a repeat record"), true});
  }
  // The later of two records wins: walked from the last, each address is taken once. A hostile
  // patch can lay thousands of repeat records of 64 KiB over one another; the stretches already
  // taken, kept as an interval map, let each record skip what later ones set in one step, so the
  // work follows the bytes the patch sets, not the records times their lengths.
  std::map<std::int64_t, std::int64_t> taken;  // first -> end of the stretches taken
  for (auto write = writes.rbegin(); write != writes.rend(); ++write) {
    std::int64_t position = write->Offset;
    const std::int64_t end = write->Offset + static_cast<std::int64_t>(write->Length);
    while (position < end) {
      auto next = taken.upper_bound(position);
      if (next != taken.begin()) {
        auto before = std::prev(next);
        if (before->second > position) {
          position = before->second;
          continue;
        }
      }
      const std::int64_t gapEnd = next == taken.end() ? end : std::min(end, next->first);
      if (const std::int64_t counted = gapEnd - std::max(position, keepBelow); counted > 0) {
        const std::int64_t first = std::max(position, keepBelow);
        if (result.BytesBeyond == 0 || first < result.FirstBeyond) result.FirstBeyond = first;
        result.LastBeyond = std::max(result.LastBeyond, gapEnd - 1);
        result.BytesBeyond += counted;
      }
      for (std::int64_t address = position; address < std::min(gapEnd, keepBelow); ++address) {
        const std::uint8_t* byte =
            write->Repeat ? write->Data
                          : write->Data + static_cast<std::size_t>(address - write->Offset);
        result.Bytes.push_back({address, *byte});
      }
      // Joined with its neighbours, so that the map stays as small as the gaps.
      std::int64_t first = position;
      std::int64_t last = gapEnd;
      auto left = taken.lower_bound(first);
      if (left != taken.begin() && std::prev(left)->second == first) {
        --left;
        first = left->first;
        taken.erase(left);
      }
      if (auto right = taken.find(last); right != taken.end()) {
        last = right->second;
        taken.erase(right);
      }
      taken[first] = last;
      position = gapEnd;
    }
  }
  std::sort(result.Bytes.begin(), result.Bytes.end(),
            [](const PatchedByte& a, const PatchedByte& b) { return a.Address < b.Address; });
  return result;
}

}  // namespace glitchmill
