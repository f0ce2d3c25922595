/*
 * Handles text byte by byte: ASCII letters are folded without regard to locale, and UTF-8 is cut
 * only where a character starts. The functions that shorten text return views into the caller's
 * buffer, which must outlive them.
 */
#include "platform/basics/text.h"

namespace brennik {

namespace {

// UTF-8 continuation bytes have the form 10xxxxxx; any other byte begins a character. In "ä" (C3
// A4) only C3 counts.
bool startsCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

}  // namespace

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = lowerAscii(c);
    return result;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    }
    return true;
}

std::string_view trimmed(std::string_view text, std::string_view front, std::string_view back) {
    while (!text.empty() && front.find(text.front()) != std::string_view::npos) {
        text.remove_prefix(1);
    }
    while (!text.empty() && back.find(text.back()) != std::string_view::npos) {
        text.remove_suffix(1);
    }
    return text;
}

std::size_t characterCount(std::string_view text) {
    std::size_t characters = 0;
    for (char c : text) {
        if (startsCharacter(c)) ++characters;
    }
    return characters;
}

std::string_view firstCharacters(std::string_view text, std::size_t count) {
    // A character takes at least one byte.
    if (text.size() <= count) return text;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!startsCharacter(text[i])) continue;
        // The start of the character after the last wanted one is the cut: "aäb" with count 2
        // stops at the b, byte 3, and gives "aä".
        if (characters == count) return text.substr(0, i);
        ++characters;
    }
    return text;
}

std::string_view firstBytes(std::string_view text, std::size_t limit) {
    if (limit >= text.size()) return text;
    // Steps back while the first byte left out is a continuation byte: "aä" with limit 2 would
    // split the ä, so end goes to 1 and "a" remains.
    std::size_t end = limit;
    while (end > 0 && !startsCharacter(text[end])) --end;
    return text.substr(0, end);
}

std::optional<std::string> withoutExeEnding(std::string_view name) {
    // A bare ".exe" has no name before its ending and gives nothing.
    if (name.size() <= 4 || !equalsIgnoringCase(name.substr(name.size() - 4), ".exe")) {
        return std::nullopt;
    }
    return std::string(name.substr(0, name.size() - 4));
}

// The lead byte tells the length and each later byte carries six bits: U+00E4 becomes C3 A4.
void appendUtf8(std::string& text, char32_t code) {
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (code >> 18));
        text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace brennik
