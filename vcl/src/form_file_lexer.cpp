// Tokenizer of text form files, one function per kind of token. Character
// codes (#237) are Unicode code points written out as UTF-8, so captions with
// accents can be written either way.
#include "form_file_lexer.h"

#include <cctype>

#include "vcl/exception.h"

namespace vcl {

// The lexer and the parser both report through here, so every syntax error has the same form and
// carries a position.
void FailAt(const std::string& resourceName, int line, int column, const std::string& problem) {
    throw Exception("Form resource " + resourceName + ", line " + std::to_string(line) + ", column " +
                    std::to_string(column) + ": " + problem);
}

namespace {

// The highest Unicode code point; staying at or below it keeps AppendUtf8 within its four-byte
// form.
constexpr long kMaxCharCode = 0x10FFFF;

// The casts matter for bytes of 0x80 and above: where char is signed they would be negative, which
// the cctype functions do not accept.
bool IsIdentifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentifierPart(char c) { return IsIdentifierStart(c) || std::isdigit(static_cast<unsigned char>(c)); }
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Writes one code point in one to four bytes: the first byte tells the length, the others carry
// six bits each. For 237 (0xED) the two-byte branch gives 0xC3 and 0xAD. The caller has to check
// the range first.
void AppendUtf8(std::string& out, long code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// A single forward pass over the text. Both strings are held by reference and must outlive the
// lexer. No token can contain a line break, so SkipSpace alone has to keep line_ and lineStart_ up
// to date.
class Lexer {
public:
    Lexer(const std::string& resourceName, const std::string& text) : resource_(resourceName), text_(text) {}

    std::vector<Token> Run() {
        std::vector<Token> tokens;
        // Space is skipped before each end test, so blank lines at the end of the text do not lead
        // to a ReadToken with nothing to read.
        for (SkipSpace(); !AtEnd(); SkipSpace()) tokens.push_back(ReadToken());
        tokens.push_back(Start(TokenKind::End));
        return tokens;
    }

private:
    Token ReadToken() {
        const char c = Peek();
        if (IsIdentifierStart(c)) return ReadIdentifier();
        // A sign belongs to a number only when a digit follows directly. Any other '+' goes on to
        // ReadSymbol and can join strings, while a lone '-' is refused there.
        if (IsDigit(c) || ((c == '-' || c == '+') && IsDigit(Peek(1)))) return ReadInteger();
        if (c == '\'' || c == '#') return ReadString();
        return ReadSymbol();
    }

    void SkipSpace() {
        while (!AtEnd()) {
            const char c = Peek();
            if (c == '\n') {
                ++line_;
                lineStart_ = pos_ + 1;
            } else if (c != ' ' && c != '\t' && c != '\r') {
                return;
            }
            ++pos_;
        }
    }

    Token ReadIdentifier() {
        Token token = Start(TokenKind::Identifier);
        // A dot is taken only before a letter or underscore, so Font.Name is one token, but in
        // "Font." the dot is left over and ReadSymbol refuses it.
        while (!AtEnd() && (IsIdentifierPart(Peek()) || (Peek() == '.' && IsIdentifierStart(Peek(1)))))
            token.text += text_[pos_++];
        return token;
    }

    Token ReadInteger() {
        Token token = Start(TokenKind::Integer);
        if (Peek() == '-' || Peek() == '+') token.text += text_[pos_++];
        while (!AtEnd() && IsDigit(Peek())) token.text += text_[pos_++];
        if (token.text.size() > 12) Fail(token, "an integer of at most 11 digits");
        // No more than 12 characters, sign included, get this far, so the value fits a long long
        // and stoll does not throw.
        token.integer = std::stoll(token.text);
        return token;
    }

    // Quoted parts and #codes may follow each other without space: 'Ver v'#237'deo'.
    Token ReadString() {
        Token token = Start(TokenKind::String);
        // Space ends the string here; parts separated by it become tokens of their own, which the
        // parser joins only across a '+'.
        while (!AtEnd() && (Peek() == '\'' || Peek() == '#')) {
            if (Peek() == '\'')
                ReadQuotedPart(token);
            else
                ReadCharCode(token);
        }
        return token;
    }

    void ReadQuotedPart(Token& token) {
        // The position of the opening quote is kept so that an unclosed string is reported where
        // it begins, not at the line end where the search stopped.
        const Token start = Start(TokenKind::String);
        ++pos_;  // opening quote
        for (;;) {
            if (AtEnd() || Peek() == '\n') Fail(start, "a closing quote before the end of the line");
            if (Peek() == '\'') {
                // In 'it''s' the third quote follows the second, so the second is skipped and the
                // third is appended below as text, giving it's.
                if (Peek(1) != '\'') break;
                ++pos_;  // '' stands for one quote
            }
            token.text += text_[pos_++];
        }
        ++pos_;  // closing quote
    }

    void ReadCharCode(Token& token) {
        const Token start = Start(TokenKind::String);
        ++pos_;  // '#'
        long code = 0;
        int digits = 0;
        // Eight digits give at most 99999999, which fits even a 32-bit long, so the sum cannot
        // overflow before the range check.
        while (!AtEnd() && IsDigit(Peek()) && digits < 8) {
            code = code * 10 + (text_[pos_++] - '0');
            ++digits;
        }
        // 0xD800 to 0xDFFF are the UTF-16 surrogates, which are not characters and have no valid
        // UTF-8 form.
        if (digits == 0 || code > kMaxCharCode || (code >= 0xD800 && code <= 0xDFFF))
            Fail(start, "a character code after #");
        AppendUtf8(token.text, code);
    }

    Token ReadSymbol() {
        Token token = Start(TokenKind::Symbol);
        static const std::string kSymbols = "=:[],+()<>";
        if (kSymbols.find(Peek()) == std::string::npos)
            Fail(token, std::string("a name, number, string or symbol, not '") + Peek() + "'");
        token.text = text_[pos_++];
        return token;
    }

    // Has to be called before the token's first character is consumed, as the position is taken
    // from pos_. At the third byte of a line, pos_ - lineStart_ is 2 and the column 3.
    Token Start(TokenKind kind) const {
        Token token{kind, {}};
        token.line = line_;
        token.column = static_cast<int>(pos_ - lineStart_) + 1;
        return token;
    }

    [[noreturn]] void Fail(const Token& at, const std::string& expected) const {
        FailAt(resource_, at.line, at.column, "expected " + expected);
    }

    bool AtEnd() const { return pos_ >= text_.size(); }
    // Looking past the end gives '\0', so callers can look ahead without a bounds check. A NUL
    // byte in the text looks the same, so the loops test AtEnd for the real end.
    char Peek(size_t ahead = 0) const { return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0'; }

    const std::string& resource_;
    const std::string& text_;
    size_t pos_ = 0;
    size_t lineStart_ = 0;
    int line_ = 1;
};

}  // namespace

std::vector<Token> TokenizeFormFile(const std::string& resourceName, const std::string& text) {
    return Lexer(resourceName, text).Run();
}

}  // namespace vcl
