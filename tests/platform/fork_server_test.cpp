#include "platform/fork_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "common/failure.h"
#include "support/temporary_folder.h"
#include "support/test_programs.h"
#include "support/waiting.h"

namespace glitchmill {
namespace {

using namespace std::chrono_literals;

std::string RefusalOf(const ProgramRunRequest& request) {
  try {
    ForkServer server(request);
  } catch (const Failure& failure) {
    return failure.Message();
  }
  return "(started)";
}

#ifdef _WIN32

TEST(ForkServerTest, IsNotAvailableOnWindows) {
  ProgramRunRequest request;
  request.Program = testing::programs::kCoverageSubjectPlain;
  EXPECT_EQ(RefusalOf(request), "Cannot follow the coverage of \"" + request.Program +
                                    "\": following coverage is not available on Windows.");
}

#else

// Each test runs its own copy of a subject, so that only its processes are looked for.
class ForkServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(testing::programs::kCoverageSubject))
      GTEST_SKIP() << "AFL++'s compilers are not installed (scripts/install-deps.sh installs them)";
  }

  ProgramRunRequest RequestFor(const char* subject, const std::string& name) {
    const std::string copy = folder.File(name);
    std::filesystem::copy_file(subject, copy);
    ProgramRunRequest request;
    request.Program = copy;
    request.Parameters = "\"" + input + "\"";
    request.Timeout = 10s;
    return request;
  }

  void Feed(const std::string& bytes) {
    testing::WriteBytes(input, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  }

  static std::size_t EdgesOf(std::span<const std::uint8_t> map) {
    return static_cast<std::size_t>(
        std::count_if(map.begin(), map.end(), [](std::uint8_t count) { return count != 0; }));
  }

  testing::TemporaryFolder folder;
  std::string input = folder.File("input.bin");
};

// The runs of one server end as the program would end started on each input, and each answer
// covers code of its own: every input's map differs from the others', and an input run again
// covers what it covered before.
TEST_F(ForkServerTest, RunsEndAsPlainRunsAndEachAnswerCoversCodeOfItsOwn) {
  struct Case {
    const char* bytes;
    ProgramEnding ending;
    std::uint32_t code;
  };
  const Case cases[] = {{"xxxx", ProgramEnding::Exited, 2}, {"Gxxx", ProgramEnding::Exited, 3},
                        {"GLxx", ProgramEnding::Exited, 4}, {"GLIx", ProgramEnding::Exited, 5},
                        {"GLI!", ProgramEnding::Crashed, 6}, {"xxxx", ProgramEnding::Exited, 2}};
  const ProgramRunRequest request = RequestFor(testing::programs::kCoverageSubject, "subject");
  ForkServer server(request);
  std::vector<std::vector<std::uint8_t>> maps;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    Feed(c.bytes);
    const ProgramResult served = server.Run(5s);
    const ProgramResult plain = RunProgram(request);
    EXPECT_EQ(served.Ending, c.ending);
    EXPECT_EQ(served.Code, c.code);
    EXPECT_EQ(plain.Ending, served.Ending);
    EXPECT_EQ(plain.Code, served.Code);
    EXPECT_GT(EdgesOf(server.Coverage()), 0u);
    maps.emplace_back(server.Coverage().begin(), server.Coverage().end());
  }
  for (std::size_t i = 0; i < 5; ++i) {
    for (std::size_t j = i + 1; j < 5; ++j) EXPECT_NE(maps[i], maps[j]) << i << " and " << j;
  }
  EXPECT_EQ(maps[5], maps[0]);
  EXPECT_EQ(server.Starts(), 1);
  EXPECT_FALSE(server.Persistent());
}

// A hang is ended at its timeout and the server goes on; a run that ends the server has the
// server started again and the run made on the new one; what a run writes is its own.
TEST_F(ForkServerTest, AHangEndsAtItsTimeoutAndAServerThatDiesIsStartedAgain) {
  ProgramRunRequest request = RequestFor(testing::programs::kCoverageSubject, "subject-again");
  request.WatchedText = "talking";
  request.KeptOutput = 64;
  ForkServer server(request);
  Feed("HANG");
  EXPECT_EQ(server.Run(200ms).Ending, ProgramEnding::TimedOut);
  Feed("TALK");
  const ProgramResult talk = server.Run(5s);
  EXPECT_EQ(talk.Ending, ProgramEnding::Exited);
  EXPECT_EQ(talk.Code, 7u);
  EXPECT_TRUE(talk.OutputContained) << talk.Output;
  Feed("KILL");
  const ProgramResult killed = server.Run(5s);
  EXPECT_EQ(killed.Ending, ProgramEnding::Exited);
  EXPECT_EQ(killed.Code, 6u);
  EXPECT_EQ(server.Starts(), 2);
  Feed("Gxxx");
  const ProgramResult after = server.Run(5s);
  EXPECT_EQ(after.Code, 3u);
  EXPECT_FALSE(after.OutputContained);
  EXPECT_EQ(server.Starts(), 2);
}

// In persistent mode the program loops over inputs in one process: each stop ends a run.
TEST_F(ForkServerTest, PersistentRunsStopAndGoOnInOneProcess) {
  ForkServer server(RequestFor(testing::programs::kCoverageSubjectPersistent, "persistent"));
  Feed("xxxx");
  EXPECT_EQ(server.Run(5s).Ending, ProgramEnding::Exited);
  EXPECT_TRUE(server.Persistent());
  const std::vector<std::uint8_t> plainMap(server.Coverage().begin(), server.Coverage().end());
  Feed("GLIx");
  EXPECT_EQ(server.Run(5s).Ending, ProgramEnding::Exited);
  EXPECT_NE(std::vector<std::uint8_t>(server.Coverage().begin(), server.Coverage().end()),
            plainMap);
  Feed("GLI!");
  const ProgramResult crash = server.Run(5s);
  EXPECT_EQ(crash.Ending, ProgramEnding::Crashed);
  EXPECT_EQ(crash.Code, 6u);
  Feed("Gxxx");
  EXPECT_EQ(server.Run(5s).Ending, ProgramEnding::Exited);
  EXPECT_EQ(server.Starts(), 1);
}

TEST_F(ForkServerTest, AProgramWithoutInstrumentationIsRefusedAndNothingIsLeftRunning) {
  const ProgramRunRequest plain = RequestFor(testing::programs::kCoverageSubjectPlain, "plain");
  Feed("xxxx");
  EXPECT_EQ(RefusalOf(plain),
            "Cannot follow the coverage of \"" + plain.Program +
                "\": it was not built with AFL++'s compilers; build it with afl-cc or "
                "afl-clang-fast (for example CC=afl-cc CXX=afl-c++ ./configure), then hunt with "
                "it again.");
  const ProgramRunRequest served = RequestFor(testing::programs::kCoverageSubject, "ended");
  {
    ForkServer server(served);
    Feed("HANG");
    EXPECT_EQ(server.Run(100ms).Ending, ProgramEnding::TimedOut);
    EXPECT_TRUE(testing::ProgramRunning(served.Program));
  }
  EXPECT_TRUE(testing::WaitFor([&] { return !testing::ProgramRunning(served.Program); }));
  EXPECT_FALSE(testing::ProgramRunning(plain.Program));
}

#endif

}  // namespace
}  // namespace glitchmill
