#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "system/DateTime.h"

namespace zv {

// What FileTime and FileSize give for one file, read at once through its
// open folder: each a value or the error that call throws.
struct FileFacts {
  std::optional<DateTime> time;  // none: no file time
  std::int32_t size = 0;
  std::exception_ptr sizeError;

  // FileTime's answer: the time, or DateEncodeError.
  DateTime Time() const;
  // FileSize's answer: the size, or the error of the exclusive open.
  std::int32_t Size() const;
};

// One entry of a folder as the system's search returns it.
struct FolderEntry {
  std::string name;
  bool isFolder = false;  // a real folder; a link to a folder is not one
  bool isLink = false;
  bool isSpecial = false;  // a named pipe, socket or device: no file at all
  bool caseTwin = false;   // another entry's name differs only in A-Z case
  FileFacts facts;         // of a file or link, when the listing was asked for them
};

// A file being replaced by content that arrives in pieces. The old file
// stays whole until Commit; a replacement dropped without Commit leaves no
// trace.
class Replacement {
 public:
  virtual ~Replacement() = default;
  // Throws Error ("Cannot write file ...").
  virtual void Write(std::string_view piece) = 0;
  // Makes the written content the file, in one step; throws Error.
  virtual void Commit() = 0;
};

// One folder listed once, for many look-ups of names in it.
class FolderTimes {
 public:
  virtual ~FolderTimes() = default;
  // What FileTime gives for the folder's path followed by the name, or
  // none where FileExists is false. The name finds its entry as in a path;
  // the time is read at each look-up.
  virtual std::optional<DateTime> FileTime(const std::string& name) = 0;
};

// Everything the program asks of the host: files, processes and the clock.
// Paths are in their Windows form ("c:\tarnvale\temp\x.tmp"); the
// implementation maps them onto the host. Texts are UTF-8.
class Env {
 public:
  virtual ~Env() = default;

  // Whether the path names a file that has a file time (never a folder).
  virtual bool FileExists(const std::string& path) = 0;
  // The last-write time as local time in two-second steps, years 1980 to
  // 2107; throws DateEncodeError when the path has no file time.
  virtual DateTime FileTime(const std::string& path) = 0;
  virtual bool FolderExists(const std::string& path) = 0;

  // The size as the catalog and the deletion list carry it: the low 32
  // bits of the real size, as a signed value (TamanhoArquivo). Opens the
  // file allowing no other open of it; throws FileOpenError.
  virtual std::int32_t FileSize(const std::string& path) = 0;
  // The real 64-bit size, read the same way; for telling a file too large
  // for the catalog from one that fits.
  virtual std::int64_t FileLength(const std::string& path) = 0;
  virtual std::string ReadFile(const std::string& path) = 0;
  // The content in pieces, opened the same way (allowing no other open of
  // it until the last piece); throws FileOpenError, or Error when a read
  // fails.
  virtual void ReadFileInPieces(const std::string& path, const std::function<void(std::string_view)>& piece) = 0;

  // Gives an existing file a new last-write time; every failure is silent.
  virtual void SetFileTime(const std::string& path, DateTime t) = 0;

  // Begins replacing the file (which need not exist): a read-only file, a
  // folder, a file another program holds, or a missing folder throws
  // FileOpenError at once.
  virtual std::unique_ptr<Replacement> BeginReplace(const std::string& path) = 0;
  // Replaces the file with the content as one step: the old file stays
  // whole when anything fails. Throws FileOpenError or Error.
  void ReplaceFile(const std::string& path, std::string_view content);

  // The system's delete: false for a missing file, a folder, a read-only
  // file or one that another program holds open, and for a name that
  // another entry of its folder shares but for letter case (which of the
  // two the path means cannot be told).
  virtual bool DeleteFile(const std::string& path) = 0;

  // Removes the temporary files that ReplaceFile left in the folder when it
  // was cut short (power loss, a kill), sparing any that a running
  // ReplaceFile holds; silent.
  virtual void RemoveLeftoverReplacements(const std::string& folder) = 0;

  // The folder listing of the fixed rules and the upload: names of the
  // plain, visible files of one folder that match the mask, sorted without
  // regard to case; throws InOutError. Names that differ
  // from another entry of the folder only in letter case are left out, since
  // no Windows path can tell them apart; those that match the mask are put
  // in `ambiguous` when it is given.
  virtual std::vector<std::string> ListFolder(const std::string& folder, const std::string& mask,
                                              std::vector<std::string>* ambiguous = nullptr) = 0;
  // The walk of the offline tree: every entry of a folder, hidden ones,
  // folders and links included, in the system's order, without "." and
  // "..", unfiltered and unsorted; empty when the folder cannot be read.
  // With `withFacts`, each file and link that a path names alone (no "\" in
  // its name, no case twin) also carries its FileFacts:
  // a plain file's read through the open folder, with one open that allows
  // no other (as FileSize's), a link's by FileTime and FileSize themselves.
  // An entry that cannot be looked at, or is gone meanwhile, is left out.
  virtual std::vector<FolderEntry> ReadFolder(const std::string& folder, bool withFacts = false) = 0;

  // The folder's names read once, for comparing many files of it with
  // little work each; a folder that cannot be listed is looked at path by
  // path instead.
  virtual std::unique_ptr<FolderTimes> ReadFolderTimes(const std::string& folder) = 0;

  // Ends every running program whose executable bears the name; silent.
  virtual void TerminateProcesses(const std::string& exeName) = 0;

  // The local date and time now, to the millisecond.
  virtual DateTime Now() = 0;
  virtual void Sleep(int milliseconds) = 0;
};

// now - file time, in days.
double FileAge(Env& env, const std::string& path);

}  // namespace zv
