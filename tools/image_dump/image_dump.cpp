/*
 * Turns an image block into a text listing. dumpImage parses the block and its window definition,
 * then lets the dump functions append to one string stream in a fixed order: header, tables,
 * fix-ups and ID groups, const items if asked for, window. Texts from the image pass through
 * shown, which converts GBK, or plain, which expects ASCII, before they are printed. Code fields
 * named by fix-ups are read through ByteReader, so a field outside the code turns into a remark or
 * is skipped and does not end the dump.
 */
#include "tools/image_dump/image_dump.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

#include "image/byte_reader.h"
#include "platform/code_page.h"
#include "image/try.h"
#include "image/window_definition.h"
#include "runtime/runtime_abi.h"

namespace qm {

namespace fmt = image_format;

namespace {

// Keeps leading zeros, so 0x20001 prints as 0x00020001, while hex prints 0x24 without any.
std::string hex8(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08x", value);
  return text;
}

// Pads on the right and never cuts: "0x24" at width 6 gets two blanks, but a text already as long
// as the width comes back unchanged, with no blank before the next column.
std::string padded(std::string text, size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

void appendHexByte(std::string& out, char c) {
  char escaped[8];
  // Where char is signed, a byte such as 0x81 would widen to a negative int and print as ffffff81;
  // the cast keeps it at two digits, so the escape takes four characters and a NUL.
  std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(c));
  out += escaped;
}

// A GBK text as UTF-8 between double quotes; bytes that do not convert are
// shown as \xNN.
std::string shown(std::string_view gbk) {
  auto utf8 = platform::gbkToUtf8(gbk);
  std::string out = "\"";
  if (utf8.ok()) {
    for (char c : *utf8) {
      // Escaping the quote and the backslash keeps the closing quote and the \xNN escapes
      // unambiguous.
      if (c == '"' || c == '\\') out += '\\';
      // The cast matters for UTF-8 bytes from 0x80 up: as negative chars they would compare below
      // 0x20 and be escaped instead of printed.
      if (static_cast<unsigned char>(c) < 0x20) {
        appendHexByte(out, c);
      } else {
        out += c;
      }
    }
  } else {
    // A failed conversion has no usable part, so the whole text is escaped, its ASCII letters
    // included.
    for (char c : gbk) appendHexByte(out, c);
  }
  return out + "\"";
}

// A name that should be plain ASCII (section, DLL, library file, identifier):
// shown as stored, every other byte as \xNN, so that nothing from the file
// breaks a line or reaches the terminal as a control sequence.
std::string plain(std::string_view name) {
  std::string out;
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    // The backslash is escaped as well, so a name that really contains the four characters \x0a
    // prints as \x5cx0a and cannot be taken for an escaped newline.
    if (byte < 0x20 || byte >= 0x7F || c == '\\') {
      appendHexByte(out, c);
    } else {
      out += c;
    }
  }
  return out;
}

// A run of bytes that reads as text: decodable GBK without control bytes.
// Lead bytes 0x81-0xA0 are refused too: they are rare in texts and common in
// the high bytes of reals, which would otherwise pass for text.
bool isText(std::string_view bytes) {
  // An empty run is not a text here; dumpConst decides by itself what a lone NUL means.
  if (bytes.empty()) return false;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte < 0x20 || byte == 0x7F) return false;
    if (byte >= 0x80) {
      if (byte <= 0xA0) return false;
      // Skipping the trail byte keeps the lead-byte test off it, since a GBK trail byte may lie in
      // 0x80-0xA0. A lead byte at the very end moves i past the size, which just ends the loop.
      ++i;  // the trail byte; the conversion below checks it
    }
  }
  return platform::gbkToUtf8(bytes).ok();
}

const char* kindName(uint32_t typeCode) {
  switch (typeCode) {
    case QM_TYPE_WINDOW: return "window";
    case QM_TYPE_MENU_ITEM: return "menu item";
    case QM_TYPE_BUTTON: return "button";
    case QM_TYPE_LIST_BOX: return "list box";
    case QM_TYPE_DROP_OBJECT: return "drop object";
    case QM_TYPE_TRANSPARENT_LABEL: return "transparent label";
    default: return "unknown kind";
  }
}

