// SPDX-License-Identifier: MIT
// The Win32 side of the tools with options and file arguments: the UTF-16 command line, files
// opened by their UTF-16 names, standard input and the two output streams, with no C runtime
// stream anywhere.

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "frame/host.h"
#include "platform/utf16.h"
#include "platform/win32_errors.h"

// mingw-w64's C runtime expands wildcards in the arguments, as a Windows program's runtime
// does, when the program says so: "lstcheck *.lst" in cmd.exe, which passes the pattern on.
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp,cppcoreguidelines-avoid-non-const-global-variables)
extern "C" {
int _dowildcard = -1;
}

namespace hexconv {

namespace {

std::wstring Wide(const std::string& text) {
  const std::u16string wide = Utf16FromUtf8(text);
  return {wide.begin(), wide.end()};
}

std::string Narrow(const wchar_t* text) {
  const std::wstring_view wide(text);
  return Utf8FromUtf16(std::u16string(wide.begin(), wide.end()));
}

class Win32File final : public InputFile {
 public:
  Win32File(HANDLE handle, bool owned) : handle_(handle), owned_(owned) {
    // Only a file on disk reads the same again; standard input may start past its beginning.
    if (GetFileType(handle) == FILE_TYPE_DISK) {
      seekable_ = SetFilePointerEx(handle, LARGE_INTEGER{}, &start_, FILE_CURRENT) != 0;
    }
  }
  Win32File(const Win32File&) = delete;
  Win32File& operator=(const Win32File&) = delete;
  ~Win32File() override {
    if (owned_) CloseHandle(handle_);
  }

  IoResult Read(std::span<std::uint8_t> buffer) override {
    DWORD count = 0;
    if (ReadFile(handle_, buffer.data(), static_cast<DWORD>(buffer.size()), &count, nullptr)) {
      return {IoStatus::Done, count, 0};
    }
    const IoResult failure = Win32ReadFailure(GetLastError());
    if (failure.status == IoStatus::Done) return failure;  // the end of a pipe
    return {IoStatus::Failed, 0, static_cast<int>(GetLastError())};
  }

  bool Rewind() override {
    return seekable_ && SetFilePointerEx(handle_, start_, nullptr, FILE_BEGIN) != 0;
  }

 private:
  HANDLE handle_;
  bool owned_;
  bool seekable_ = false;
  LARGE_INTEGER start_{};  // where the first read began, in a file on disk
};

/// Writes all of `bytes` to `handle`: 0, or the system's error code.
int WriteBytes(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD count = 0;
    if (!WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &count, nullptr)) {
      return static_cast<int>(GetLastError());
    }
    if (count == 0) return static_cast<int>(win32::ErrorDiskFull);
    bytes.remove_prefix(count);
  }
  return 0;
}

class Win32Output;

// The console's break (Ctrl-C, Ctrl-Break, the window closed), which its handler, on a thread of
// its own, stores; the output files' calls see it and end the run.
std::atomic<DWORD> breakEvent{0};
// Set at the first move of a file over an older one: a break then waits for the others.
std::atomic<bool> renaming{false};
// The output files not yet dropped, whose temporaries a break deletes.
constinit std::vector<Win32Output*> liveOutputs;

/// Keeps the break from ending the process at once: Ctrl-C is taken as seen, and a closed window
/// (whose process the system ends once the handler returns) waits for the run to end itself.
BOOL WINAPI OnControl(DWORD event) {
  DWORD none = 0;
  breakEvent.compare_exchange_strong(none, event + 1);
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
  Sleep(INFINITE);
  return TRUE;
}

void DeleteTemporaries();

/// After a break that came before the first move: every temporary deleted, and the end of the
/// process as a Ctrl-C ends it.
void EndOnBreak() {
  if (breakEvent.load() == 0 || renaming.load()) return;
  DeleteTemporaries();
  ExitProcess(STATUS_CONTROL_C_EXIT);
}

// The attributes that a user sets on a file and that a file may be given: an older file's are
// put on its successor, since Wine's ReplaceFileW keeps none of them.
constexpr DWORD KeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

