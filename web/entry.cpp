// The return checker in a page: oske-check's own command line, run in a Web
// Worker over the officer's files (worker.js mounts them), telling the page
// how each run goes so that it can show a bar per file.
#include <emscripten.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "checker/check.hpp"
#include "checker/command.hpp"
#include "checker/run.hpp"

// clang-format off
EM_JS(void, tell_page, (const char* ret, const char* file, int stage, double bytes, double size, double records,
                        double errors, double warnings), {
  postMessage({type: 'progress', ret: UTF8ToString(ret), file: UTF8ToString(file), stage: stage, bytes: bytes,
               size: size, records: records, errors: errors, warnings: warnings});
});
EM_JS(void, tell_status, (int status), { oskeStatus = status; });
// clang-format on

namespace {

// A block of the file every 64 KiB would be thousands of messages for a big
// file: the page is told once a MiB, and at each start and end.
constexpr std::uint64_t told_every = std::uint64_t{1} << 20;

struct Told {
  const check::DataFile* file = nullptr;
  std::uint64_t bytes = 0;
};

void progress(void* context, const check::RunProgress& p) {
  Told& told = *static_cast<Told*>(context);
  using Stage = check::RunProgress::Stage;
  if (p.stage == Stage::reading && p.file == told.file && p.bytes < told.bytes + told_every) return;
  told = {p.file, p.bytes};
  const int stage = p.stage == Stage::started ? 0 : p.stage == Stage::reading ? 1 : 2;
  tell_page(check::name_text(p.ret->directory.filename()).c_str(), p.file->name.c_str(), stage,
            static_cast<double>(p.bytes), static_cast<double>(p.size), static_cast<double>(p.records),
            static_cast<double>(p.errors), static_cast<double>(p.warnings));
}

}  // namespace

int main(int argc, char** argv) {
  // The worker's file system starts with a mask that would leave every new
  // file without rights: the usual mask of a desktop.
  umask(022);
  Told told;
  const std::vector<std::string> args(argv + 1, argv + argc);
  const int status = check::run_command(args, {&progress, &told});
  tell_status(status);
  return status;
}
