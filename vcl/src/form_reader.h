// Applies a parsed form file to a form: makes its components by class name,
// sets their properties, binds handlers by the names the file gives, then
// sets the tab chain.
#pragma once

#include <string>

#include "form_file_parser.h"
#include "vcl/events.h"

class TForm;

namespace vcl {

// Unknown classes and properties, values of the wrong kind and handlers the
// table lacks are Exceptions naming the resource, line and column.
void ReadForm(TForm& form, const FormObject& root, const std::string& resourceName,
              const THandlerTable& handlers);

// Gives the focus to the first control of the tab chain.
void FocusFirstControl(TForm& form);

}  // namespace vcl
