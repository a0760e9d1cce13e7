// The programs' entry: the application object is initialised, the main form
// created (createMainForm, e.g. Application->CreateForm(Form1)) and the
// message loop run until it closes. An Exception that escapes is shown by
// the application object; any other error is shown as an Exception with an
// empty message. The result is 0 in every case.
#pragma once

#include <functional>

int StartUp(int argc, char** argv, const std::function<void()>& createMainForm);
