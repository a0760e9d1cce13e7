// The open-file dialog and the plain message box.
#pragma once

#include <string>

#include "vcl/component.h"

class TOpenDialog : public TComponent {
public:
    explicit TOpenDialog(TComponent* Owner);

    // Runs the dialog modally; true when the user chose an existing file, whose
    // full path is then in FileName (8-bit, as the file system names it).
    bool Execute();

    std::string FileName;
    std::string Title;       // none by default
    std::string InitialDir;  // none by default: the current folder
};

// Shows the text in a message box with an OK button; returns when it closes.
void ShowMessage(const std::string& text);
