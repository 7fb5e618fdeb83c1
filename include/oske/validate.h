/*
 * The record validators 47013 (staff person), 47014 (contract) and 47015
 * (grade structure) as a library: a program of your own runs a check in its
 * own process, on as many threads as it likes, and gets each finding as it is
 * found, the run's totals as a result, and, where it asks, the very files the
 * programs write.
 *
 * Usage, in short:
 *
 *   oske_reference* refs = oske_reference_from_folder("reference");
 *   const char* args[] = {"47014", "47014data.csv", "-q", "-x"};
 *   oske_run_options options = {0};
 *   options.finding = my_finding;    // called for each failure
 *   options.folder = "out";          // the program's own files go here
 *   oske_result result;
 *   oske_run("47014", refs, 4, args, &options, &result);
 *   oske_reference_free(refs);
 *
 * Every call is safe from any thread at the same time as any other, so long as
 * a reference set is not freed while a run reads it. No call ends the process
 * or changes its working directory, standard streams (unless asked to write
 * to them) or environment.
 *
 * Texts from the data (field values) are bytes as the data file holds them,
 * Windows-1252 in a well-formed return; they are given with their size and
 * are not NUL-terminated.
 *
 * Paths (the folder of oske_reference_from_folder, options.folder and the file
 * names in argv) are in the system's narrow encoding, as a program's command
 * line gives them: UTF-8 on POSIX systems; on Windows the ANSI code page,
 * unless a path is given in the long form "\\?\C:\..." (or
 * "\\?\UNC\server\share\..."), which is taken as UTF-8 and reaches any
 * folder, whatever characters its name holds. A name in argv joined to a
 * folder in the long form may use '/' or '\' between its parts.
 */
#ifndef OSKE_VALIDATE_H
#define OSKE_VALIDATE_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32) && defined(OSKE_BUILDING_LIBRARY)
#define OSKE_API __declspec(dllexport)
#elif defined(_WIN32) && !defined(OSKE_STATIC)
#define OSKE_API __declspec(dllimport)
#elif defined(__GNUC__)
#define OSKE_API __attribute__((visibility("default")))
#else
#define OSKE_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* A reference set: the valid-entry lists of the three programs, the JACS and
 * postcode lists and the short rule messages, loaded once and read by any
 * number of runs at once. */
typedef struct oske_reference oske_reference;

/* Loads the set from a folder holding the files as the programs read them
 * from their working folder (47013va.csv, 47014va.csv, 47015va.csv,
 * jacscode.csv, postcode.csv and, for -x, 47013.bin, 47014.bin, 47015.bin).
 * A file that is missing or cannot be read is no failure here: a run that
 * needs it stops as the program would ("Can't open: jacscode.csv", exit code
 * -1). NULL only when memory runs out. */
OSKE_API oske_reference* oske_reference_from_folder(const char* folder);

/* A reference file held in memory: its name as above, and its bytes. */
typedef struct oske_file {
  const char* name;
  const void* bytes;
  size_t size;
} oske_file;

/* The same from files in memory; the set keeps what it needs of them, and the
 * caller may free them once the call returns. */
OSKE_API oske_reference* oske_reference_from_files(const oske_file* files, size_t count);

OSKE_API void oske_reference_free(oske_reference* set);

/* One failure, as the program counts it. */
typedef struct oske_finding {
  uint64_t record;        /* the record's line number, from 1 */
  uint32_t field_number;  /* the field's number in the record, from 1 */
  const char* field_name; /* such as "CONFTE"; NUL-terminated */
  uint32_t rule;          /* the rule number */
  uint32_t level;         /* 10 or more: an error; below 10: a warning */
  const char* value;      /* the field's text */
  size_t value_size;
} oske_finding;

/* Where a run's console goes. */
enum oske_console {
  OSKE_CONSOLE_NONE = 0,     /* nowhere; -b waits for no key */
  OSKE_CONSOLE_STANDARD = 1, /* the process's standard streams, as the program's own */
  OSKE_CONSOLE_FILES = 2     /* stdout.txt and stderr.txt in the folder (none without a folder) */
};

typedef struct oske_run_options {
  void* context; /* handed to each callback */
  /* The data file's bytes, read in order: up to `size` bytes into `into`,
   * returning how many, 0 at the end, -1 on a failure (the run then stops as
   * on a file it cannot read). NULL: the run opens the data file its
   * arguments name, in the folder. */
  int64_t (*read)(void* context, char* into, size_t size);
  /* Each failure as it is found; NULL for none. The texts are valid during
   * the call only. */
  void (*finding)(void* context, const oske_finding* finding);
  /* The bytes and records of the data file read so far, about every
   * mebibyte and at its end; NULL for none. */
  void (*progress)(void* context, uint64_t bytes, uint64_t records);
  /* The folder that stands for the program's working folder: its own files
   * (error report, INF file, control file, export and database-mode files)
   * are written there, byte for byte as the program writes them, and the
   * files it names are read from there. NULL: the run writes no files. */
  const char* folder;
  int console; /* an oske_console */
} oske_run_options;

/* How a run ended. */
enum oske_end {
  OSKE_FINISHED = 0,       /* the whole file was validated */
  OSKE_USAGE = 1,          /* started without a data file */
  OSKE_INTERNAL_ERROR = 2, /* an internal error stopped it: message is its name */
  OSKE_STRUCTURE_STOP = 3, /* a data structure error stopped it: message says why */
  OSKE_NO_SUCH_PROGRAM = 4 /* the program named is not one of the three */
};

typedef struct oske_result {
  int exit_code;    /* the program's: 1 no errors, 0 errors or a structure stop, -1 ... */
  int end;          /* an oske_end */
  uint64_t records; /* records read */
  uint64_t errors;
  uint64_t warnings;
  uint32_t checksum; /* the control file's checksum of the records read */
  char message[512]; /* NUL-terminated; empty for a finished run */
} oske_result;

/* Runs program "47013", "47014" or "47015" with the command line's arguments
 * (argv[0] is the program's own name, argv[1] on the data file and switches,
 * exactly as on the command line) over `set` (NULL: the run loads the
 * reference files itself from the folder, as the program does), and fills
 * `result` (which may be NULL). `options` may be NULL: no callbacks, no
 * files, no console. Returns the exit code, as `result->exit_code`. */
OSKE_API int oske_run(const char* program, const oske_reference* set, int argc, const char* const* argv,
                      const oske_run_options* options, oske_result* result);

#ifdef __cplusplus
}
#endif

#endif
