// SPDX-License-Identifier: MIT
// The work of romimage: the listings read in turn, what they give checked against the window
// asked for, and the image cut into lanes and chips and written, each file whole or not at all.

#include "romimage/romimage.h"

#include <algorithm>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "checksum/checksum.h"
#include "core/text.h"
#include "frame/tool.h"
#include "romimage/checks.h"
#include "romimage/image.h"
#include "romimage/options.h"

namespace hexconv::romimage {

namespace {

/// The files read, so that a line counted over all of them can be named as FILE:LINE.
class LineNames {
 public:
  explicit LineNames(std::size_t files) { files_.reserve(files); }

  /// The file `name` starts after the `before` lines of those before it; a `binary` is one
  /// line, named by the file's name alone.
  void Start(std::string name, std::uint64_t before, bool binary) {
    files_.push_back({std::move(name), before, before, binary});
  }
  /// The current file ends after `lines` lines of all the files.
  void End(std::uint64_t lines) { files_.back().end = lines; }

  /// "FILE:LINE" for the line counted `line` over all files; line 1 of the first file for
  /// a listing that has no lines.
  std::string Name(std::uint64_t line) const {
    const File& file = Find(line);
    if (file.binary) return file.name;
    return file.name + ":" + std::to_string(line > file.before ? line - file.before : 1);
  }

  /// How an error at `at` names the earlier line `line`: "line 3" in the same file.
  std::string Earlier(std::uint64_t line, std::uint64_t at) const {
    const File& file = Find(line);
    if (&file == &Find(at)) return "line " + std::to_string(line - file.before);
    return Name(line);
  }

 private:
  struct File {
    std::string name;
    std::uint64_t before;
    std::uint64_t end;
    bool binary;
  };

  /// The file of `line`; the first file for none.
  const File& Find(std::uint64_t line) const {
    const auto file = std::ranges::find_if(
        files_, [line](const File& file) { return line > file.before && line <= file.end; });
    return file == files_.end() ? files_.front() : *file;
  }

  std::vector<File> files_;
};

/// A line of the listing that does not fit what was asked; line 0 for the listing as a whole.
struct ListingError {
  std::uint64_t line;
  std::string text;
};

/// The addresses of the image: `size` bytes from `base`.
struct Window {
  std::uint16_t base = 0;
  std::uint32_t size = 0;