const char* fixupKindName(uint32_t kind) {
  switch (kind) {
    case 0: return "slot";
    case 1: return "const";
    case 2: return "var";
    case 3: return "code";
    default: return "invalid";
  }
}

const char* idGroupName(size_t group) {
  static const char* const kNames[] = {"window or unit ID", "DLL-command number",
                                       "support-library index", "unit type code"};
  // The group indexes the array directly, so it must be 0 to 3; a further ID group needs its name
  // here first.
  return kNames[group];
}

template <size_t N>
std::string wordList(const std::array<uint32_t, N>& words) {
  std::string out;
  for (uint32_t word : words) {
    if (!out.empty()) out += ' ';
    out += hex(word);
  }
  return out;
}

void dumpHeader(std::ostream& out, const ProgramImage& image, const ByteReader& block) {
  out << "Image: " << hex(block.size()) << " bytes, " << bytesOf(image.width())
      << "-byte fields\n\n";
  out << "Header:\n";
  const std::pair<uint32_t, const char*> words[] = {
      {0x24, "first section"}, {0x28, "open"},          {0x2C, "open"},
      {0x30, "open"},          {0x34, "open"},          {0x38, "DLL commands"},
      {0x3C, "entry routine"}, {0x40, "const section"}, {0x44, "form section"},
      {0x48, "help section"},  {0x4C, "code section"},  {0x50, "var section"},
      {0x54, "open"},
  };
  for (const auto& [offset, name] : words) {
    // value() leaves no way to report a failed read, so this runs only after parse has accepted
    // the same block. The last word, at 0x54, ends at 0x58.
    out << "  " << padded(hex(offset), 6) << padded(name, 16)
        << hex(block.u32(offset, "header word").value());
    // The entry word is printed as stored, and beside it the code offset that the parsed contents
    // hold for it.
    if (offset == fmt::kEntryWord)
      out << " (code offset " << hex(image.contents().entryCodeOffset) << ")";
    out << "\n";
  }
}

void dumpTables(std::ostream& out, const ProgramImage& image) {
  const auto& contents = image.contents();
  out << "\nDLL commands: " << contents.dllCommands.size() << "\n";
  for (size_t i = 0; i < contents.dllCommands.size(); ++i) {
    const DllCommand& command = contents.dllCommands[i];
    // The names are resolved through the image by index, while the offsets in brackets are the raw
    // ones from the table, so a name can be found again in the const listing.
    out << "  [" << i << "] " << plain(image.dllLibraryName(i)) << " "
        << plain(image.dllFunctionName(i)) << " (const " << hex(command.libraryNameOffset) << ", "
        << hex(command.functionNameOffset) << ")\n";
  }
  out << "\nSupport libraries: " << contents.libraries.size() << "\n";
  for (size_t i = 0; i < contents.libraries.size(); ++i) {
    const SupportLibrary& library = contents.libraries[i];
    // Only the display name is treated as GBK; the file name and the identifier go through plain.
    out << "  [" << i << "] " << plain(library.fileName) << " " << plain(library.identifier) << " "
        << library.major << "." << library.minor << " " << shown(library.displayName) << "\n";
  }
  out << "\nSections:\n  " << padded("header", 8) << padded("name", 9) << padded("flags", 7)
      << padded("size", 6) << padded("memory", 8) << padded("stored", 8) << padded("data", 12)
      << "fix-ups\n";
  for (const ChainEntry& entry : image.chain()) {
    out << "  " << padded(hex(entry.headerOffset), 8) << padded(plain(entry.name), 9)
        << padded(hex(entry.flags), 7) << padded(std::to_string(entry.headerSize), 6)
        << padded(hex(entry.memorySize), 8) << padded(hex(entry.storedSize), 8)
        << padded(entry.dataOffset == fmt::kNone ? "none" : hex(entry.dataOffset), 12)
        << entry.fixupCount << "\n";
  }
}

