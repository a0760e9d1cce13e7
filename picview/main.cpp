/*
 * Runs the viewer, loading the command line's picture while the form is made.
 */
#include <startup/start_up.h>

#include "Unit1.h"
#include "picture_read_ahead.h"

int main(int argc, char** argv) {
    // Outlives StartUp's callbacks, the second of which holds a reference to it.
    PictureReadAhead readAhead(FirstFileArgument(argc, argv));
    return StartUp(argc, argv, [] { Application->CreateForm(Form1); },
                   [&readAhead](const std::string& fileName) {
                       Form1->OpenFile(fileName, readAhead.Take(fileName));
                   });
}
