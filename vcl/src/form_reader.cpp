// The reader's tables: for each class the form file may name, how to make it
// and which properties it takes. Properties that only the designer used
// (OldCreateOrder, PixelsPerInch, TextHeight, a dialog's Left and Top) are
// accepted and have no effect; forms are never scaled. Every word of the
// file (property, class and handler names, True/False, the named values) is
// matched without regard to case.
#include "form_reader.h"

#include <QFont>
#include <QPalette>
#include <QWidget>
#include <algorithm>
#include <climits>
#include <map>

#include "form_file_lexer.h"
#include "form_widget.h"
#include "same_text.h"
#include "vcl/controls.h"
#include "vcl/dialogs.h"
#include "vcl/form.h"

namespace vcl {

namespace {

// A property value with what the reader needs to convert it and to say
// where it went wrong.
class ValueReader {
public:
    ValueReader(const FormValue& value, const std::string& resourceName, const THandlerTable& handlers)
        : value_(value), resource_(resourceName), handlers_(handlers) {}

    // The parser keeps integers as long long, so the range is checked before narrowing: 2147483648
    // is reported as an error at its place in the file and never wraps to a negative int.
    int Int() const {
        if (value_.kind != FormValue::Kind::Integer || value_.integer < INT_MIN || value_.integer > INT_MAX)
            Fail("an integer");
        return static_cast<int>(value_.integer);
    }
    std::string String() const {
        if (value_.kind != FormValue::Kind::String) Fail("a string");
        return value_.text;
    }
    // The value must be a bare word: a quoted 'True' has kind String and fails here like any other
    // wrong value.
    bool Bool() const { return Choice<bool>({{"False", false}, {"True", true}}, "True or False"); }
    std::vector<std::string> Set() const {
        if (value_.kind != FormValue::Kind::Set) Fail("a set [...]");
        return value_.items;
    }

    // A value of the wrong kind and a word that is not in the map end in the same error. Fail
    // never returns, which is why no return follows it. The map's TextLess ordering lets find
    // match the file's word in any letter case.
    template <class T>
    T Choice(const std::map<std::string, T, TextLess>& names, const std::string& what) const {
        if (value_.kind == FormValue::Kind::Identifier)
            if (auto found = names.find(value_.text); found != names.end()) return found->second;
        Fail(what);
    }

    // Event is the function type the property takes, and it must be the very alternative the table
    // entry holds. A TNotifyEvent named for OnCloseQuery is therefore an error in the form file,
    // not a conversion.
    template <class Event>
    Event Handler() const {
        if (value_.kind != FormValue::Kind::Identifier) Fail("a handler name");
        // The handler table is a std::map with the default, case-sensitive order, so its own find
        // would miss button1click for Button1Click. The scan compares each name with SameText
        // instead.
        auto found = std::find_if(handlers_.begin(), handlers_.end(),
                                  [&](const auto& entry) { return SameText(entry.first, value_.text); });
        if (found == handlers_.end()) At("the form has no handler " + value_.text);
        // Checked before std::get, which would otherwise throw std::bad_variant_access, an error
        // with no resource name, line or column.
        if (!std::holds_alternative<Event>(found->second))
            At("the handler " + value_.text + " does not take this event's arguments");
        return std::get<Event>(found->second);
    }

