// Event types and the handler table a form gives its form file: handlers are
// bound by the names the file uses (OnClick = Button1Click).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <variant>

class TObject {
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

using THandler = std::variant<TNotifyEvent, TCloseQueryEvent>;
using THandlerTable = std::map<std::string, THandler>;

// Binds a form's member function as a handler; the form must outlive it,
// which holds since components are owned by their form.
template <class Form>
THandler Handler(Form* form, void (Form::*method)(TObject*)) {
    return TNotifyEvent([form, method](TObject* sender) { (form->*method)(sender); });
}

template <class Form>
THandler Handler(Form* form, void (Form::*method)(TObject*, bool&)) {
    return TCloseQueryEvent(
        [form, method](TObject* sender, bool& canClose) { (form->*method)(sender, canClose); });
}
