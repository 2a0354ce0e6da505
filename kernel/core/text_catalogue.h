// The language the window speaks. The program's texts stay as they are in
// the unit model and in its memory; where the kernel shows one (a caption,
// a label, a message box, a list line without a folder), it shows it in the
// desktop's language when the program handed over a catalogue for that
// language (qm_text_catalogue, runtime/runtime_abi.h, which states the
// pattern syntax). Texts here are UTF-8.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/runtime_abi.h"

namespace qm::kernel {

class TextCatalogue {
 public:
  // Shows every text as it is.
  TextCatalogue() = default;

  // The program's catalogue, used when `desktopLanguages` (most preferred
  // first; BCP 47 tags or locale names: "zh-CN", "en_US.UTF-8") names its
  // language before the program's own, or names neither; an empty list
  // keeps the program's own texts. An entry whose source or translation is
  // no pattern, or whose fields differ between the two, is left out: its
  // text shows as it is.
  TextCatalogue(const qm_text_catalogue& catalogue,
                const std::vector<std::string>& desktopLanguages);

  // The language shown, as the catalogue names it ("zh", "en"); empty
  // without a catalogue.
  const std::string& language() const { return language_; }
  std::size_t entryCount() const { return exact_.size() + patterns_.size() + lists_.size(); }

  // `text` (one of the program's texts, UTF-8) as the window shows it.
  std::string shown(std::string_view text) const;

 private:
  enum class FieldKind : uint8_t { Text, Number, Phrase };
  struct Piece {
    std::string literal;  // fixed text; empty for a field
    std::string field;    // the field's name; empty for fixed text
    FieldKind kind = FieldKind::Text;
  };
  struct Pattern {
    std::vector<Piece> pieces;
    std::size_t fixedBytes = 0;
  };
  using Captures = std::map<std::string, std::string_view, std::less<>>;
  struct Entry {
    Pattern source;
    Pattern translation;
  };
  static bool parse(std::string_view text, Pattern& pattern);
  static bool matches(const Pattern& pattern, std::size_t piece, std::string_view text,
                      Captures& captures);
  std::string shown(std::string_view text, int depth) const;

  std::string language_;
  std::map<std::string, std::string, std::less<>> exact_;
  std::vector<Entry> patterns_;  // more fixed text first
  // Two phrases around a separator ("{a:phrase}、{b:phrase}"): a list, split
  // only inside a phrase, and there before any other pattern.
  std::vector<Entry> lists_;
};

// The language of a BCP 47 tag or a locale name, in lower case: "zh" of
// "zh-Hans-CN" and of "zh_CN.UTF-8".
std::string primaryLanguage(std::string_view tag);

}  // namespace qm::kernel
