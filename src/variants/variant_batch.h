#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/cancel_flag.h"
#include "engine/corruption_options.h"
#include "common/run_seed.h"

namespace glitchmill {

// What every variant of a batch shares: the source, how it is corrupted and the batch's seed.
struct VariantRecipe {
  std::string SourcePath;
  CorruptionOptions Corruption;
  std::uint64_t BatchSeed = 0;
};

// The seed of variant `number` (counted from 1): SplitMix64's output number `number` from the
// batch's seed, which is how a hunt seeded alike draws run `number - 1`'s.
constexpr std::uint64_t VariantSeed(std::uint64_t batchSeed, std::uint64_t number) {
  return RunSeed(batchSeed, number - 1);
}

// "variant-0007.jpg": the number with at least four digits, then `extension` (with its dot).
std::string VariantName(std::uint64_t number, std::string_view extension);
// "variant-0007.cmb": where the rows of that variant are.
std::string VariantRowsName(std::uint64_t number);

// The first name in `folder` that variants first .. first + count - 1 of a source with
// `extension` would take (a picture's or its rows'), empty when none is taken. The folder is read
// once, whatever the count: a batch of a hundred thousand is checked as fast as one of ten.
// Letters are compared without case, as Windows names are. Throws a Failure naming the folder
// when it cannot be read.
std::string FirstVariantNameTaken(const std::string& folder, std::uint64_t first,
                                  std::uint64_t count, std::string_view extension);

// Why a batch of `count` variants of `recipe` cannot be made in `folder`, said before any is made:
// the source is empty (nothing to corrupt), or the folder's disk has no room for them all (each a
// copy of the source). Empty when nothing stands in the way.
std::string VariantBatchProblem(const VariantRecipe& recipe, const std::string& folder,
                                std::uint64_t count);

struct Variant {
  std::uint64_t Number = 0;
  std::uint64_t Seed = 0;
  std::string CopyPath;  // the corrupted copy
  std::string RowsPath;  // the rows the corruption wrote, a combination file
};

// Makes variant `number` of `recipe` in `folder`, named by VariantName with the source's
// extension: the bytes of `glitchmill-cli corrupt SOURCE --seed SEED --target COPY`, and its
// rows. The rows are written first and the copy appears last, whole, so a copy seen always has
// its rows. Throws a Failure when it cannot be made; nothing of it is left then.
Variant MakeVariant(const VariantRecipe& recipe, std::uint64_t number, const std::string& folder);

struct VariantBatchReport {
  std::vector<Variant> Made;
  bool Cancelled = false;
  std::string Failure;  // why the batch stopped early; empty when it did not fail
};

// Makes variants first .. first + count - 1 in order, handing each to `made` as soon as it
// exists (on this thread); stops at the first that cannot be made, or between two variants once
// `cancel` is raised. What was made stays.
VariantBatchReport MakeVariants(const VariantRecipe& recipe, std::uint64_t first,
                                std::uint64_t count, const std::string& folder,
                                const std::function<void(const Variant&)>& made,
                                const CancelFlag* cancel);

}  // namespace glitchmill
