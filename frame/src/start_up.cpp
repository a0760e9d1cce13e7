// Start-up in the order the programs rely on: initialise, create the main
// form, run; the arguments go to Qt, which needs them and takes its own
// options out. An error escaping any step is shown the way the form library
// shows a handler's.
#include "frame/start_up.h"

#include <filesystem>

#include "vcl/application.h"

namespace {

// The path as the open-file dialog would give it: full, without "." or "..".
std::string FullPath(const char* argument) {
    return std::filesystem::absolute(argument).lexically_normal().string();
}

}  // namespace

int StartUp(int argc, char** argv, const std::function<void()>& createMainForm,
            const std::function<void(const std::string& fileName)>& openFile) {
    static int qtArgc;  // Qt keeps a reference to it for the application's life
    qtArgc = argc;
    vcl::Dispatch([&] {
        Application->Initialize(qtArgc, argv);
        createMainForm();
        if (openFile && qtArgc > 1 && argv[1][0] != '\0') {
            Application->Queue([openFile, fileName = FullPath(argv[1])] { openFile(fileName); });
        }
        Application->Run();
    });
    return 0;
}
