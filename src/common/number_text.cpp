/*
 * Turns numbers into settings text and back. Both readers rest on scanNumber and differ around it:
 * lenientNumber drops blanks and ignores whatever follows the number, while strictNumber compares
 * the count of characters taken with the whole length.
 */
#include "common/number_text.h"

#include <cmath>
#include <string>

namespace brennik {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a number at the start of text; returns how many characters it took (0 for none).
std::size_t scanNumber(std::string_view text, double& number) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    double value = 0;
    bool anyDigit = false;
    while (i < text.size() && isDigit(text[i])) {
        value = value * 10 + (text[i] - '0');
        anyDigit = true;
        ++i;
    }
    if (i < text.size() && text[i] == '.') {
        double scale = 0.1;
        std::size_t fractionStart = ++i;
        while (i < text.size() && isDigit(text[i])) {
            value += (text[i] - '0') * scale;
            scale /= 10;
            ++i;
        }
        // A digit on either side of the point is enough: "5." and ".5" are numbers, "." is not.
        anyDigit = anyDigit || i > fractionStart;
    }
    // number stays untouched here, which is how lenientNumber comes to return its initial 0.
    if (!anyDigit) return 0;
    number = negative ? -value : value;
    return i;
}

}  // namespace

std::string numberText(long long number) {
    return number < 0 ? std::to_string(number) : " " + std::to_string(number);
}

double lenientNumber(std::string_view text) {
    // Inner blanks go too, so "1 305" reads as 1305; strictNumber refuses it.
    std::string compact;
    for (char c : text) {
        if (!isBlank(c)) compact += c;
    }
    double number = 0;
    scanNumber(compact, number);
    return number;
}

std::optional<double> strictNumber(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    double number = 0;
    std::size_t used = scanNumber(text, number);
    // Empty text needs the test for 0, since there used equals the size as well.
    if (used == 0 || used != text.size()) return std::nullopt;
    return number;
}

long long roundedNumber(double number) { return std::llrint(number); }

}  // namespace brennik
