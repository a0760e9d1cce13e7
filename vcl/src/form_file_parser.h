// A text form file read into a tree of objects and their property values,
// without a display: what the form reader then applies to real components.
//
//   object Form1: TForm1
//     Caption = 'Ver imagen...'
//     object Button1: TButton
//       OnClick = Button1Click
//     end
//   end
#pragma once

#include <string>
#include <vector>

namespace vcl {

struct FormValue {
    enum class Kind { Integer, String, Identifier, Set };
    Kind kind = Kind::Integer;
    long long integer = 0;
    std::string text;                // string (UTF-8) or identifier
    std::vector<std::string> items;  // the identifiers of a set
    int line = 1;
    int column = 1;
};

struct FormProperty {
    std::string name;  // dotted for nested ones: Font.Name
    FormValue value;
    int line = 1;
    int column = 1;
};

struct FormObject {
    std::string name;
    std::string className;
    int line = 1;
    int column = 1;  // of the class name
    std::vector<FormProperty> properties;
    std::vector<FormObject> children;
};

// The one top-level object of the file; anything else is an Exception naming
// the resource, line, column and what was expected.
FormObject ParseFormFile(const std::string& resourceName, const std::string& text);

}  // namespace vcl