/// An output file: a hidden temporary file beside its name, put in its place at Commit (with
/// ReplaceFileW over an older file, which keeps the older file's security and attributes) and
/// deleted if it never gets there; or a device written directly (`temporary_` empty).
class Win32Output final : public OutputFile {
 public:
  /// `older`: the attributes of the file that the temporary is to replace, if there is one.
  Win32Output(HANDLE handle, std::wstring name, std::wstring temporary, std::optional<DWORD> older)
      : handle_(handle), name_(std::move(name)), temporary_(std::move(temporary)), older_(older) {
    liveOutputs.push_back(this);
  }
  Win32Output(const Win32Output&) = delete;
  Win32Output& operator=(const Win32Output&) = delete;
  ~Win32Output() override {
    DeleteTemporary();
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    std::erase(liveOutputs, this);
  }

  /// Deletes the temporary file, if there is one, closing it first, since a file open without
  /// sharing cannot be deleted; safe to call twice.
  void DeleteTemporary() {
    if (temporary_.empty()) return;
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    DeleteFileW(temporary_.c_str());
    temporary_.clear();
  }

  int Write(std::span<const std::uint8_t> bytes) override {
    while (!bytes.empty()) {
      DWORD count = 0;
      const auto size = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1U << 20));
      if (!WriteFile(handle_, bytes.data(), size, &count, nullptr)) {
        return static_cast<int>(GetLastError());
      }
      if (count == 0) return static_cast<int>(win32::ErrorDiskFull);
      bytes = bytes.subspan(count);
      EndOnBreak();
    }
    return 0;
  }

  int Prepare() override {
    EndOnBreak();
    // On disk before it takes the older file's place, so that a crash leaves one or the other.
    if (!temporary_.empty() && !FlushFileBuffers(handle_)) return static_cast<int>(GetLastError());
    const BOOL closed = CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    if (!closed) return static_cast<int>(GetLastError());
    // No longer hidden: the older file's attributes, and the archive bit that Windows sets on
    // every file written.
    const DWORD kept = (older_ ? *older_ & KeptAttributes : 0) | FILE_ATTRIBUTE_ARCHIVE;
    if (!temporary_.empty() && !SetFileAttributesW(temporary_.c_str(), kept)) {
      return static_cast<int>(GetLastError());
    }
    EndOnBreak();
    return 0;
  }

  int Commit() override {
    if (handle_ != INVALID_HANDLE_VALUE) {
      if (const int code = Prepare(); code != 0) return code;
    }
    if (temporary_.empty()) return 0;
    if (!renaming.load()) {
      EndOnBreak();
      renaming.store(true);
    }
    if (const int code = PutInPlace(); code != 0) return code;
    temporary_.clear();
    return 0;
  }

 private:
  /// Puts the temporary under the name: over the older file by ReplaceFileW, else (no older
  /// file, or one gone since) by a move.
  int PutInPlace() {
    if (older_ && ReplaceFileW(name_.c_str(), temporary_.c_str(), nullptr,
                               REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS,
                               nullptr, nullptr)) {
      return 0;
    }
    // ERROR_UNABLE_TO_MOVE_REPLACEMENT: the older file is gone, the new one still beside it.
    const DWORD error = older_ ? GetLastError() : ERROR_FILE_NOT_FOUND;
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_UNABLE_TO_MOVE_REPLACEMENT) {
      return static_cast<int>(error);
    }
    if (!MoveFileExW(temporary_.c_str(), name_.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return static_cast<int>(GetLastError());
    }
    return 0;
  }

  HANDLE handle_;
  std::wstring name_;
  std::wstring temporary_;
  std::optional<DWORD> older_;
};

void DeleteTemporaries() {
  for (Win32Output* const output : liveOutputs) output->DeleteTemporary();
}

/// Writes `text` (UTF-8, lines ending with LF) to a standard stream: to a console as UTF-16
/// through the console's own call, so that every character shows as typed whatever the
/// console's code page; to a file or a pipe as bytes with CR LF line ends, as every other
/// text of the Windows programs has.
int WriteAll(DWORD which, std::string_view text) {
  const HANDLE handle = GetStdHandle(which);
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode)) {
    const std::u16string wide = Utf16FromUtf8(text);
    for (std::size_t done = 0; done < wide.size();) {
      DWORD count = 0;
      const auto size = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 1 << 14));
      if (!WriteConsoleW(handle, wide.data() + done, size, &count, nullptr)) {
        return static_cast<int>(GetLastError());
      }
      done += count;
    }
    return 0;
  }
  std::string bytes;
  bytes.reserve(text.size() + text.size() / 16);
  for (const char c : text) {
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  return WriteBytes(handle, bytes);
}

