// A second run of a program in a folder where a first one runs: the first
// holds its output files locked (here the test holds them, as the first run
// would), and the second, the real program started as a child process, must
// stop at once and leave every file of the folder as the first run has it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "framework/driver/file_system.hpp"
#include "tests/framework/scratch_dir.hpp"

namespace {

namespace fs = std::filesystem;

// The contract program, built beside the directory of this test program.
fs::path contract_program() {
#ifdef _WIN32
  std::wstring own(MAX_PATH, L'\0');
  own.resize(GetModuleFileNameW(nullptr, own.data(), static_cast<DWORD>(own.size())));
  return fs::path(own).parent_path().parent_path() / "47014.exe";
#else
  return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "47014";
#endif
}

// Runs `program` in `dir` with `args` (args[0] the name it is started by), its
// console output going to the two files; the exit status.
int run_in(const fs::path& dir, const fs::path& program, const std::vector<std::string>& args, const fs::path& out,
           const fs::path& err) {
#ifdef _WIN32
  std::wstring command;
  for (const std::string& a : args) command += (command.empty() ? L"" : L" ") + fs::path(a).wstring();
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const auto create = [&inherited](const fs::path& name) {
    return CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
  };
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = create(out);
  startup.hStdError = create(err);
  PROCESS_INFORMATION process{};
  const bool started = CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      dir.c_str(), &startup, &process);
  CloseHandle(startup.hStdOutput);
  CloseHandle(startup.hStdError);
  if (!started) return -1000;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(status);
#else
  std::vector<char*> argv;
  std::vector<std::string> owned(args);
  for (std::string& a : owned) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    const int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out_fd < 0 || err_fd < 0 || dup2(out_fd, 1) < 0 || dup2(err_fd, 2) < 0 || chdir(dir.c_str()) != 0) _exit(126);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1000;
  return WEXITSTATUS(status);
#endif
}

// Every file of the folder and what it holds.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    files[entry.path().filename().string()] = rvtest::read_file(entry.path().string());
  }
  return files;
}

std::string without_cr(std::string text) {
  std::erase(text, '\r');
  return text;
}

TEST(SecondRun, StopsAtTheFirstRunsLockedFileAndChangesNothing) {
  const fs::path program = contract_program();
  ASSERT_TRUE(fs::exists(program)) << program;
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* held;      // the first run's output file the second meets first
    int status;
    const char* console;   // how the second run's standard error ends
    const char* own_file;  // a file of its own the second run made before it met the lock
  };
  const Case cases[] = {
      {"normal mode", {"47014", "d.csv"}, "47014.err", rvtest::internal_error_status,
       "Can't open: 47014.err\n47014- Internal Error: #5\n", nullptr},
      {"database mode", {"47014", "d.csv", "-f7", "-oexport.txt"}, "export.txt", 4,
       "00000000 #############    ### ######## 4      ####   #\n", nullptr},
      {"database mode, the same batch into another export file", {"47014", "d.csv", "-f7", "-oother.txt"},
       "00000007.SUMMARY", 4, "Can't open: .SUMMARY\n00000000 #############    ### ######## 4      ####   #\n",
       "other.txt"},
  };
  for (const Case& c : cases) {
    rvtest::ScratchDir work, console;
    for (const char* input : {"d.csv", "47014rl.csv"}) rvtest::write_file(work.file(input), "record\n");
    // The first run's INF files, and the replacement of one it is writing.
    for (const char* inf : {"47014.INF", "00000007.INF"}) {
      rvtest::write_file(work.file(inf), "[Main]\nRulesVersion=1.5\n\n");
      rvtest::write_file(work.file(std::string(".inf-") + inf + "-a1b2c3"), "[Main]\n");
    }
    for (const char* report : {"export.txt", "00000007.SUMMARY"}) rvtest::write_file(work.file(report), "so far\n");
    rv::LockedOutput first = rv::open_locked_output(work.file(c.held));
    ASSERT_EQ(first.outcome, rv::OutputOpen::opened) << c.what;
    std::fputs("the first run's report so far\n", first.file.get());
    std::fflush(first.file.get());
    const auto before = snapshot(work.path());

    const int status = run_in(work.path(), program, c.args, console.file("stdout"), console.file("stderr"));

    EXPECT_EQ(status, c.status) << c.what;
    const std::string errors = without_cr(rvtest::read_file(console.file("stderr")));
    EXPECT_TRUE(errors.ends_with(c.console)) << c.what << ":\n" << errors;
    auto after = snapshot(work.path());
    if (c.own_file) {
      EXPECT_EQ(after.erase(c.own_file), 1u) << c.what;
    }
    EXPECT_EQ(after, before) << c.what;
    // The first run goes on writing its file to the end.
    std::fputs("and the rest\n", first.file.get());
    ASSERT_EQ(std::fclose(first.file.release()), 0);
    EXPECT_EQ(rvtest::read_text(work.file(c.held)), "the first run's report so far\nand the rest\n") << c.what;
  }
}

}  // namespace