// The value stored at a code field, or nothing when it lies outside.
std::string fieldValue(const Section& code, uint32_t offset, uint32_t width) {
  // The reader checks the range, so a fix-up word that points past the code gives a remark in the
  // listing and the remaining fields are still shown.
  const ByteReader reader(*code.data, "the code section");
  if (width == 8) {
    auto value = reader.u64(offset, "field");
    return value ? hex(*value) : "outside the code";
  }
  auto value = reader.u32(offset, "field");
  return value ? hex(*value) : "outside the code";
}

// An identifier field's value: IDs and type codes in eight hex digits,
// numbers and indexes in decimal.
std::string idValue(const Section& code, uint32_t offset, size_t group) {
  const ByteReader reader(*code.data, "the code section");
  // ID fields are read as 32 bits whatever the field width of the image, unlike the address fields
  // in fieldValue.
  auto value = reader.u32(offset, "field");
  if (!value) return "outside the code";
  const bool number = group == static_cast<size_t>(fmt::IdGroup::kDllCommand) ||
                      group == static_cast<size_t>(fmt::IdGroup::kLibraryIndex);
  // The stored value 0x20001 prints as 131073 in the DLL-command and library groups and as
  // 0x00020001 in the other two.
  return number ? std::to_string(*value) : hex8(*value);
}

void dumpFixups(std::ostream& out, const ProgramImage& image, const DumpOptions& options) {
  const Section& code = image.codeSection();
  out << "\nAddress fix-ups: " << code.fixupWords.size() << "\n";
  // The ordered map prints the kinds in ascending order wherever they first occur, which keeps two
  // dumps comparable. Kinds that do not occur get no line.
  std::map<uint32_t, size_t> byKind;
  for (uint32_t word : code.fixupWords) ++byKind[fmt::fixupKind(word)];
  for (const auto& [kind, count] : byKind) {
    out << "  kind " << kind << " " << padded(fixupKindName(kind), 8) << count << "\n";
  }
  if (options.listFixups) {
    for (uint32_t word : code.fixupWords) {
      // One fix-up word packs both the kind and the code offset, so both are taken from it again
      // here.
      out << "  code " << padded(hex(fmt::fixupCodeOffset(word)), 8) << "kind "
          << fmt::fixupKind(word) << " " << padded(fixupKindName(fmt::fixupKind(word)), 7)
          << "stored " << fieldValue(code, fmt::fixupCodeOffset(word), bytesOf(image.width()))
          << "\n";
    }
  }

  out << "\nID groups at " << hex(image.idGroupsOffset()) << ":\n";
  const auto& groups = image.contents().idGroups.fields;
  for (size_t group = 0; group < groups.size(); ++group) {
    out << "  group " << group << " (" << idGroupName(group) << "): " << groups[group].size()
        << " fields\n";
    std::map<std::string, size_t> byValue;
    // Values are printed in the order they are first met. The map alone would sort them as
    // strings, putting "10" before "2".
    std::vector<std::string> order;
    for (uint32_t offset : groups[group]) {
      std::string value = idValue(code, offset, group);
      // The old count is 0 only at the first sight of a value. Fields holding 7, 3, 7 give the
      // order 7, 3 and the counts 2 and 1.
      if (byValue[value]++ == 0) order.push_back(value);
    }
    // With listFixups the single fields replace the summary by value; the two are not printed
    // together.
    if (options.listFixups) {
      for (uint32_t offset : groups[group]) {
        out << "    code " << padded(hex(offset), 8) << idValue(code, offset, group) << "\n";
      }
    } else {
      for (const std::string& value : order)
        out << "    " << padded(value, 12) << "x" << byValue[value] << "\n";
    }
  }
}