/// The full path of `name`, as the system completes it ("." and ".." taken out, "/" made "\\"),
/// or `name` itself where it cannot.
std::wstring FullPath(const std::wstring& name) {
  const DWORD size = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
  std::wstring full(size, L'\0');
  const DWORD length = size == 0 ? 0 : GetFullPathNameW(name.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return name;
  full.resize(length);
  return full;
}

/// `full` as a path that no length limit of the system's older calls applies to (\\?\C:\...,
/// \\?\UNC\server\share\...), so that a temporary's name beside a long one is not refused.
std::wstring LongForm(const std::wstring& full) {
  if (full.starts_with(L"\\\\?\\") || full.starts_with(L"\\\\.\\")) return full;
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  if (full.size() < 3 || full[1] != L':') return full;
  return L"\\\\?\\" + full;
}

/// The path of the file that `handle` has open, past every link and junction on the way
/// (\\?\C:\...); empty where the system cannot say it.
std::wstring FinalPath(HANDLE handle) {
  const DWORD size = GetFinalPathNameByHandleW(handle, nullptr, 0, FILE_NAME_NORMALIZED);
  std::wstring path(size, L'\0');
  const DWORD length =
      size == 0 ? 0 : GetFinalPathNameByHandleW(handle, path.data(), size, FILE_NAME_NORMALIZED);
  if (length == 0 || length >= size) return {};
  path.resize(length);
  return path;
}

/// A name beside `path` for its temporary file, with letters from `random`. Only the start of
/// a long name is taken, so that the temporary's name is never longer than a file's name may
/// be where the name itself is not; never half of a surrogate pair.
std::wstring TemporaryName(const std::wstring& path, std::uint64_t random) {
  const std::size_t base = path.rfind(L'\\') + 1;  // 0 for a name with no folder
  constexpr std::size_t MostKept = 100;
  std::size_t kept = std::min(path.size() - base, MostKept);
  if (kept == MostKept && path[base + kept - 1] >= 0xD800 && path[base + kept - 1] < 0xDC00) {
    --kept;
  }
  constexpr std::wstring_view Letters = L"abcdefghijklmnopqrstuvwxyz0123456789";
  std::wstring name = path.substr(0, base + kept) + L".";
  for (int i = 0; i < 10; ++i, random /= Letters.size()) {
    name += Letters[static_cast<std::size_t>(random % Letters.size())];
  }
  return name + L".tmp";
}

/// The folder of `name` (UTF-8), as the user gave it: "." for a name with no folder.
std::string FolderOf(const std::string& name) {
  const std::size_t slash = name.find_last_of("/\\");
  if (slash == std::string::npos) return ".";
  return slash == 0 ? name.substr(0, 1) : name.substr(0, slash);
}

class Win32Host final : public Host {
 public:
  Win32Host(int argc, wchar_t** argv) {
    for (int i = 1; i < argc; ++i) arguments_.push_back(Narrow(argv[i]));
  }

  std::vector<std::string> Arguments() override { return arguments_; }

  std::unique_ptr<InputFile> Open(const std::string& name, std::string& reason) override {
    if (name == "-") return std::make_unique<Win32File>(GetStdHandle(STD_INPUT_HANDLE), false);
    const std::wstring wide = Wide(name);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      reason = "Is a directory";
      return nullptr;
    }
    const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      reason = Describe(static_cast<int>(GetLastError()));
      return nullptr;
    }
    return std::make_unique<Win32File>(handle, true);
  }

  std::string Describe(int code) override {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string reason = length > 0 ? Narrow(text) : "";
    if (text != nullptr) LocalFree(static_cast<HLOCAL>(text));
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                               reason.back() == ' ' || reason.back() == '.')) {
      reason.pop_back();
    }
    return reason.empty() ? "Windows error " + std::to_string(code) : reason;
  }

  int WriteOutput(std::string_view text) override { return WriteAll(STD_OUTPUT_HANDLE, text); }
  int WriteError(std::string_view text) override { return WriteAll(STD_ERROR_HANDLE, text); }

  int WriteOutputBytes(std::span<const std::uint8_t> bytes) override {
    return WriteBytes(GetStdHandle(STD_OUTPUT_HANDLE),
                      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }

  bool HelpOnSlash() override { return true; }

  bool OutputIsTerminal() override {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
  }

  std::unique_ptr<OutputFile> Create(const std::string& name, std::string& reason) override {
    static const bool handled = SetConsoleCtrlHandler(OnControl, TRUE) != 0;
    (void)handled;
    std::unique_ptr<OutputFile> file = Make(name, reason);
    EndOnBreak();
    return file;
  }

 private:
  /// What Create makes of `given`: a device written directly; else a temporary beside the file
  /// that the name stands for, the target of a link or a junction, with the older file's
  /// attributes to come.
  std::unique_ptr<OutputFile> Make(const std::string& given, std::string& reason) {
    const std::wstring wide = Wide(given);
    // Opened for no access, so that a file that may not be written, a folder and a link's
    // target all answer.
    const HANDLE probe =
        CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (probe == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_NOT_FOUND) return Beside(given, LongForm(FullPath(wide)), {}, reason);
      // A device that opens only for reading or writing (CON).
      if (std::unique_ptr<OutputFile> device = Device(wide)) return device;
      reason = Describe(static_cast<int>(error));
      return nullptr;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    const bool disk = GetFileType(probe) == FILE_TYPE_DISK &&
                      GetFileInformationByHandle(probe, &information) != 0;
    std::wstring target = disk ? FinalPath(probe) : std::wstring();
    CloseHandle(probe);
    if (!disk) {
      // A device (NUL, COM1, \\.\pipe\...) is written as it is.
      if (std::unique_ptr<OutputFile> device = Device(wide)) return device;
      reason = Describe(static_cast<int>(GetLastError()));
      return nullptr;
    }
    if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      reason = "Is a directory";
      return nullptr;
    }
    // Windows replaces no read-only file: refused before any file of the run is made.
    if ((information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
      reason = Describe(ERROR_ACCESS_DENIED) + ": the file is read-only";
      return nullptr;
    }
    if (target.empty()) target = LongForm(FullPath(wide));
    return Beside(given, target, information.dwFileAttributes, reason);
  }

  /// The device `wide` opened for writing, if it is one.
  static std::unique_ptr<OutputFile> Device(const std::wstring& wide) {
    const HANDLE handle =
        CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    if (GetFileType(handle) == FILE_TYPE_DISK) {
      CloseHandle(handle);
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
    return std::make_unique<Win32Output>(handle, wide, std::wstring(), std::nullopt);
  }

  /// A new hidden temporary beside `target`, to take its place; `older`, the attributes of the
  /// file there, if there is one.
  std::unique_ptr<OutputFile> Beside(const std::string& given, const std::wstring& target,
                                     std::optional<DWORD> older, std::string& reason) {
    // Made new, never an existing file or a link planted under the name; another name is
    // tried when one is taken.
    std::random_device random;
    for (int attempt = 0;; ++attempt) {
      std::wstring temporary =
          TemporaryName(target, std::uint64_t{random()} << 32U | std::uint64_t{random()});
      const HANDLE handle = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_HIDDEN, nullptr);
      if (handle != INVALID_HANDLE_VALUE) {
        return std::make_unique<Win32Output>(handle, target, std::move(temporary), older);
      }
      const DWORD error = GetLastError();
      if (error == ERROR_ACCESS_DENIED) {
        // A file that may be written in a folder that may not: the folder is the cause.
        reason = Describe(static_cast<int>(error)) + " in the folder " + FolderOf(given);
        if (older) reason += ", where the new file is made before it takes the older one's place";
        return nullptr;
      }
      if ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) || attempt == 100) {
        reason = Describe(static_cast<int>(error));
        return nullptr;
      }
    }
  }

  std::vector<std::string> arguments_;
};

}  // namespace

Host& OpenStandardHost(int argc, wchar_t** argv) {
  static Win32Host host(argc, argv);
  return host;
}

}  // namespace hexconv
