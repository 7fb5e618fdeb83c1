// The worker settings come from the environment; a text that is no number in
// range leaves the default, and a number above the range is held at its top.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "framework/driver/workers.hpp"

namespace {

struct EnvironmentCase {
  const char* workers;  // nullptr: unset
  const char* part_records;
  std::uint32_t expected_workers;  // 0: the default
  std::uint32_t expected_part_records;
};

void set(const char* name, const char* value) {
  if (value) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

TEST(WorkerSettings, ReadFromTheEnvironment) {
  unsetenv("VALIDATOR_WORKERS");
  unsetenv("VALIDATOR_PART_RECORDS");
  const rv::WorkerSettings defaults = rv::worker_settings_from_environment();
  EXPECT_GE(defaults.workers, 1u);
  EXPECT_LE(defaults.workers, 8u);
  EXPECT_EQ(defaults.part_records, 16384u);

  const EnvironmentCase cases[] = {
      {"1", "1", 1, 1},
      {"5", "100", 5, 100},
      {"999", nullptr, 64, 16384},
      {"0", "0", 0, 16384},
      {"-3", "-1", 0, 16384},
      {"4x", "12 ", 0, 16384},
      {"", "", 0, 16384},
      {"abc", "99999999999", 0, 4294967295u},
  };
  for (const EnvironmentCase& c : cases) {
    set("VALIDATOR_WORKERS", c.workers);
    set("VALIDATOR_PART_RECORDS", c.part_records);
    const rv::WorkerSettings w = rv::worker_settings_from_environment();
    const std::string label = std::string(c.workers ? c.workers : "(unset)") + " / " +
                              (c.part_records ? c.part_records : "(unset)");
    EXPECT_EQ(w.workers, c.expected_workers == 0 ? defaults.workers : c.expected_workers) << label;
    EXPECT_EQ(w.part_records, c.expected_part_records) << label;
  }
  unsetenv("VALIDATOR_WORKERS");
  unsetenv("VALIDATOR_PART_RECORDS");
}

}  // namespace
