// quillmark-catalogue-gen SOURCE_LANGUAGE CATALOGUE.mo OUTPUT.c
//
// Turns a catalogue that msgfmt compiled into a C source file holding it as
// the program's qm_text_catalogue, `qm_program_catalogue`: SOURCE_LANGUAGE is
// the language of the program's own texts, the catalogue's header gives
// the language of its translations. Nothing of gettext or Qt is needed where
// the table is used, so both views and quillmark-cli read the same one.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/catalogue_gen/mo_reader.h"

namespace {

// A C string literal of UTF-8 bytes: every byte outside printable ASCII,
// and the quote, the backslash and '?' (no trigraphs), as an octal escape.
std::string cLiteral(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && c != '"' && c != '\\' && c != '?') {
      out += c;
      continue;
    }
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\%03o", byte);
    out += escaped;
  }
  return out + "\"";
}

std::string cSource(const std::string& sourceLanguage, const qm::MessageCatalogue& catalogue) {
  std::string out =
      "/* Written by quillmark-catalogue-gen from the program's catalogue; do not edit. */\n"
      "#include \"runtime/runtime_abi.h\"\n\n"
      "static const qm_translation entries[] = {\n";
  for (const auto& [source, translation] : catalogue.messages)
    out += "  {" + cLiteral(source) + ", " + cLiteral(translation) + "},\n";
  out += "};\n\nconst qm_text_catalogue qm_program_catalogue = {" + cLiteral(sourceLanguage) +
         ", " + cLiteral(catalogue.language) + ", " + std::to_string(catalogue.messages.size()) +
         ", entries};\n";
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: quillmark-catalogue-gen SOURCE_LANGUAGE CATALOGUE.mo OUTPUT.c\n");
    return 2;
  }
  std::ifstream in(argv[2], std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
  if (!in.eof() && !in) {
    std::fprintf(stderr, "quillmark-catalogue-gen: cannot read %s\n", argv[2]);
    return 1;
  }
  auto catalogue = qm::readMessageCatalogue(std::as_bytes(std::span(bytes)));
  if (!catalogue) {
    std::fprintf(stderr, "quillmark-catalogue-gen: %s: %s\n", argv[2],
                 catalogue.error().message.c_str());
    return 1;
  }
  std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
  out << cSource(argv[1], *catalogue);
  out.close();
  if (!out) {
    std::fprintf(stderr, "quillmark-catalogue-gen: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
