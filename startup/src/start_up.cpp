// Start-up in the order the programs rely on: initialise, create the main
// form, run; the arguments go to Qt, which needs them and takes its own
// options out. An error escaping any step is shown the way the form library
// shows a handler's. Without a display there is no form to show and no
// message box to show an error in: the program says so on its standard
// error and ends with a failure status.
#include "startup/start_up.h"

#include <cstdio>
#include <filesystem>

#include "font_read_ahead.h"
#include "qtapp/application_object.h"
#include "vcl/application.h"

namespace {

bool HasFileArgument(int argc, char** argv) { return argc > 1 && argv[1] && argv[1][0] != '\0'; }

// The path as the open-file dialog would give it: full, without "." or "..".
// A relative one throws when the working folder is gone.
std::string FullPath(const char* argument) {
    return std::filesystem::absolute(argument).lexically_normal().string();
}

constexpr int kNoDisplayStatus = 1;

int NoDisplay(const char* program) {
    std::fprintf(stderr,
                 "%s: no display could be opened: neither an X server (DISPLAY) nor a Wayland compositor "
                 "(WAYLAND_DISPLAY) answers\n",
                 std::filesystem::path(program ? program : "").filename().c_str());
    return kNoDisplayStatus;
}

}  // namespace

int StartUp(int argc, char** argv, const std::function<void()>& createMainForm,
            const std::function<void(const std::string& fileName)>& openFile) {
    const FontReadAhead fonts;
    if (!qtapp::EnsureApplication(argc, argv)) return NoDisplay(argv[0]);
    vcl::Dispatch([&] {
        Application->Initialize();
        createMainForm();
        if (openFile && HasFileArgument(argc, argv))
            Application->Queue([openFile, fileName = FullPath(argv[1])] { openFile(fileName); });
        Application->Run();
    });
    return 0;
}

// Before the application exists nothing can show an error: a path that
// cannot be made is no file to read early; StartUp shows its error later.
std::string FirstFileArgument(int argc, char** argv) {
    if (!HasFileArgument(argc, argv)) return {};
    try {
        return FullPath(argv[1]);
    } catch (const std::filesystem::filesystem_error&) {
        return {};
    }
}
