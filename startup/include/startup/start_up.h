// The programs' entry: the application object is initialised, the main form
// created (createMainForm, e.g. Application->CreateForm(Form1)) and the
// message loop run until it closes. An Exception that escapes is shown by
// the application object; any other error is shown as an Exception with an
// empty message. The result is 0 in every case, but one: when no display can
// be opened the program writes so to its standard error, makes no form and
// returns 1.
//
// openFile, when given, receives the file named first on the command line (a
// desktop's "Open with"), as a full path, once the loop runs with the main
// form shown, as a handler would. Qt's own options are not file names; a
// program without openFile ignores its arguments.
#pragma once

#include <functional>
#include <string>

int StartUp(int argc, char** argv, const std::function<void()>& createMainForm,
            const std::function<void(const std::string& fileName)>& openFile = {});

// The name openFile would receive if the first argument is a file, read
// before StartUp: a program may start reading the file while its windows are
// made. Qt's options are still among the arguments then, so this may name no
// file, or another one: what openFile receives is the name that counts.
// Empty when there is no first argument, or its full path cannot be made (a
// relative name while the working folder is gone: StartUp shows that error).
std::string FirstFileArgument(int argc, char** argv);