  bool Holds(std::uint32_t address) const { return address >= base && address - base < size; }
  std::string Text() const {
    return WordText(base) + "-" + WordText(static_cast<std::uint16_t>(base + size - 1));
  }
};

/// The lowest and the highest address written; lowest MaxImageSize for none.
struct Extent {
  std::uint32_t lowest = MaxImageSize;
  std::uint32_t highest = 0;
};

Extent FindExtent(const RomMemory& memory) {
  Extent extent;
  for (std::uint32_t address = 0; address < MaxImageSize; ++address) {
    if (!memory.Written(static_cast<std::uint16_t>(address))) continue;
    extent.lowest = std::min(extent.lowest, address);
    extent.highest = address;
  }
  return extent;
}

/// The window that the options and the listing give; an error when it does not lie within
/// 0000 to FFFF.
std::optional<Window> FindWindow(const RomMemory& memory, const Options& options,
                                 const Extent& extent, std::vector<ListingError>& errors) {
  Window window;
  window.base = options.base.value_or(static_cast<std::uint16_t>(extent.lowest));
  if (options.size) {
    window.size = *options.size;
    if (window.base + window.size > MaxImageSize) {
      errors.push_back({memory.Line(window.base),
                        "writes " + WordText(window.base) +
                            ", the lowest address of the listing, and an image of " +
                            std::to_string(window.size) +
                            " bytes from there runs past FFFF; give --base " +
                            WordText(static_cast<std::uint16_t>(MaxImageSize - window.size))});
      return std::nullopt;
    }
    return window;
  }
  // Up to the highest address written, in whole lanes and chips.
  const std::uint32_t end = std::max<std::uint32_t>(extent.highest, window.base);
  const std::uint32_t unit = options.lanes * options.chip.value_or(1);
  window.size = (end - window.base + unit) / unit * unit;
  if (window.base + window.size > MaxImageSize) {
    // A --size must be whole lanes and chips as well, so only a lower base helps: the highest
    // one whose whole lanes and chips up to the highest address end within FFFF.
    std::string hint = "give a smaller --chip";
    for (std::uint32_t base = window.base + 1; base-- > 0;) {
      if (base + (end - base + unit) / unit * unit <= MaxImageSize) {
        hint = "give --base " + WordText(static_cast<std::uint16_t>(base));
        break;
      }
    }
    errors.push_back({memory.Line(static_cast<std::uint16_t>(extent.highest)),
                      "writes " + WordText(static_cast<std::uint16_t>(extent.highest)) +
                          ", the highest address of the listing, and an image of whole " +
                          (options.chip ? "chips" : "lanes") + " from " + WordText(window.base) +
                          " up to it runs past FFFF; " + hint});
    return std::nullopt;
  }
  return window;
}

/// The errors of the bytes that lie outside `window`, and of a window that holds none.
void CheckWindow(const RomMemory& memory, const Options& options, const Window& window,
                 std::vector<ListingError>& errors) {
  std::uint64_t outside = 0;
  std::uint64_t inside = 0;
  std::uint16_t first = 0;
  for (std::uint32_t address = 0; address < MaxImageSize; ++address) {
    const auto at = static_cast<std::uint16_t>(address);
    if (!memory.Written(at)) continue;
    if (window.Holds(address)) {
      ++inside;
    } else if (outside++ == 0 || memory.Line(at) < memory.Line(first)) {
      first = at;
    }
  }
  if (outside > 0 && !options.crop) {
    std::string text = "writes " + WordText(first) + ", outside the image " + window.Text();
    if (outside > 1) text += " (" + std::to_string(outside) + " addresses lie outside it)";
    errors.push_back({memory.Line(first), text + "; give --base and --size for an image that holds "
                                                 "it, or --crop to leave out what lies outside"});
  } else if (inside == 0) {
    errors.push_back({0, "no byte of the listing lies in the image " + window.Text()});
  }
}

/// One file of the image: its image bytes, by CPU address, and its lane.
struct ImageFile {
  std::string name;
  std::uint16_t first = 0;
  std::uint16_t last = 0;
  std::uint32_t lane = 0;
  std::span<const std::uint8_t> bytes;
};

/// The image at CPU addresses: the listing's bytes in the window, the fill around them.
std::vector<std::uint8_t> MakeImage(const RomMemory& memory, const Options& options,
                                    const Window& window) {
  std::vector<std::uint8_t> image(window.size);
  for (std::uint32_t i = 0; i < window.size; ++i) {
    const auto at = static_cast<std::uint16_t>(window.base + i);
    image[i] = memory.Written(at) ? memory.Byte(at) : options.fill;
  }
  return image;
}

/// Works each --checksum on `image` in turn; 0, or the exit status 1 after the first that
/// the image does not allow.
int WorkChecks(const ToolRun& run, const Options& options, const Window& window,
               std::span<std::uint8_t> image) {
  for (const Check& check : options.checks) {
    if (const std::string error = WorkCheck(check, window.base, image); !error.empty()) {
      run.host.WriteError(run.Said("--checksum '" + check.text + "'", error));
      return 1;
    }
  }
  return 0;
}

/// The image cut into lanes and chips, numbered chip by chip and lane by lane within a chip:
/// with one lane each chip's bytes are the image's own, with more laid out one after the
/// other in `bytes`.
std::vector<ImageFile> CutImage(std::span<const std::uint8_t> image, const Options& options,
                                const Window& window, std::vector<std::uint8_t>& bytes) {
  const std::uint32_t lanes = options.lanes;
  const std::uint32_t chip = options.chip.value_or(window.size / lanes);
  const std::uint32_t count = window.size / chip;
  if (lanes > 1) bytes.assign(window.size, 0);
  std::vector<ImageFile> imageFiles(count);
  for (std::uint32_t number = 0; number < count; ++number) {
    ImageFile& imageFile = imageFiles[number];
    imageFile.lane = number % lanes;
    const std::uint32_t first = number / lanes * chip * lanes + imageFile.lane;
    imageFile.first = static_cast<std::uint16_t>(window.base + first);
    imageFile.last = static_cast<std::uint16_t>(window.base + first + (chip - 1) * lanes);
    if (lanes == 1) {
      imageFile.bytes = image.subspan(first, chip);
    } else {
      std::uint8_t* const out = bytes.data() + static_cast<std::size_t>(number) * chip;
      for (std::uint32_t i = 0; i < chip; ++i) out[i] = image[first + i * lanes];
      imageFile.bytes = std::span(out, chip);
    }
    if (!options.output.empty()) {
      imageFile.name = count == 1 ? options.output : NumberedName(options.output, number, count);
    }
  }
  return imageFiles;
}

/// Writes every file of the image: to standard output, or each to its file, all of them complete
/// before any takes the place of an older file.
int WriteImages(const ToolRun& run, const std::vector<ImageFile>& imageFiles) {
  Host& host = run.host;
  if (imageFiles.front().name.empty()) {
    const auto& bytes = imageFiles.front().bytes;
    const int code = host.WriteOutputBytes(bytes);
    return code == 0 ? 0 : run.Say("standard output", host.Describe(code));
  }
  std::vector<std::unique_ptr<OutputFile>> files;
  for (const ImageFile& imageFile : imageFiles) {
    std::string reason;
    files.push_back(host.Create(imageFile.name, reason));
    if (!files.back()) return run.Say(imageFile.name, reason);
    if (const int code = files.back()->Write(imageFile.bytes); code != 0) {
      return run.Say(imageFile.name, host.Describe(code));
    }
  }
  // Every file complete on disk before the first takes an older one's place.
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (const int code = files[i]->Prepare(); code != 0) {
      return run.Say(imageFiles[i].name, host.Describe(code));
    }
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (const int code = files[i]->Commit(); code != 0) {
      return run.Say(imageFiles[i].name, host.Describe(code));
    }
  }
  return 0;
}

/// "NAME: XXXX-YYYY lane L sum SSSS" for each file of the image, SSSS the sum of its bytes modulo
/// 10000 hex; with --sum, "NAME VALUE" for each checksum named in place of "sum SSSS".
std::string Summary(const std::vector<ImageFile>& imageFiles, const std::vector<NamedSum>& sums) {
  std::string text;
  for (const ImageFile& imageFile : imageFiles) {
    text += imageFile.name.empty() ? std::string_view("<stdout>") : imageFile.name;
    text += ": " + WordText(imageFile.first) + "-" + WordText(imageFile.last) + " lane " +
            std::to_string(imageFile.lane);
    if (sums.empty()) {
      const auto sum = static_cast<std::uint16_t>(
          std::accumulate(imageFile.bytes.begin(), imageFile.bytes.end(), std::uint32_t{0}));
      text += " sum " + WordText(sum);
    }
    for (const NamedSum& sum : sums) {
      // Every sum has a value here: a word sum over a file of an odd size, the one sum that
      // has none, was refused (CheckSumsFit) before any file was written.
      const auto value = checksum::Compute(sum.algorithm, imageFile.bytes);
      text += " " + sum.name + " " + checksum::HexText(*value);
    }
    text += "\n";
  }
  return text;
}

/// The error for a word sum of --sum over a file of an odd number of bytes; empty for none.
std::string CheckSumsFit(const std::vector<ImageFile>& imageFiles,
                         const std::vector<NamedSum>& sums) {
  for (const NamedSum& sum : sums) {
    const checksum::Kind kind = sum.algorithm.kind;
    if (kind != checksum::Kind::WordSumLe && kind != checksum::Kind::WordSumBe) continue;
    if (imageFiles.front().bytes.size() % 2 != 0) {
      return "each file holds " + std::to_string(imageFiles.front().bytes.size()) +
             " bytes, not whole 16-bit words for --sum " + sum.name;
    }
  }
  return {};
}

/// Reads the files in turn into `loader`: listings and hex files, or with --binary raw bytes,
/// each next one right after the one before; 0, or the exit status 1 after a hex file's fault,
/// which is said as hexlist says it, or 2 after a file that could not be read.
int ReadListings(const ToolRun& run, const Options& options, ListingLoader& loader,
                 LineNames& names) {
  loader.Reset(options.overlapLast);
  std::uint32_t address = options.binary.value_or(0);
  for (const NamedFile file : EachFile(run.host, run.line.files)) {
    if (!file.input) return run.Say(file.name, file.reason);
    names.Start(file.name, loader.Lines(), options.binary.has_value());
    const FileVerdict outcome = options.binary ? loader.LoadBinary(*file.input, address)
                                               : loader.Load(*file.input, file.name);
    names.End(loader.Lines());
    switch (outcome.kind) {
      case FileVerdict::Kind::ReadFailed:
        return run.Say(file.name, run.host.Describe(outcome.code));
      case FileVerdict::Kind::Fault: {
        std::string where = file.name;
        if (outcome.line > 0) where += ":" + std::to_string(outcome.line);
        run.host.WriteError(where + ": error: " + outcome.text + "\n");
        return 1;
      }
      case FileVerdict::Kind::Read:
        break;
    }
  }
  loader.Finish();
  return 0;
}

/// The errors of the listing's bytes where a --checksum puts its own, which --overlap=last
/// lets the checksum replace: for each check, the first line that writes one.
void CheckPlaces(const RomMemory& memory, const Options& options, const Window& window,
                 std::vector<ListingError>& errors) {
  if (options.overlapLast) return;
  for (const Check& check : options.checks) {
    std::optional<std::uint16_t> first;
    for (std::uint32_t address = check.address; address < check.address + check.Bytes();
         ++address) {
      const auto at = static_cast<std::uint16_t>(address);
      if (!window.Holds(address) || !memory.Written(at)) continue;
      if (!first || memory.Line(at) < memory.Line(*first)) first = at;
    }
    if (!first) continue;
    errors.push_back({memory.Line(*first), "writes " + WordText(*first) + ", where --checksum '" +
                                               check.text +
                                               "' puts its value; leave the address to the "
                                               "checksum, or give --overlap=last to let it win"});
  }
}

/// What the listing in `memory` does not fit of what was asked, in the order of its lines;
/// `loneLfs` the LF bytes that no CR came just before.
std::vector<ListingError> CheckListing(const RomMemory& memory, const Options& options,
                                       const LineNames& names, std::uint64_t loneLfs,
                                       std::optional<Window>& window) {
  std::vector<ListingError> errors;
  const Extent extent = FindExtent(memory);
  if (extent.lowest == MaxImageSize) {
    // Lines run together at lone LFs, the likeliest cause of a listing that gives nothing.
    std::string hint;
    if (loneLfs > 0) {
      hint = loneLfs == 1 ? "; a lone LF byte" : "; " + CountOf(loneLfs, "lone LF byte");
      hint += std::string(loneLfs == 1 ? " does" : " do") +
              " not end a line, only CR LF or CR does, so the lines around " +
              (loneLfs == 1 ? "it" : "them") + " run together (Unix line ends?); " +
              std::string(LineEndsFix);
    }
    errors.push_back({0, "the listing writes no byte at all" + hint});
    return errors;
  }
  window = FindWindow(memory, options, extent, errors);
  if (window) CheckWindow(memory, options, *window, errors);
  // What --crop leaves out cannot give two bytes to the image.
  const Conflict conflict = window && options.crop
                                ? memory.FirstConflict(window->base, window->size)
                                : memory.FirstConflict(0, MaxImageSize);
  if (conflict.later != 0) {
    errors.push_back({conflict.later, "writes " + WordText(conflict.address) + " with " +
                                          ByteText(conflict.laterByte) + ", which " +
                                          names.Earlier(conflict.earlier, conflict.later) +
                                          " wrote with " + ByteText(conflict.earlierByte) +
                                          "; give each address one byte, or --overlap=last to "
                                          "keep the later one"});
  }
  if (window) CheckPlaces(memory, options, *window, errors);
  std::ranges::stable_sort(errors, {}, &ListingError::line);
  return errors;
}

/// The images that the command line asks for, made and written.
int MakeImages(ToolRun& run) {
  Host& host = run.host;
  Options options;
  if (const std::string error = TakeOptions(run.line, options); !error.empty()) {
    return run.Wrong(error);
  }
  if (options.listChecksums) {
    const int code = host.WriteOutput(checksum::ListChecksumsText());
    return code == 0 ? 0 : run.Say("standard output", host.Describe(code));
  }
  if (options.output.empty() && options.lanes > 1) {
    return run.Wrong(std::to_string(options.lanes) +
                     " lanes make as many files: give -o FILE to name them");
  }
  if (options.output.empty() && host.OutputIsTerminal()) {
    return run.Say("standard output",
                   "is a terminal, where an image has no place; give -o FILE, or send it to a "
                   "file with >");
  }

  // The memory holds a table of every address, too large for a stack.
  const auto memory = std::make_unique<RomMemory>();
  ListingLoader loader(*memory);
  LineNames names(run.line.files.size());
  if (const int status = ReadListings(run, options, loader, names); status != 0) return status;

  std::optional<Window> window;
  const std::vector<ListingError> errors =
      CheckListing(*memory, options, names, loader.LoneLfs(), window);
  if (!errors.empty()) {
    std::string text;
    for (const ListingError& error : errors) {
      text += names.Name(error.line) + ": error: " + error.text + "\n";
    }
    host.WriteError(text);
    return 1;
  }
  std::vector<std::uint8_t> image = MakeImage(*memory, options, *window);
  if (const int status = WorkChecks(run, options, *window, image); status != 0) return status;
  std::vector<std::uint8_t> bytes;
  const std::vector<ImageFile> imageFiles = CutImage(image, options, *window, bytes);
  if (options.output.empty() && imageFiles.size() > 1) {
    return run.Wrong("the image makes " + std::to_string(imageFiles.size()) +
                     " chips: give -o FILE to name their files");
  }
  if (const std::string error = CheckSumsFit(imageFiles, options.sums);
      options.verbose && !error.empty()) {
    host.WriteError(run.Said("--sum", error));
    return 1;
  }
  if (const int status = WriteImages(run, imageFiles); status != 0) return status;
  if (options.verbose && host.WriteError(Summary(imageFiles, options.sums)) != 0) return 2;
  return 0;
}

constexpr std::string_view About =
    "Reads byte listings as ihexconv and srecconv read them, in turn as one\n"
    "listing, and writes the ROM image that they give: the chip's bytes from chip\n"
    "address 0, those that the listing does not write at the erased value FF.\n"
    "A file whose first line is a record is an Intel HEX or S-record file, read\n"
    "strictly as hexlist reads it, each byte where its record puts it.\n"
    "With no FILE, or when FILE is -, reads standard input.\n";

constexpr std::string_view After =
    "Files are numbered chip by chip, and lane by lane within a chip. Without -o,\n"
    "or with -o -, the one image goes to standard output, but never to a terminal.\n"
    "Exit status: 0 when the images are written; 1 when a hex file is not sound,\n"
    "the listing does not fit what was asked (FILE:LINE: error: TEXT on standard\n"
    "error) or the image does not allow a --checksum, and nothing is written; 2\n"
    "for a wrong command line, a file that could not be read or an image that\n"
    "could not be written.\n";

// A plain object rather than a function's static, which would need a guard: its table is
// another file's, so it cannot be constexpr as the other tools' are.
const Tool Romimage{"romimage", OptionTable(), About, After, nullptr, MakeImages};

}  // namespace

const Tool& RomimageTool() { return Romimage; }

}  // namespace hexconv::romimage
