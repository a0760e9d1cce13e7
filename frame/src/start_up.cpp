// Start-up in the order the programs rely on: initialise, create the main
// form, run; the arguments only go to Qt, which needs them. An error escaping
// any step is shown the way the form library shows a handler's.
#include "frame/start_up.h"

#include "vcl/application.h"

int StartUp(int argc, char** argv, const std::function<void()>& createMainForm) {
    static int qtArgc;  // Qt keeps a reference to it for the application's life
    qtArgc = argc;
    vcl::Dispatch([&] {
        Application->Initialize(qtArgc, argv);
        createMainForm();
        Application->Run();
    });
    return 0;
}
