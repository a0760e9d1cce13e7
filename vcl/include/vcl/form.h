// Forms: top-level windows built from a form resource (the program's
// Unit1.dfm, compiled in under the resource name, e.g. "TFORM1"). The form's
// size from the file is its outer size, frame included; it is shown centred
// on the screen the first time when its Position says so.
#pragma once

#include <string>

#include "vcl/component.h"
#include "vcl/events.h"
#include "vcl/exception.h"
#include "vcl/property.h"

class QWidget;
namespace vcl {
class FormWidget;
}

enum TPosition { poDesigned, poScreenCenter };

class TForm : public TComponent {
public:
    // Builds the form from the named resource compiled into the program;
    // handlers are those the file names, looked up in `handlers`. An
    // unreadable resource, an unknown class or property, or a handler
    // missing from the table is an Exception naming where and what.
    TForm(TComponent* Owner, const std::string& resourceName, const THandlerTable& handlers = {});
    // The same from the text of a form file, named `resourceName` in errors.
    TForm(TComponent* Owner, const std::string& resourceName, const std::string& formText,
          const THandlerTable& handlers);
    ~TForm() override;

    TProperty<std::string> Caption;
    TProperty<int> Left;
    TProperty<int> Top;
    TProperty<int> Width;         // outer size, frame included
    TProperty<int> Height;
    TProperty<int> ClientWidth;   // client area
    TProperty<int> ClientHeight;
    TProperty<TPosition> Position;
    TProperty<bool> Visible;
    TCloseQueryEvent OnCloseQuery;

    void Show();
    // Asks to close, as the user's close does: OnCloseQuery decides; the main
    // form's close ends the application's Run.
    void Close();

    // The owned component of that name and class, or an Exception.
    template <class T>
    T* Component(const std::string& name) const {
        if (auto* found = dynamic_cast<T*>(FindComponent(name))) return found;
        throw Exception("Form " + Name + " has no component " + name);
    }

    QWidget* Handle() const;
    vcl::FormWidget* Window() const { return window_; }

private:
    void SetDefaults();
    void ReadFormFile(const std::string& resourceName, const std::string& formText,
                      const THandlerTable& handlers);

    vcl::FormWidget* window_;
};
