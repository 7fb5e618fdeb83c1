/*
 * A program of your own running a validator through the library.
 *
 *   oske_api_example [--refs FOLDER] [--findings] PROGRAM ARGUMENT...
 *
 * runs PROGRAM (47013, 47014 or 47015) with the arguments of its command line
 * in the current folder, as the program itself would run there: the same
 * console, the same files, the same exit status. With --refs the reference
 * set is loaded once from FOLDER instead of by the run. With --findings
 * nothing is written: the data file is read through a read callback, each
 * failure is printed as it is found, and the totals at the end.
 */
#include <stdio.h>
#include <string.h>

#include "oske/validate.h"

struct counts {
  unsigned long errors, warnings;
};

static void print_finding(void* context, const oske_finding* f) {
  struct counts* counts = context;
  if (f->level >= 10)
    ++counts->errors;
  else
    ++counts->warnings;
  printf("%llu %u %s %u %u <%.*s>\n", (unsigned long long)f->record, f->field_number, f->field_name, f->rule, f->level,
         (int)f->value_size, f->value);
}

static FILE* data_file;

static int64_t read_data(void* context, char* into, size_t size) {
  (void)context;
  size_t got = fread(into, 1, size, data_file);
  return ferror(data_file) ? -1 : (int64_t)got;
}

int main(int argc, char** argv) {
  const char* refs = NULL;
  int findings = 0;
  int first = 1;
  for (; first < argc && strncmp(argv[first], "--", 2) == 0; ++first) {
    if (strcmp(argv[first], "--refs") == 0 && first + 1 < argc) {
      refs = argv[++first];
    } else if (strcmp(argv[first], "--findings") == 0) {
      findings = 1;
    } else {
      fprintf(stderr, "unknown option %s\n", argv[first]);
      return 2;
    }
  }
  if (first >= argc) {
    fputs("usage: oske_api_example [--refs FOLDER] [--findings] PROGRAM ARGUMENT...\n", stderr);
    return 2;
  }
  oske_reference* set = NULL;
  if (refs != NULL && (set = oske_reference_from_folder(refs)) == NULL) {
    fputs("out of memory\n", stderr);
    return 2;
  }
  /* The program's own argv: its name, then its arguments. */
  const char* const* args = (const char* const*)(argv + first);
  int count = argc - first;
  struct counts counts = {0, 0};
  oske_run_options options;
  memset(&options, 0, sizeof options);
  options.context = &counts;
  if (findings) {
    for (int i = 1; i < count; ++i)
      if (args[i][0] != '-') data_file = fopen(args[i], "rb");
    if (data_file == NULL) {
      fputs("cannot open the data file\n", stderr);
      return 2;
    }
    options.read = read_data;
    options.finding = print_finding;
  } else {
    options.folder = ".";
    options.console = OSKE_CONSOLE_STANDARD;
  }
  oske_result result;
  int status = oske_run(args[0], set, count, args, &options, &result);
  if (findings) {
    printf("records %llu errors %llu warnings %llu checksum %u end %d exit %d %s\n", (unsigned long long)result.records,
           (unsigned long long)result.errors, (unsigned long long)result.warnings, result.checksum, result.end,
           result.exit_code, result.message);
    /* The findings as they came add up to the run's own counts. */
    if (counts.errors != result.errors) fputs("findings and errors disagree\n", stderr);
    fclose(data_file);
  }
  oske_reference_free(set);
  return status;
}
