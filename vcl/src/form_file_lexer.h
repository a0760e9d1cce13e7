// The tokens of a text form file: identifiers (dotted, as Font.Name),
// integers, strings ('quoted', '' for a quote, #233 for a character code,
// parts written next to each other), and the symbols = : [ ] , + ( ) < >.
#pragma once

#include <string>
#include <vector>

namespace vcl {

enum class TokenKind { Identifier, Integer, String, Symbol, End };

struct Token {
    TokenKind kind;
    std::string text;  // identifier or symbol as written; string's value in UTF-8
    long long integer = 0;
    int line = 1;      // 1-based
    int column = 1;    // 1-based, in bytes
};

// All tokens of the text, ending with one End token. A character that starts
// no token, or an unterminated string, is an Exception naming the resource,
// line, column and what was expected.
std::vector<Token> TokenizeFormFile(const std::string& resourceName, const std::string& text);

// "Form resource TFORM1, line 3, column 7: " followed by the problem.
[[noreturn]] void FailAt(const std::string& resourceName, int line, int column, const std::string& problem);

}  // namespace vcl