// Const offsets the image itself names, each the start of an item: the values
// stored in the code's const fix-up fields and the DLL-command table's texts.
std::set<uint64_t> namedConstOffsets(const ProgramImage& image) {
  // Being a set, it drops offsets named more than once and hands them out in ascending order,
  // which the walk in dumpConst depends on.
  std::set<uint64_t> named;
  const ByteReader code(*image.codeSection().data, "the code section");
  for (uint32_t word : image.codeSection().fixupWords) {
    if (fmt::fixupKind(word) != static_cast<uint32_t>(fmt::FixupKind::kConst)) continue;
    const uint32_t at = fmt::fixupCodeOffset(word);
    if (image.width() == FieldWidth::k64Bit) {
      // A const field that lies outside the code is skipped. The values that are read are not
      // checked against the const section here; dumpConst drops those beyond its end.
      if (auto value = code.u64(at, "field")) named.insert(*value);
    } else if (auto value = code.u32(at, "field")) {
      named.insert(*value);
    }
  }
  for (const DllCommand& command : image.contents().dllCommands) {
    named.insert(command.libraryNameOffset);
    named.insert(command.functionNameOffset);
  }
  return named;
}

std::string hexBytes(std::string_view bytes) {
  std::string out = "bytes";
  for (char c : bytes) {
    char byte[8];
    std::snprintf(byte, sizeof byte, " %02x", static_cast<unsigned char>(c));
    out += byte;
  }
  return out;
}

// Eight bytes that are not a text: a real or an array template. Shown as a
// real too when they read as a normal double or zero.
std::string eightBytes(std::string_view bytes) {
  std::string out = hexBytes(bytes);
  double value;
  // The caller must pass at least eight bytes. They can start at any offset in the section, and
  // copying them avoids a misaligned read.
  std::memcpy(&value, bytes.data(), sizeof value);
  // isnormal refuses infinities, NaNs and subnormals. The bytes 01 00 00 00 00 00 00 00 read as
  // the smallest subnormal on a little-endian machine, so such a template stays plain bytes. Zero
  // is not normal either and needs its own test.
  if (std::isnormal(value) || value == 0.0) {
    char text[32];
    // to_chars writes the shortest digits that read back as the same double and no NUL, so the
    // string is built up to the returned end.
    auto end = std::to_chars(text, text + sizeof text, value).ptr;
    out += "  real " + std::string(text, end);
  }
  return out;
}

// Items are packed: NUL-terminated texts and 8-byte reals and array
// templates. The offsets the image names split the section into runs that
// each start an item; inside a run, a text is taken where one ends before the
// run does, otherwise 8 bytes, and what is left is shown as bytes.
void dumpConst(std::ostream& out, const ProgramImage& image) {
  const auto& data = *image.constSection().data;
  out << "\nConst section: " << hex(data.size()) << " bytes\n";
  const std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
  std::set<uint64_t> starts = namedConstOffsets(image);
  // The section's end closes the last run; without it, everything after the highest named offset
  // would be left out.
  starts.insert(bytes.size());
  uint64_t at = 0;
  for (uint64_t runEnd : starts) {
    // A run is always used up exactly, so at equals the previous start here. The first test
    // therefore only drops offset 0, or the end of an empty section; the second drops named
    // offsets beyond the section.
    if (runEnd <= at || runEnd > bytes.size()) continue;
    while (at < runEnd) {
      // The search may run past the run's end or find nothing. Both give a value not below runEnd,
      // as npos is the largest size_t, so the text branch is refused.
      const size_t nul = bytes.find('\0', at);
      std::string line;
      uint64_t next;
      // A NUL right at the start counts as an empty text only when fewer than 8 bytes are left,
      // because many reals begin with zero bytes. In a 12-byte run of "abc", NUL and the real 1.0,
      // the text takes 0 to 3; at 4 the byte is zero but 8 bytes remain, so they are read as the
      // real.
      if (nul < runEnd && (nul == at ? runEnd - at < 8 : isText(bytes.substr(at, nul - at)))) {
        line = shown(bytes.substr(at, nul - at));
        next = nul + 1;
      } else if (runEnd - at >= 8) {
        line = eightBytes(bytes.substr(at, 8));
        next = at + 8;
      } else {
        // Fewer than 8 bytes that are no text are taken together up to the run's end. Each branch
        // moves forward by at least one byte and never past runEnd, so the loop ends.
        line = hexBytes(bytes.substr(at, runEnd - at));
        next = runEnd;
      }
      out << "  " << padded(hex(at), 7) << line << "\n";
      at = next;
    }
  }
}