    // Both report the position of the value. Fail words the problem as "expected ...", while At
    // takes the whole sentence, for a value that has the right form but cannot be used.
    [[noreturn]] void Fail(const std::string& expected) const { At("expected " + expected); }
    [[noreturn]] void At(const std::string& problem) const {
        FailAt(resource_, value_.line, value_.column, problem);
    }

private:
    // References only: a ValueReader must not outlive the parsed tree, the resource name or the
    // handler table. It is made for one property and dropped once that property is applied.
    const FormValue& value_;
    const std::string& resource_;
    const THandlerTable& handlers_;
};

// The setters are plain function pointers, so the lambdas in the tables cannot capture; all they
// need comes in through the component and the ValueReader.
template <class T>
using PropertyTable = std::map<std::string, void (*)(T&, const ValueReader&), TextLess>;

QColor SystemColor(const ValueReader& value) {
    // The names are resolved against a fresh default palette, not the form's own, so a Color or
    // Font.Color applied earlier does not change what clBtnFace or clWindowText means later in the
    // file.
    const QPalette palette;
    return value.Choice<QColor>({{"clBtnFace", palette.color(QPalette::Button)},
                                 {"clWindow", palette.color(QPalette::Base)},
                                 {"clWindowText", palette.color(QPalette::WindowText)},
                                 {"clBtnText", palette.color(QPalette::ButtonText)},
                                 {"clBlack", Qt::black},
                                 {"clWhite", Qt::white}},
                                "a colour (clBtnFace, clWindow, clWindowText, clBtnText, clBlack, clWhite)");
}

// Only a colour that differs goes into the form's palette: see FormWidget::SetColor.
void SetFontColor(QWidget& window, QColor color) {
    if (window.palette().color(QPalette::WindowText) == color) return;
    // A copy with one role changed is set back, so the window's other colours stay as they are.
    QPalette palette = window.palette();
    palette.setColor(QPalette::WindowText, color);
    window.setPalette(palette);
}

// Reads the form's present font, lets change alter one aspect and sets the result. Font.Name,
// Font.Height and Font.Style can thus come in any order without undoing each other. If change
// throws, setFont is not reached and the form keeps its font.
void SetFormFont(TForm& form, void (*change)(QFont&, const ValueReader&), const ValueReader& value) {
    QFont font = form.Handle()->font();
    change(font, value);
    form.Handle()->setFont(font);
}

const PropertyTable<TForm>& FormProperties() {
    // Built on the first call and shared by every form read afterwards. The order of the entries
    // has no meaning: SetProperties applies properties in the order the file gives them.
    static const PropertyTable<TForm> table = {
        {"Left", [](TForm& f, const ValueReader& v) { f.Left = v.Int(); }},
        {"Top", [](TForm& f, const ValueReader& v) { f.Top = v.Int(); }},
        {"Width", [](TForm& f, const ValueReader& v) { f.Width = v.Int(); }},
        {"Height", [](TForm& f, const ValueReader& v) { f.Height = v.Int(); }},
        {"ClientWidth", [](TForm& f, const ValueReader& v) { f.ClientWidth = v.Int(); }},
        {"ClientHeight", [](TForm& f, const ValueReader& v) { f.ClientHeight = v.Int(); }},
        {"Caption", [](TForm& f, const ValueReader& v) { f.Caption = v.String(); }},
        {"Position",
         [](TForm& f, const ValueReader& v) {
             f.Position = v.Choice<TPosition>({{"poDesigned", poDesigned}, {"poScreenCenter", poScreenCenter}},
                                              "poDesigned or poScreenCenter");
         }},
        {"Color", [](TForm& f, const ValueReader& v) { f.Window()->SetColor(SystemColor(v)); }},
        {"Font.Color", [](TForm& f, const ValueReader& v) { SetFontColor(*f.Handle(), SystemColor(v)); }},
        {"Font.Name",
         [](TForm& f, const ValueReader& v) {
             SetFormFont(f, [](QFont& font, const ValueReader& v) { font.setFamily(QString::fromStdString(v.String())); }, v);
         }},
        // Negative heights are character heights in pixels, as the form's 96
        // pixels per inch have them; positive ones are cell heights.
        {"Font.Height",
         [](TForm& f, const ValueReader& v) {
             SetFormFont(f, [](QFont& font, const ValueReader& v) {
                 const int height = v.Int();
                 // QFont accepts only pixel sizes above zero, so 0 is refused. The lower bound
                 // also keeps the negation below from overflowing. A height of -11 gives a font of
                 // 11 pixels.
                 if (height == 0 || height < -1000 || height > 1000) v.Fail("a font height from -1000 to 1000, not 0");
                 font.setPixelSize(height < 0 ? -height : height);
             }, v);
         }},
        {"Font.Style",
         [](TForm& f, const ValueReader& v) {
             SetFormFont(f, [](QFont& font, const ValueReader& v) {
                 const auto styles = v.Set();
                 static const char* const kStyles[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
                 auto has = [&](const char* s) {
                     return std::any_of(styles.begin(), styles.end(), [&](const auto& style) { return SameText(style, s); });
                 };
                 // Every word of the set is checked before the font is touched, so one unknown
                 // style rejects the whole property.
                 for (const auto& style : styles)
                     if (std::none_of(std::begin(kStyles), std::end(kStyles), [&](const char* s) { return SameText(style, s); }))
                         v.Fail("font styles from fsBold, fsItalic, fsUnderline, fsStrikeOut");
                 // All four styles are written, on or off: [fsBold] sets bold and clears the other
                 // three, and an empty set clears them all.
                 font.setBold(has("fsBold"));
                 font.setItalic(has("fsItalic"));
                 font.setUnderline(has("fsUnderline"));
                 font.setStrikeOut(has("fsStrikeOut"));
             }, v);
         }},
        {"Font.Charset",
         [](TForm&, const ValueReader& v) { v.Choice<int>({{"DEFAULT_CHARSET", 1}, {"ANSI_CHARSET", 0}}, "a charset"); }},
        {"Scaled", [](TForm&, const ValueReader& v) { v.Bool(); }},
        {"OldCreateOrder", [](TForm&, const ValueReader& v) { v.Bool(); }},
        {"PixelsPerInch", [](TForm&, const ValueReader& v) { v.Int(); }},
        {"TextHeight", [](TForm&, const ValueReader& v) { v.Int(); }},
        {"OnCloseQuery", [](TForm& f, const ValueReader& v) { f.OnCloseQuery = v.Handler<TCloseQueryEvent>(); }},
        // Checked here, applied once the components are made (ShowIfVisible).
        {"Visible", [](TForm&, const ValueReader& v) { v.Bool(); }},
    };
    return table;
}

// Handles what all controls share, for names the class's own table lacks. known tells the caller
// whether the name was taken; it starts true and only the last else clears it. A bad value throws
// instead.
void SetControlProperty(TControl& control, const std::string& name, const ValueReader& v, bool& known) {
    known = true;
    if (SameText(name, "Left")) control.Left = v.Int();
    else if (SameText(name, "Top")) control.Top = v.Int();
    else if (SameText(name, "Width")) control.Width = v.Int();
    else if (SameText(name, "Height")) control.Height = v.Int();
    else if (SameText(name, "TabOrder")) control.TabOrder = v.Int();
    else if (SameText(name, "TabStop")) control.TabStop = v.Bool();
    else if (SameText(name, "Enabled")) control.Enabled = v.Bool();
    else known = false;
}

const PropertyTable<TButton>& ButtonProperties() {
    static const PropertyTable<TButton> table = {
        {"Caption", [](TButton& b, const ValueReader& v) { b.Caption = v.String(); }},
        {"Default", [](TButton& b, const ValueReader& v) { b.Default = v.Bool(); }},
        {"OnClick", [](TButton& b, const ValueReader& v) { b.OnClick = v.Handler<TNotifyEvent>(); }},
    };
    return table;
}

const PropertyTable<TLabel>& LabelProperties() {
    static const PropertyTable<TLabel> table = {
        {"Caption", [](TLabel& l, const ValueReader& v) { l.Caption = v.String(); }},
        {"AutoSize", [](TLabel& l, const ValueReader& v) { l.AutoSize = v.Bool(); }},
    };
    return table;
}

const PropertyTable<TRadioButton>& RadioButtonProperties() {
    static const PropertyTable<TRadioButton> table = {
        {"Caption", [](TRadioButton& r, const ValueReader& v) { r.Caption = v.String(); }},
        {"Checked", [](TRadioButton& r, const ValueReader& v) { r.Checked = v.Bool(); }},
    };
    return table;
}

// The dialog is a component but not a control, so SetControlProperty is not tried for it. Left and
// Top need entries here, and their values must still be integers.
const PropertyTable<TOpenDialog>& OpenDialogProperties() {
    static const PropertyTable<TOpenDialog> table = {
        {"Left", [](TOpenDialog&, const ValueReader& v) { v.Int(); }},
        {"Top", [](TOpenDialog&, const ValueReader& v) { v.Int(); }},
        {"Title", [](TOpenDialog& d, const ValueReader& v) { d.Title = v.String(); }},
        {"InitialDir", [](TOpenDialog& d, const ValueReader& v) { d.InitialDir = v.String(); }},
    };
    return table;
}

struct Reader {
    TForm& form;
    const std::string& resource;
    const THandlerTable& handlers;

    [[noreturn]] void Fail(int line, int column, const std::string& problem) const {
        FailAt(resource, line, column, problem);
    }

    // Applies the properties in file order, so a property given twice is set twice and the later
    // value stands.
    template <class T>
    void SetProperties(T& component, const FormObject& object, const PropertyTable<T>& table) const {
        for (const auto& property : object.properties) {
            const ValueReader value(property.value, resource, handlers);
            if (auto entry = table.find(property.name); entry != table.end()) {
                entry->second(component, value);
                continue;
            }
            bool known = false;
            // The test has to be made at compile time: TForm and TOpenDialog do not derive from
            // TControl, and the call would not compile for them.
            if constexpr (std::is_base_of_v<TControl, T>) SetControlProperty(component, property.name, value, known);
            if (!known) Fail(property.line, property.column, "unknown property " + property.name + " of " + object.className);
        }
    }

    template <class T>
    void MakeComponent(const FormObject& object, const PropertyTable<T>& table) const {
        // FindComponent ignores case, so Button1 and BUTTON1 clash. Checking before the component
        // is made also keeps the new one from being found as its own duplicate.
        if (form.FindComponent(object.name))
            Fail(object.line, object.column, "a second component named " + object.name);
        // The TComponent constructor puts the new component in the form's list, so nothing leaks
        // when a property below throws: the form destroys it with the others.
        auto* component = new T(&form);  // owned by the form
        component->Name = object.name;
        SetProperties(*component, object, table);
    }

    void ReadComponent(const FormObject& object) const {
        // Only the root object may have children. This comes before the class lookup, so an object
        // of unknown class that has children is reported for its first child.
        if (!object.children.empty())
            Fail(object.children.front().line, object.children.front().column,
                 object.className + " cannot hold components");
        if (SameText(object.className, "TButton")) return MakeComponent(object, ButtonProperties());
        if (SameText(object.className, "TLabel")) return MakeComponent(object, LabelProperties());
        if (SameText(object.className, "TRadioButton")) return MakeComponent(object, RadioButtonProperties());
        if (SameText(object.className, "TOpenDialog")) return MakeComponent(object, OpenDialogProperties());
        Fail(object.line, object.column, "unknown class " + object.className);
    }

    // The order matters: the tab chain needs every control made and its TabOrder read, and the
    // form is shown only after that. The root's class name is not looked up; it serves only in
    // error messages.
    void Run(const FormObject& root) const {
        form.Name = root.name;
        SetProperties(form, root, FormProperties());
        for (const auto& child : root.children) ReadComponent(child);
        SetTabChain();
        ShowIfVisible(root);
    }

    // A form its file makes visible shows with its components in place.
    void ShowIfVisible(const FormObject& root) const {
        for (const auto& property : root.properties)
            if (SameText(property.name, "Visible") && ValueReader(property.value, resource, handlers).Bool())
                form.Visible = true;
    }

    void SetTabChain() const {
        // Links neighbours in sorted order: A, B, C gives A to B, then B to C. With no control or
        // just one, nothing is linked.
        std::vector<TControl*> controls = TabChain(form);
        for (size_t i = 1; i < controls.size(); ++i)
            QWidget::setTabOrder(controls[i - 1]->Handle(), controls[i]->Handle());
    }

    // Lists the form's controls in tab order, leaving out dialogs and widgets that take no focus.
    // It is static so that FocusFirstControl can use it without a Reader.
    static std::vector<TControl*> TabChain(const TForm& form) {
        std::vector<TControl*> controls;
        for (int i = 0; i < form.ComponentCount(); ++i)
            if (auto* control = dynamic_cast<TControl*>(form.Components(i)))
                if (control->Handle()->focusPolicy() != Qt::NoFocus) controls.push_back(control);
        // The sort is stable, so controls with equal TabOrder keep the order in which they were
        // made: A, B, C with 2, 0, 0 become B, C, A.
        std::stable_sort(controls.begin(), controls.end(),
                         [](TControl* a, TControl* b) { return int(a->TabOrder) < int(b->TabOrder); });
        return controls;
    }
};

}  // namespace

// If this throws, components already made stay owned by the form; TForm's constructor catches the
// error and destroys them.
void ReadForm(TForm& form, const FormObject& root, const std::string& resourceName,
              const THandlerTable& handlers) {
    Reader{form, resourceName, handlers}.Run(root);
}

// TForm::Show calls this each time, before the window is shown, so focus starts again at the first
// control that is enabled and a tab stop. If there is none, the focus is left alone.
void FocusFirstControl(TForm& form) {
    for (TControl* control : Reader::TabChain(form)) {
        if (control->TabStop && control->Enabled) {
            control->Handle()->setFocus();
            return;
        }
    }
}

}  // namespace vcl
