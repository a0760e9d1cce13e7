// The application object: one per process (Application), owner of the main
// form and of the message loop. Errors raised in handlers are caught where
// the library calls them and shown here; none crosses Qt's event dispatch.
#pragma once

#include <functional>

#include "vcl/component.h"
#include "vcl/exception.h"
#include "vcl/form.h"

class TApplication : public TComponent {
public:
    TApplication();

    // Makes the Qt application object unless the program's start-up made it
    // already (high-DPI scaling on: sizes are logical pixels, scaled by the
    // screen's factor), and sets it up for forms.
    void Initialize();

    // Constructs a form owned by the application and stores it in `reference`;
    // the first form made this way becomes the main form.
    template <class Form>
    void CreateForm(Form*& reference) {
        reference = nullptr;
        auto* form = new Form(this);
        reference = form;
        if (!MainForm) MainForm = form;
    }

    // Shows the main form and runs the message loop until it closes or
    // Terminate is called, also from inside a nested dispatch (a key wait in a
    // handler): the request takes effect once that handler has returned.
    void Run();
    void Terminate();
    bool Terminated() const { return terminated_; }

    // Runs `handler` once the message loop dispatches next (after Initialize),
    // at the event boundary: an error it raises is shown as a handler's is.
    void Queue(std::function<void()> handler);

    // A message box with the error's message and an OK button.
    void ShowException(const Exception& error);

    TForm* MainForm = nullptr;

private:
    bool terminated_ = false;
};

extern TApplication* Application;

namespace vcl {
// Runs a handler at the event boundary: an Exception is shown as it is, any
// other error as an Exception with an empty message. True when it returned.
bool Dispatch(const std::function<void()>& handler);
}  // namespace vcl
