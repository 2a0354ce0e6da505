/*
 * Translates the program's texts by matching them against pairs of patterns. The constructor picks
 * the language and, when that is the catalogue's, parses the entries and sorts them into texts
 * without fields, lists and other patterns. shown() looks a text up in these groups, matches()
 * captures what each field stands for, and the translation is put together from its pieces, with
 * phrase fields translated in turn. A text that no entry takes comes back unchanged.
 */
#include "kernel/core/text_catalogue.h"

#include <algorithm>
#include <set>
#include <utility>

#include "base/ascii.h"

namespace qm::kernel {
namespace {

// Deeper than any message goes (a list of three within a message: 4).
constexpr int kDeepestPhrase = 8;

bool isNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Takes one minus sign at most and needs a digit: "-1" is a number, "-", "+1" and "" are not. The
// size of the number is not limited.
bool isNumber(std::string_view text) {
  if (text.starts_with('-')) text.remove_prefix(1);
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// A tag without a separator is kept whole, since find_first_of then gives npos: "C" becomes "c".
std::string primaryLanguage(std::string_view tag) {
  const std::size_t end = tag.find_first_of("-_.@");
  std::string language(tag.substr(0, end));
  for (char& c : language) c = asciiLower(c);
  return language;
}

// Splits a pattern into fixed texts and fields, in order. After a true result no two fields are
// neighbours and no name occurs twice, which matches() relies on. After false the pattern may be
// partly filled and has to be dropped.
bool TextCatalogue::parse(std::string_view text, Pattern& pattern) {
  std::string literal;
  std::set<std::string, std::less<>> names;
  auto endLiteral = [&] {
    if (literal.empty()) return;
    pattern.fixedBytes += literal.size();
    pattern.pieces.push_back({std::move(literal), {}, FieldKind::Text});
    // A moved-from string has no certain value; clearing it starts the next fixed text empty.
    literal.clear();
  };
  for (std::size_t at = 0; at < text.size();) {
    const char c = text[at];
    // Doubled braces are read before single ones. "{{{n:d}}}" gives the fixed text "{", the field
    // n, and the fixed text "}".
    if ((c == '{' || c == '}') && at + 1 < text.size() && text[at + 1] == c) {
      literal += c;
      at += 2;
      continue;
    }
    if (c == '}') return false;
    if (c != '{') {
      literal += c;
      ++at;
      continue;
    }
    const std::size_t close = text.find('}', at);
    if (close == std::string_view::npos) return false;
    const std::string_view inside = text.substr(at + 1, close - at - 1);
    const std::size_t colon = inside.find(':');
    const std::string_view name = inside.substr(0, colon);
    const std::string_view kind = colon == std::string_view::npos ? "" : inside.substr(colon + 1);
    if (name.empty() || !std::all_of(name.begin(), name.end(), isNameCharacter)) return false;
    Piece field{{}, std::string(name), FieldKind::Text};
    if (kind == "d")
      field.kind = FieldKind::Number;
    else if (kind == "phrase")
      field.kind = FieldKind::Phrase;
    else if (!kind.empty())
      return false;
    // Nothing would mark the end of the first field in "{a}{b}". Fixed text still waiting in
    // `literal` is not among the pieces yet, so it has to be empty for two fields to touch.
    const bool afterField =
        literal.empty() && !pattern.pieces.empty() && !pattern.pieces.back().field.empty();
    // A repeated name is refused because captures are kept by name, and the second value would
    // replace the first.
    if (afterField || !names.insert(field.field).second) return false;
    endLiteral();
    pattern.pieces.push_back(std::move(field));
    at = close + 1;
  }
  endLiteral();
  return true;
}

TextCatalogue::TextCatalogue(const qm_text_catalogue& catalogue,
                             const std::vector<std::string>& desktopLanguages) {
  const std::string source =
      primaryLanguage(catalogue.source_language != nullptr ? catalogue.source_language : "");
  const std::string target =
      primaryLanguage(catalogue.language != nullptr ? catalogue.language : "");
  // Both early returns leave this language and no entries, so shown() gives each text back as it
  // is.
  language_ = source;
  if (desktopLanguages.empty()) return;
  // The first language the desktop asks for that the program speaks; when it
  // speaks none of them, the catalogue's.
  for (const std::string& asked : desktopLanguages) {
    const std::string language = primaryLanguage(asked);
    if (language == source) return;
    // Leaving here and running out of languages both lead to the catalogue's language. For "fr",
    // "en-GB", "zh-CN" with a catalogue from zh to en, "fr" is passed over and "en" ends the
    // search before "zh" is seen.
    if (language == target) break;
  }
  language_ = target;
  // A set ignores order, so a translation may move its fields around, but their names and kinds
  // must agree.
  auto fields = [](const Pattern& pattern) {
    std::set<std::pair<std::string, FieldKind>> named;
    for (const Piece& piece : pattern.pieces)
      if (!piece.field.empty()) named.insert({piece.field, piece.kind});
    return named;
  };
  for (uint32_t index = 0; index < catalogue.count && catalogue.entries != nullptr; ++index) {
    const qm_translation& entry = catalogue.entries[index];
    if (entry.source == nullptr || entry.translation == nullptr) continue;
    Entry parsed;
    if (!parse(entry.source, parsed.source) || !parse(entry.translation, parsed.translation))
      continue;
    // This check lets shown() find a captured value for every field of the translation.
    if (fields(parsed.source) != fields(parsed.translation)) continue;
    const auto& pieces = parsed.source.pieces;
    // Fields are never neighbours, so the middle piece of these three is the fixed separator.
    const bool isList = pieces.size() == 3 && pieces[0].kind == FieldKind::Phrase &&
                        !pieces[0].field.empty() && pieces[2].kind == FieldKind::Phrase &&
                        !pieces[2].field.empty();
    if (isList) {
      lists_.push_back(std::move(parsed));
    } else if (fields(parsed.source).empty()) {
      // The key is joined from the parsed pieces, not taken from the raw entry, so that "{{" is
      // looked up as "{". Of two entries with the same text, emplace keeps the first.
      std::string translation;
      for (const Piece& piece : parsed.translation.pieces) translation += piece.literal;
      std::string text;
      for (const Piece& piece : parsed.source.pieces) text += piece.literal;
      exact_.emplace(std::move(text), std::move(translation));
    } else {
      patterns_.push_back(std::move(parsed));
    }
  }
  // With two patterns that fit, the one with more fixed text has to come first: otherwise the last
  // field of the shorter one would swallow the words that set the longer one apart. Equal ones
  // stay in catalogue order.
  std::stable_sort(patterns_.begin(), patterns_.end(), [](const Entry& a, const Entry& b) {
    return a.source.fixedBytes > b.source.fixedBytes;
  });
}

// Matches the pieces from `piece` on against all of `text`, which is what earlier pieces left
// over. A failed try may leave values in `captures`; a successful one sets every field of its
// pattern again. The captured views point into the caller's text.
bool TextCatalogue::matches(const Pattern& pattern, std::size_t piece, std::string_view text,
                            Captures& captures) {
  if (piece == pattern.pieces.size()) return text.empty();
  const Piece& current = pattern.pieces[piece];
  if (current.field.empty()) {
    if (!text.starts_with(current.literal)) return false;
    return matches(pattern, piece + 1, text.substr(current.literal.size()), captures);
  }
  auto takes = [&](std::string_view value) {
    if (value.empty() || (current.kind == FieldKind::Number && !isNumber(value))) return false;
    captures[current.field] = value;
    return true;
  };
  // The last field has no fixed text after it and takes all the rest.
  if (piece + 1 == pattern.pieces.size()) return takes(text);
  // A field ends where the fixed text after it begins: try each place.
  const std::string& next = pattern.pieces[piece + 1].literal;
  // Starts at 1 because a field is never empty, and tries the shortest value first: "{a} - {b}" on
  // "x - y - z" gives a = "x" and b = "y - z".
  for (std::size_t end = text.find(next, 1); end != std::string_view::npos;
       end = text.find(next, end + 1)) {
    if (takes(text.substr(0, end)) && matches(pattern, piece + 1, text.substr(end), captures))
      return true;
    if (current.kind == FieldKind::Number && !isNumber(text.substr(0, end))) return false;
  }
  return false;
}

std::string TextCatalogue::shown(std::string_view text) const { return shown(text, 0); }

// Looks for an exact text first, then a list, then the other patterns.
std::string TextCatalogue::shown(std::string_view text, int depth) const {
  if (auto exact = exact_.find(text); exact != exact_.end()) return exact->second;
  auto matching = [&](const std::vector<Entry>& entries, Captures& captures) -> const Entry* {
    for (const Entry& entry : entries)
      if (matches(entry.source, 0, text, captures)) return &entry;
    return nullptr;
  };
  Captures captures;
  // Lists count only inside a phrase. In "读取：3 个；读取：1 个" the pattern "读取：{what:phrase}" takes the
  // whole text first, and only its phrase is split at "；".
  const Entry* taken = depth > 0 ? matching(lists_, captures) : nullptr;
  if (taken == nullptr) taken = matching(patterns_, captures);
  if (taken != nullptr) {
    const Entry& entry = *taken;
    std::string out;
    for (const Piece& piece : entry.translation.pieces) {
      if (piece.field.empty()) {
        out += piece.literal;
        continue;
      }
      const std::string_view value = captures[piece.field];
      // The depth limit ends the recursion even for an entry such as "{a:phrase}", which would
      // match its own value again and again. A phrase at the limit is shown untranslated.
      if (piece.kind == FieldKind::Phrase && depth < kDeepestPhrase)
        out += shown(value, depth + 1);
      else
        out += value;
    }
    return out;
  }
  return std::string(text);
}

}  // namespace qm::kernel
