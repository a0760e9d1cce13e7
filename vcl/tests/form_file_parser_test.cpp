// The form file tokenizer and parser, without a display.
#include "form_file_parser.h"

#include <gtest/gtest.h>

#include "vcl/exception.h"

namespace {

using vcl::FormValue;
using vcl::ParseFormFile;

TEST(FormFileParser, ReadsObjectsPropertiesAndEveryKindOfValue) {
    const auto root = ParseFormFile("TFORM1", R"(object Form1: TForm1
  Left = -8
  Caption = 'Ver v'#237'deo...'
  Hint = 'it''s ' +
    'joined'
  Font.Name = 'MS Sans Serif'
  Font.Style = [fsBold, fsItalic]
  Empty = []
  Position = poScreenCenter
  object Button1: TButton
    OnClick = Button1Click
  end
  object Label1: TLabel
  end
end
)");
    EXPECT_EQ(root.name, "Form1");
    EXPECT_EQ(root.className, "TForm1");
    // Asserted, not expected: the indexing below would run past the end of a shorter vector.
    ASSERT_EQ(root.properties.size(), 7u);
    const auto& left = root.properties[0].value;
    EXPECT_EQ(left.kind, FormValue::Kind::Integer);
    EXPECT_EQ(left.integer, -8);
    // The literal is split after \xAD because a hex escape takes all the hex digits that follow,
    // and the d and e of deo are such digits.
    EXPECT_EQ(root.properties[1].value.text, "Ver v\xC3\xAD" "deo...");  // #237 is í, in UTF-8
    // A doubled quote stands for one quote, and + joins the pieces with nothing between them; the
    // space comes from the first piece.
    EXPECT_EQ(root.properties[2].value.text, "it's joined");
    EXPECT_EQ(root.properties[3].name, "Font.Name");
    EXPECT_EQ(root.properties[4].value.items, (std::vector<std::string>{"fsBold", "fsItalic"}));
    EXPECT_EQ(root.properties[5].value.kind, FormValue::Kind::Set);
    EXPECT_TRUE(root.properties[5].value.items.empty());
    EXPECT_EQ(root.properties[6].value.kind, FormValue::Kind::Identifier);
    EXPECT_EQ(root.properties[6].value.text, "poScreenCenter");
    ASSERT_EQ(root.children.size(), 2u);
    EXPECT_EQ(root.children[0].name, "Button1");
    EXPECT_EQ(root.children[0].properties[0].value.text, "Button1Click");
    EXPECT_EQ(root.children[0].line, 10);
    // The column is that of the class name: two spaces, object, a space, Button1, a colon and a
    // space take 18 columns, so TButton starts at 19.
    EXPECT_EQ(root.children[0].column, 19);
    EXPECT_EQ(root.children[1].className, "TLabel");
}

TEST(FormFileParser, KeepsUtf8WrittenInStrings) {
    const auto root = ParseFormFile("TFORM1", "object F: TForm\n Caption = 'Entrada de c\xC3\xA1mara'\nend\n");
    EXPECT_EQ(root.properties[0].value.text, "Entrada de c\xC3\xA1mara");
}

// One malformed text and the whole message it must give; name only labels the row in a failure.
struct BadFile {
    const char* name;
    const char* text;
    const char* message;
};

// A position is where the offending token starts, counted from 1: in the missing equals row, two
// spaces, Caption and a space fill ten columns, so 'x' is at 11. Input that ends after a newline
// is reported on the next line. 1114112 is one more than the highest Unicode code point, and
// 12345678901234 has 14 digits where 11 are allowed.
const BadFile kBadFiles[] = {
    {"empty", "", "Form resource TFORM1, line 1, column 1: expected 'object', found the end of the file"},
    {"no class", "object Form1\nend",
     "Form resource TFORM1, line 2, column 1: expected ':', found 'end'"},
    {"missing end", "object Form1: TForm1\n  Caption = 'x'\n",
     "Form resource TFORM1, line 3, column 1: expected a property name, 'object' or 'end', found the end of the file"},
    {"missing equals", "object Form1: TForm1\n  Caption 'x'\nend",
     "Form resource TFORM1, line 2, column 11: expected '=', found 'x'"},
    {"missing value", "object Form1: TForm1\n  Caption =\nend",
     "Form resource TFORM1, line 3, column 1: expected a property value (number, string, name or [set]), found 'end'"},
    {"unterminated string", "object Form1: TForm1\n  Caption = 'Abrir\nend",
     "Form resource TFORM1, line 2, column 13: expected a closing quote before the end of the line"},
    {"bad character", "object Form1: TForm1\n  Width = 4 ; \nend",
     "Form resource TFORM1, line 2, column 13: expected a name, number, string or symbol, not ';'"},
    {"bad char code", "object Form1: TForm1\n  Caption = #\nend",
     "Form resource TFORM1, line 2, column 13: expected a character code after #"},
    {"char code too large", "object Form1: TForm1\n  Caption = #1114112\nend",
     "Form resource TFORM1, line 2, column 13: expected a character code after #"},
    {"plus without string", "object Form1: TForm1\n  Caption = 'a' + 5\nend",
     "Form resource TFORM1, line 2, column 19: expected a string after '+', found '5'"},
    {"unclosed set", "object Form1: TForm1\n  Font.Style = [fsBold\nend",
     "Form resource TFORM1, line 3, column 1: expected ',', found 'end'"},
    {"text after end", "object Form1: TForm1\nend\nobject",
     "Form resource TFORM1, line 3, column 1: expected the end of the file after the last 'end', found 'object'"},
    {"huge integer", "object Form1: TForm1\n  Width = 12345678901234\nend",
     "Form resource TFORM1, line 2, column 11: expected an integer of at most 11 digits"},
};

TEST(FormFileParser, NamesResourceLineColumnAndWhatWasExpected) {
    for (const auto& row : kBadFiles) {
        SCOPED_TRACE(row.name);
        try {
            ParseFormFile("TFORM1", row.text);
            // Reached only when the parser accepts the text. The failure is not fatal, so the
            // remaining rows still run.
            ADD_FAILURE() << "no error";
        } catch (const Exception& error) {
            EXPECT_EQ(error.Message, row.message);
        }
    }
}

TEST(FormFileParser, RefusesNestingDeeperThanItReads) {
    std::string text;
    // The text is balanced, with 40 ends for 40 objects, so the depth is what is refused.
    for (int i = 0; i < 40; ++i) text += "object A: TLabel\n";
    for (int i = 0; i < 40; ++i) text += "end\n";
    EXPECT_THROW(ParseFormFile("TFORM1", text), Exception);
}

}  // namespace
