#include "cli/cli_command_line.h"

#include <tuple>

#include "cli/batch_command.h"
#include "cli/corrupt_command.h"
#include "cli/hunt_command.h"
#include "cli/narrow_command.h"
#include "cli/patch_command.h"
#include "cli/variants_command.h"
#include "common/failure.h"
#include "platform/interrupt.h"
#include "platform/terminal.h"

namespace glitchmill {

CliCommandLine::CliCommandLine()
    : app_("Glitchmill damages bytes of a file in controlled ways.", "glitchmill-cli") {
  app_.require_subcommand(1);
  app_.set_version_flag("--version", "glitchmill-cli " GLITCHMILL_VERSION);
  corruptCommand_ = &AddCorruptCommand(app_, corrupt_);
  AddBatchCommands(app_, batch_);
  narrowCommand_ = &AddNarrowCommand(app_, narrow_);
  huntCommand_ = &AddHuntCommand(app_, hunt_);
  variantsCommand_ = &AddVariantsCommand(app_, variants_);
  std::tie(exportCommand_, importCommand_) = AddPatchCommands(app_, export_, import_);
}

std::optional<int> CliCommandLine::Parse(int argc, const char* const* argv, std::ostream& out,
                                         std::ostream& messages) {
  try {
    app_.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    const int code = app_.exit(error, out, messages);
    return code == 0 ? kExitCompleted : kExitUsage;
  }
  return std::nullopt;
}

int CliCommandLine::Run(std::ostream& out, std::ostream& messages) {
  try {
    if (CorruptGiven()) {
      return RunCorruptCommand(corrupt_, out, messages, StandardErrorIsTerminal(),
                               &CancelOnInterrupt());
    }
    if (narrowCommand_->parsed()) {
      return RunNarrowCommand(narrow_, out, messages, StandardErrorIsTerminal(),
                              &CancelOnInterrupt());
    }
    if (huntCommand_->parsed()) {
      return RunHuntCommand(hunt_, out, messages, StandardErrorIsTerminal(), &CancelOnInterrupt());
    }
    if (variantsCommand_->parsed())
      return RunVariantsCommand(variants_, out, messages, &CancelOnInterrupt());
    if (exportCommand_->parsed()) return RunExportCommand(export_, out, messages);
    if (importCommand_->parsed()) return RunImportCommand(import_, out, messages);
    return RunBatchCommand(batch_, out, messages);
  } catch (...) {
    messages << ErrorReport(CurrentExceptionAsFailure()) << '\n';
    return kExitFailed;
  }
}

}  // namespace glitchmill
