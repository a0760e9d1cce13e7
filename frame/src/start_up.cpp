// Start-up in the order the programs rely on: initialise, create the main
// form, run; the arguments only go to Qt, which needs them.
#include "frame/start_up.h"

#include "vcl/application.h"

int StartUp(int argc, char** argv, const std::function<void()>& createMainForm) {
    static int qtArgc;  // Qt keeps a reference to it for the application's life
    qtArgc = argc;
    try {
        Application->Initialize(qtArgc, argv);
        createMainForm();
        Application->Run();
    } catch (const Exception& error) {
        Application->ShowException(error);
    } catch (...) {
        try {
            throw Exception("");
        } catch (const Exception& error) {
            Application->ShowException(error);
        }
    }
    return 0;
}