void dumpControl(std::ostream& out, const Control& control) {
  out << "    geometry " << control.left << "," << control.top << " " << control.width << "x"
      << control.height << "  flags " << hex(control.flags)
      << (control.shown() ? " (shown)" : " (hidden)") << "  pointer " << control.cursor() << "\n";
  for (const EventBinding& binding : control.events) {
    out << "    event " << binding.event << " -> code " << hex(binding.handler) << "\n";
  }
  // The variant holds one kind at a time, so at most one branch prints. A kind without a branch
  // shows only its geometry and events.
  if (auto* window = std::get_if<WindowData>(&control.kindData)) {
    out << "    style " << wordList(window->style) << "\n    caption " << shown(window->caption)
        << "\n";
  } else if (auto* label = std::get_if<LabelData>(&control.kindData)) {
    out << "    words " << wordList(label->words) << "\n    text " << shown(label->text) << "\n";
  } else if (auto* button = std::get_if<ButtonData>(&control.kindData)) {
    out << "    words " << wordList(button->words) << "\n    caption " << shown(button->caption)
        << "\n";
  } else if (auto* list = std::get_if<ListBoxData>(&control.kindData)) {
    out << "    words " << wordList(list->words) << "\n    colours " << hex8(list->firstColour())
        << " " << hex8(list->secondColour()) << "\n";
  } else if (auto* opaque = std::get_if<OpaqueKindData>(&control.kindData)) {
    // Only the size is given, since the bytes of an opaque kind are not interpreted.
    out << "    kind data " << opaque->bytes.size() << " bytes\n";
  }
}

void dumpWindow(std::ostream& out, const ProgramImage& image, const WindowDefinition& definition) {
  out << "\nWindow definition at " << hex(image.formDataOffset()) << ": window "
      << hex8(definition.windowId) << ", " << definition.units.size() << " units\n";
  for (const UnitRecord& unit : definition.units) {
    out << "  unit " << hex8(unit.id) << "  " << kindName(unit.typeCode) << " ("
        << hex8(unit.typeCode) << ")";
    // Empty names and comments are left out, not printed as a pair of quotes.
    if (!unit.name.empty()) out << "  " << shown(unit.name);
    if (!unit.comment.empty()) out << "  comment " << shown(unit.comment);
    out << "\n";
    if (auto* item = std::get_if<MenuItem>(&unit.body)) {
      out << "    level " << item->level << "  state " << hex(item->state)
          << (item->hidden() ? " (hidden)" : "") << (item->checkItem() ? " (check item)" : "")
          << "  caption " << shown(item->caption) << "  handler "
          << (item->selectionHandler == form_format::kNoHandler
                  ? std::string("none")
                  : "code " + hex(static_cast<uint32_t>(item->selectionHandler)))
          << "\n";
    } else {
      // std::get throws when the body holds something other than a Control, so a third kind of
      // body needs its own branch before this one.
      dumpControl(out, std::get<Control>(unit.body));
    }
  }
}

}  // namespace

Result<std::string> dumpImage(std::span<const std::byte> block, FieldWidth width,
                              const DumpOptions& options) {
  QM_TRY(auto image, ProgramImage::parse(block, width));
  QM_TRY(auto definition, image.windowDefinition());
  // The header dump shows words as stored, so it gets a reader over the original block next to the
  // parsed image.
  const ByteReader reader(block, "the image");
  std::ostringstream out;
  dumpHeader(out, image, reader);
  dumpTables(out, image);
  dumpFixups(out, image, options);
  if (options.constItems) dumpConst(out, image);
  dumpWindow(out, image, definition);
  return out.str();
}

}  // namespace qm
