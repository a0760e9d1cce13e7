// Recursive descent over the tokens: an object is `object Name: Class`, its
// properties `Name = value`, its child objects, then `end`. A string value may
// be several strings joined with '+' (long captions are split so). Keywords
// are matched without regard to case; names are kept as written.
#include "form_file_parser.h"

#include "form_file_lexer.h"
#include "same_text.h"

namespace vcl {

namespace {

// The root is at depth 0, so a chain of 32 objects inside it is still read and one more is
// refused.
constexpr int kMaxDepth = 32;  // nested objects; deeper files are refused, not recursed into

// Decides each step from the next token alone and never goes back. tokens_ is not changed after
// construction, so the references handed out by Peek and Next stay valid while parsing moves on.
// It must end with an End token, which stops every read.
class Parser {
public:
    Parser(const std::string& resourceName, std::vector<Token> tokens)
        : resource_(resourceName), tokens_(std::move(tokens)) {}

    FormObject Run() {
        FormObject root = ReadObject(0);
        // A file holds one root object; a second one after it is an error rather than being
        // ignored.
        if (Peek().kind != TokenKind::End) Fail(Peek(), "the end of the file after the last 'end'");
        return root;
    }

private:
    FormObject ReadObject(int depth) {
        if (depth > kMaxDepth) Fail(Peek(), "at most 32 levels of nested objects");
        ExpectKeyword("object");
        FormObject object;
        object.name = ExpectIdentifier("a component name").text;
        ExpectSymbol(":");
        const Token& className = ExpectIdentifier("a class name");
        object.className = className.text;
        object.line = className.line;
        object.column = className.column;
        // When the closing 'end' is missing, the End token goes to ReadProperty, which fails on
        // it, so the loop cannot run forever. Properties and children may be mixed in the file,
        // but they land in separate lists and their order relative to each other is not kept.
        while (!IsKeyword(Peek(), "end")) {
            if (IsKeyword(Peek(), "object"))
                object.children.push_back(ReadObject(depth + 1));
            else
                object.properties.push_back(ReadProperty());
        }
        Next();  // end
        return object;
    }

    FormProperty ReadProperty() {
        const Token& name = ExpectIdentifier("a property name, 'object' or 'end'");
        FormProperty property{name.text, {}, name.line, name.column};
        ExpectSymbol("=");
        property.value = ReadValue();
        return property;
    }

    FormValue ReadValue() {
        // The token is consumed before it is judged, so the failures below must name this token
        // and not Peek(), which is already the following one.
        const Token& token = Next();
        FormValue value;
        value.line = token.line;
        value.column = token.column;
        switch (token.kind) {
            case TokenKind::Integer:
                value.kind = FormValue::Kind::Integer;
                value.integer = token.integer;
                return value;
            case TokenKind::String:
                value.kind = FormValue::Kind::String;
                value.text = token.text;
                // 'ab' + 'cd' becomes abcd. A '+' with no string after it is an error.
                while (IsSymbol(Peek(), "+")) {
                    Next();
                    value.text += Expect(TokenKind::String, "a string after '+'").text;
                }
                return value;
            case TokenKind::Identifier:
                // In "Caption = end" the keyword would otherwise be taken as the value, and the
                // object would lose its closing 'end'.
                if (IsKeyword(token, "end") || IsKeyword(token, "object"))
                    Fail(token, "a property value (number, string, name or [set])");
                value.kind = FormValue::Kind::Identifier;
                value.text = token.text;
                return value;
            default:
                // Symbols and the End token arrive here; of these only '[' can begin a value.
                if (IsSymbol(token, "[")) return ReadSet(value);
                Fail(token, "a property value (number, string, name or [set])");
        }
    }

    FormValue ReadSet(FormValue value) {
        value.kind = FormValue::Kind::Set;
        // The empty set needs its own way out because the loop asks for a name first. For the same
        // reason [a,] is refused: after a comma a name must follow.
        if (IsSymbol(Peek(), "]")) {
            Next();
            return value;
        }
        for (;;) {
            value.items.push_back(ExpectIdentifier("a name in the set").text);
            if (IsSymbol(Peek(), "]")) break;
            ExpectSymbol(",");
        }
        Next();  // ]
        return value;
    }

    // The kind is compared as well as the text, so a quoted 'end' is a plain string and does not
    // close an object.
    static bool IsKeyword(const Token& token, const char* word) {
        return token.kind == TokenKind::Identifier && SameText(token.text, word);
    }
    static bool IsSymbol(const Token& token, const char* symbol) {
        return token.kind == TokenKind::Symbol && token.text == symbol;
    }

    void ExpectKeyword(const char* word) {
        if (!IsKeyword(Peek(), word)) Fail(Peek(), std::string("'") + word + "'");
        Next();
    }
    void ExpectSymbol(const char* symbol) {
        if (!IsSymbol(Peek(), symbol)) Fail(Peek(), std::string("'") + symbol + "'");
        Next();
    }
    // Keywords reach the parser as identifiers, so they are sorted out here; no component, class,
    // property or set item can be called object or end.
    const Token& ExpectIdentifier(const std::string& what) {
        const Token& token = Expect(TokenKind::Identifier, what);
        if (IsKeyword(token, "end") || IsKeyword(token, "object")) Fail(token, what);
        return token;
    }
    const Token& Expect(TokenKind kind, const std::string& what) {
        if (Peek().kind != kind) Fail(Peek(), what);
        return Next();
    }

    const Token& Peek() const { return tokens_[pos_]; }
    const Token& Next() {
        const Token& token = tokens_[pos_];
        // The End token is never passed, so pos_ stays inside tokens_ and further reads return End
        // again.
        if (token.kind != TokenKind::End) ++pos_;
        return token;
    }

    [[noreturn]] void Fail(const Token& at, const std::string& expected) const {
        // The End token has no text of its own, so it is put into words.
        const std::string found = at.kind == TokenKind::End ? "the end of the file" : "'" + at.text + "'";
        FailAt(resource_, at.line, at.column, "expected " + expected + ", found " + found);
    }

    const std::string& resource_;
    std::vector<Token> tokens_;
    size_t pos_ = 0;
};

}  // namespace

// The whole text is split into tokens before parsing starts, so a bad character near the end of
// the file is reported ahead of a grammar error near its top.
FormObject ParseFormFile(const std::string& resourceName, const std::string& text) {
    return Parser(resourceName, TokenizeFormFile(resourceName, text)).Run();
}

}  // namespace vcl
