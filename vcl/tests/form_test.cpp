// Forms built from form files on the offscreen platform: components made and
// found by name, properties set, handlers bound, and the errors a bad file
// gives at construction.
#include "vcl/form.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <cctype>
#include <functional>
#include <memory>

#include <malloc.h>
#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();  // the sanitizers' runtime
#endif

#include "form_widget.h"
#include "message_box_watch.h"
#include "vcl/vcl.h"

namespace {

const char* kClipForm = R"(object Form1: TForm1
  Left = 192
  Top = 107
  Width = 217
  Height = 204
  Caption = 'Ver v'#237'deo...'
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  Position = poScreenCenter
  Scaled = False
  OnCloseQuery = FormCloseQuery
  PixelsPerInch = 96
  TextHeight = 13
  object Button1: TButton
    Left = 40
    Top = 16
    Width = 113
    Height = 25
    Caption = 'ABRIR VIDEO'
    Default = True
    TabOrder = 0
    OnClick = Button1Click
  end
  object Button2: TButton
    Left = 40
    Top = 48
    Width = 113
    Height = 25
    Caption = 'PARAR VIDEO'
    TabOrder = 3
    OnClick = Button2Click
  end
  object RadioButton1: TRadioButton
    Left = 40
    Top = 104
    Width = 113
    Height = 17
    Caption = 'Entrada de c'#225'mara'
    Checked = True
    TabOrder = 1
    TabStop = True
  end
  object RadioButton2: TRadioButton
    Left = 40
    Top = 128
    Width = 113
    Height = 17
    Caption = 'Entrada de v'#237'deo'
    TabOrder = 2
  end
  object Label2: TLabel
    Left = 8
    Top = 72
    Width = 15
    Height = 13
    Caption = '-----'
  end
  object OpenDialog1: TOpenDialog
    Left = 8
    Top = 8
  end
end
)";

// A form in the shape of the programs' own: handlers registered by name,
// components found by name.
class TClipForm : public TForm {
public:
    // The TForm constructor reads the whole file, so the components exist by the time the pointers
    // below are looked up. The handlers are bound to this before the counters have their initial
    // values, so none of them may run until the construction is over.
    explicit TClipForm(TComponent* Owner, const std::string& text = kClipForm)
        : TForm(Owner, "TFORM1", text,
                {{"Button1Click", Handler(this, &TClipForm::Button1Click)},
                 {"Button2Click", Handler(this, &TClipForm::Button2Click)},
                 {"FormCloseQuery", Handler(this, &TClipForm::FormCloseQuery)}}),
          Button1(Component<TButton>("Button1")),
          Button2(Component<TButton>("Button2")),
          RadioButton1(Component<TRadioButton>("RadioButton1")),
          RadioButton2(Component<TRadioButton>("RadioButton2")),
          Label2(Component<TLabel>("Label2")) {}

    // The form owns these components; the pointers are borrowed and are not deleted here. They are
    // looked up in the order of declaration, so the first one missing is the one the exception
    // names.
    TButton* Button1;
    TButton* Button2;
    TRadioButton* RadioButton1;
    TRadioButton* RadioButton2;
    TLabel* Label2;

    void Button1Click(TObject* Sender) {
        ++starts;
        sender = Sender;
    }
    // Throws so that a test can follow an Exception out of a handler into the message box.
    void Button2Click(TObject*) { throw Exception("Fallo en el manejador"); }
    // Counts refused closes as well as granted ones; the answer goes back through CanClose.
    void FormCloseQuery(TObject*, bool& CanClose) {
        ++closeQueries;
        CanClose = mayClose;
    }

    int starts = 0;
    int closeQueries = 0;
    bool mayClose = true;
    TObject* sender = nullptr;
};

// The form's colour as it is drawn, in a corner no control covers.
QColor Background(const TForm& form) { return form.Handle()->grab().toImage().pixelColor(2, 2); }

// Bytes the process holds allocated: the sanitizers' allocator's count in a
// sanitizer build, the C library's otherwise.
size_t AllocatedBytes() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    // mallinfo2 has size_t fields, where the older mallinfo counts in int and wraps on large
    // heaps.
    return mallinfo2().uordblks;
#endif
}

class FormTest : public ::testing::Test {
protected:
    // Runs before each test, as no widget may be made before the QApplication exists; Initialize
    // is therefore called many times in one process.
    void SetUp() override { Application->Initialize(); }
};

TEST_F(FormTest, TakesThePropertiesOfItsFormFile) {
    TClipForm form(nullptr);
    // The literal is split because a hex escape takes every hex digit that follows: unsplit, the d
    // and e of "deo" would become part of \xAD. The two bytes are the UTF-8 form of character 237
    // in the file.
    EXPECT_EQ(std::string(form.Caption), "Ver v\xC3\xAD" "deo...");
    EXPECT_EQ(form.Name, "Form1");
    EXPECT_EQ(int(form.Width), 217);
    EXPECT_EQ(int(form.Height), 204);
    EXPECT_EQ(form.Position(), poScreenCenter);
    // Compares a drawn pixel, not the form's palette: FormWidget paints its colour itself and
    // keeps it out of the palette.
    EXPECT_EQ(Background(form), QPalette().color(QPalette::Button));
    const QFontInfo font(form.Handle()->font());
    // QFontInfo tells the font really used, not the one asked for, so this needs Liberation Sans
    // installed. Font.Height = -11 comes out as 11 pixels.
    EXPECT_EQ(font.pixelSize(), 11);
    EXPECT_EQ(font.family(), "Liberation Sans");

    EXPECT_EQ(form.Button1->Handle()->geometry(), QRect(40, 16, 113, 25));
    EXPECT_EQ(form.Button1->Handle()->parentWidget(), form.Handle());
    EXPECT_EQ(std::string(form.Button1->Caption), "ABRIR VIDEO");
    EXPECT_EQ(std::string(form.RadioButton1->Caption), "Entrada de c\xC3\xA1mara");
    EXPECT_TRUE(form.RadioButton1->Checked);
    EXPECT_FALSE(form.RadioButton2->Checked);
    EXPECT_TRUE(form.RadioButton1->TabStop);
    // RadioButton2 has no TabStop line in the file, unlike RadioButton1.
    EXPECT_FALSE(form.RadioButton2->TabStop);
    EXPECT_NE(form.FindComponent("OpenDialog1"), nullptr);
    // Tab chain by TabOrder: Button1, RadioButton1, (RadioButton2 no tab stop), Button2.
    EXPECT_EQ(form.Button1->Handle()->nextInFocusChain(), form.RadioButton1->Handle());
    // RadioButton2 keeps its place by TabOrder although Tab skips it: Qt's focus chain holds
    // widgets whatever their focus policy.
    EXPECT_EQ(form.RadioButton1->Handle()->nextInFocusChain(), form.RadioButton2->Handle());
    EXPECT_EQ(form.RadioButton2->Handle()->nextInFocusChain(), form.Button2->Handle());
}

// The file's words in another case, its strings as they are.
std::string RecaseWords(const std::string& text, const std::function<int(int)>& change) {
    std::string out = text;
    // Flipped at each quote. A code such as #237 between two quoted parts counts as outside, which
    // does no harm as digits have no case.
    bool inString = false;
    for (char& c : out) {
        // The cast keeps bytes above 127 from reaching tolower or toupper as negative values,
        // which those do not allow.
        if (c == '\'') inString = !inString;
        else if (!inString) c = static_cast<char>(change(static_cast<unsigned char>(c)));
    }
    return out;
}

// Keywords, property and class names, object names, handler names, True and
// the named values all match whatever their case.
TEST_F(FormTest, WordsOfTheFileMatchInAnyCase) {
    const struct {
        const char* name;
        std::string text;
    } rows[] = {
        {"lower case", RecaseWords(kClipForm, [](int c) { return std::tolower(c); })},
        {"upper case", RecaseWords(kClipForm, [](int c) { return std::toupper(c); })},
        {"mixed case", RecaseWords(kClipForm, [upper = false](int c) mutable {
             // The flag lives on in the stored function from one character to the next and also
             // flips on blanks and digits: "object Form1" becomes "ObJeCt fOrM1".
             upper = !upper;
             return upper ? std::toupper(c) : std::tolower(c);
         })},
    };
    // A row's ASSERT ends that row only: every row is reported.
    const auto checkRow = [](const auto& row) {
        // Makes sure the recasing took effect; otherwise the row would only test the original text
        // again.
        ASSERT_EQ(row.text.find("Caption"), std::string::npos);
        TClipForm form(nullptr, row.text);
        EXPECT_EQ(std::string(form.Caption), "Ver v\xC3\xAD" "deo...");
        EXPECT_EQ(form.Position(), poScreenCenter);
        EXPECT_EQ(Background(form), QPalette().color(QPalette::Button));
        EXPECT_EQ(form.Button1->Handle()->geometry(), QRect(40, 16, 113, 25));
        EXPECT_TRUE(form.Button1->Default);
        EXPECT_TRUE(form.RadioButton1->Checked);
        EXPECT_EQ(form.FindComponent("OpenDialog1"), form.FindComponent("opendialog1"));
        form.Show();
        // TClipForm registers "Button1Click" in its own spelling, so the click counts only if the
        // file's recased name was matched to it.
        QTest::mouseClick(form.Button1->Handle(), Qt::LeftButton);
        EXPECT_EQ(form.starts, 1);
        form.Close();
        EXPECT_EQ(form.closeQueries, 1);
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        checkRow(row);
    }
}

TEST_F(FormTest, VisibleInTheFileShowsTheFormWithItsComponents) {
    const std::string shown = "object Form1: TForm1\n  visible = true\n  object Label1: TLabel\n  end\nend\n";
    TForm form(nullptr, "TFORM1", shown, {});
    EXPECT_TRUE(form.Visible);
    // Qt calls a child visible only when its window is shown too, and a child added to a window
    // already shown stays hidden until shown itself, so this also covers the order of showing and
    // making components.
    EXPECT_TRUE(form.Component<TLabel>("Label1")->Handle()->isVisible());
    TForm hidden(nullptr, "TFORM1", "object Form1: TForm1\n  Visible = FALSE\nend\n", {});
    EXPECT_FALSE(hidden.Visible);
}

// A form shown, painted and destroyed leaves nothing behind: were a form's
// controls given palettes of their own, the style's pixmap cache would keep
// new entries for each form, some kilobytes a form.
TEST_F(FormTest, FormsShownAndDestroyedOneAfterAnotherDoNotGrowMemory) {
    const auto showOne = [] {
        auto* form = new TClipForm(nullptr);
        form->Show();
        QCoreApplication::processEvents();
        form->Handle()->repaint();
        // Deleted before the events run, so that whatever the closed window left in the queue is
        // handled before the next form.
        delete form;
        QCoreApplication::processEvents();
    };
    for (int i = 0; i < 100; ++i) showOne();  // the caches of the first forms
    constexpr int kForms = 1000;
    const size_t before = AllocatedBytes();
    for (int i = 0; i < kForms; ++i) showOne();
    // Subtracted as doubles, since a heap that shrank would wrap round in size_t. Scattered growth
    // of 50,000 bytes gives 50 a form and passes; 2 kilobytes kept by each form gives about 2000
    // and fails.
    const double perForm = (double(AllocatedBytes()) - double(before)) / kForms;
    EXPECT_LT(perForm, 100) << "bytes a form";
}

TEST_F(FormTest, CompiledInResourceIsFoundByName) {
    // Without a text argument the form is looked up by name among the resources linked into the
    // test program.
    TForm form(nullptr, "TESTFORM");
    EXPECT_EQ(std::string(form.Caption), "Compiled in");
    EXPECT_EQ(int(form.Width), 300);
    try {
        TForm missing(nullptr, "NOSUCHFORM");
        ADD_FAILURE() << "no error";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message, "Form resource NOSUCHFORM not found in the program");
    }
}

TEST_F(FormTest, ClickRunsTheHandlerTheFileNames) {
    TClipForm form(nullptr);
    form.Show();
    QTest::mouseClick(form.Button1->Handle(), Qt::LeftButton);
    EXPECT_EQ(form.starts, 1);
    // The sender is the component, not the Qt widget behind it.
    EXPECT_EQ(form.sender, form.Button1);
}

TEST_F(FormTest, EnterPressesTheDefaultButtonWhereverTheFocusIs) {
    TClipForm form(nullptr);
    form.Show();
    // A radio button leaves Enter to its parent, and is no push button, so FormWidget turns to the
    // default button. With the focus on Button2, Enter would press Button2 instead.
    form.RadioButton2->Handle()->setFocus();
    QTest::keyClick(form.RadioButton2->Handle(), Qt::Key_Return);
    EXPECT_EQ(form.starts, 1);
    // The keypad's Enter carries KeypadModifier, the one modifier FormWidget lets through.
    QTest::keyClick(form.RadioButton2->Handle(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(form.starts, 2);
}

TEST_F(FormTest, RadioButtonsOfOneFormAreOneGroup) {
    TClipForm form(nullptr);
    form.Show();
    // The point is on the circle at the left, halfway down the height of 17, so the hit does not
    // depend on the width of the caption.
    QTest::mouseClick(form.RadioButton2->Handle(), Qt::LeftButton, {}, QPoint(5, 8));
    EXPECT_TRUE(form.RadioButton2->Checked);
    EXPECT_FALSE(form.RadioButton1->Checked);
}

TEST_F(FormTest, AutoSizedLabelGrowsWithItsTextButTheFormDoesNot) {
    TClipForm form(nullptr);
    form.Show();
    // The offscreen platform draws a frame of 2 pixels: the client area is the rest.
    EXPECT_EQ(form.Handle()->frameGeometry().size(), QSize(217, 204));
    // 217 - 2 * 2 = 213 and 204 - 2 * 2 = 200. The controls reach 153 by 145 and keep a margin of
    // 8, so they need 161 by 153 and HoldingControls leaves the size alone.
    EXPECT_EQ(form.Handle()->size(), QSize(213, 200));
    const int shortWidth = form.Label2->Width;
    // Setting the caption refits the label at once, so the new width can be read without running
    // events.
    form.Label2->Caption = "/tmp/" + std::string(200, 'x') + "/<b>picture</b>.png";
    EXPECT_GT(int(form.Label2->Width), 217);
    EXPECT_EQ(int(form.Label2->Left), 8);
    EXPECT_LT(shortWidth, 40);
    EXPECT_EQ(form.Handle()->frameGeometry().size(), QSize(217, 204));
    // Plain text: markup in a path is shown as it is written.
    EXPECT_EQ(static_cast<QLabel*>(form.Label2->Handle())->textFormat(), Qt::PlainText);
}

TEST_F(FormTest, CloseQueryDecidesWhetherTheFormCloses) {
    TClipForm form(nullptr);
    form.Show();
    form.mayClose = false;
    form.Close();
    EXPECT_TRUE(form.Visible);
    form.mayClose = true;
    form.Close();
    EXPECT_FALSE(form.Visible);
    // The refused close and the granted one each asked once.
    EXPECT_EQ(form.closeQueries, 2);
}

TEST_F(FormTest, HandlerErrorIsShownAndTheFormKeepsWorking) {
    // Must exist before the click: the box runs its own event loop inside the handler call, and
    // the click returns only when the watch's timer has pressed OK.
    MessageBoxWatch watch;
    TClipForm form(nullptr);
    form.Show();
    QTest::mouseClick(form.Button2->Handle(), Qt::LeftButton);
    EXPECT_EQ(watch.texts, QStringList{"Fallo en el manejador"});
    QTest::mouseClick(form.Button1->Handle(), Qt::LeftButton);
    EXPECT_EQ(form.starts, 1);
}

TEST_F(FormTest, ComponentsAreOwnedAndGoWithTheirOwner) {
    auto* owner = new TComponent(nullptr);
    auto* form = new TClipForm(owner);
    // A QPointer turns null when its widget is destroyed, so it can still be asked after the
    // delete.
    QPointer<QWidget> button = form->Button1->Handle();
    QPointer<QWidget> window = form->Handle();
    // Only the form counts here; the buttons belong to the form.
    EXPECT_EQ(owner->ComponentCount(), 1);
    delete owner;
    EXPECT_TRUE(button.isNull());
    EXPECT_TRUE(window.isNull());
}

struct BadForm {
    const char* name;
    const char* replace;  // a line of kClipForm...
    const char* with;     // ...and what it becomes
    const char* message;
};

// Each row spoils one spot. Columns count from 1: a wrong value is reported where the value
// starts, an unknown property at its name, and a fault of an object at its class name. For the
// second RadioButton1 that is 2 blanks, 7 for "object ", 12 for the name and 2 for ": ", so column
// 24.
const BadForm kBadForms[] = {
    {"unknown class", "object Label2: TLabel", "object Label2: TPanel",
     "Form resource TFORM1, line 56, column 18: unknown class TPanel"},
    {"unknown form property", "  TextHeight = 13", "  TextHight = 13",
     "Form resource TFORM1, line 18, column 3: unknown property TextHight of TForm1"},
    {"unknown control property", "    Checked = True", "    Checkd = True",
     "Form resource TFORM1, line 44, column 5: unknown property Checkd of TRadioButton"},
    {"missing handler", "OnClick = Button2Click", "OnClick = Button3Click",
     "Form resource TFORM1, line 36, column 15: the form has no handler Button3Click"},
    {"handler of another event", "OnClick = Button1Click", "OnClick = FormCloseQuery",
     "Form resource TFORM1, line 27, column 15: the handler FormCloseQuery does not take this event's arguments"},
    {"string for integer", "  Width = 217", "  Width = '217'",
     "Form resource TFORM1, line 4, column 11: expected an integer"},
    {"integer for string", "'ABRIR VIDEO'", "12",
     "Form resource TFORM1, line 24, column 15: expected a string"},
    {"integer out of range", "  Height = 204", "  Height = 99999999999",
     "Form resource TFORM1, line 5, column 12: expected an integer"},
    {"bad boolean", "    Default = True", "    Default = Yes",
     "Form resource TFORM1, line 25, column 15: expected True or False"},
    {"bad position", "poScreenCenter", "poMiddle",
     "Form resource TFORM1, line 14, column 14: expected poDesigned or poScreenCenter"},
    {"bad colour", "Color = clBtnFace", "Color = clChartreuse",
     "Form resource TFORM1, line 7, column 11: expected a colour (clBtnFace, clWindow, clWindowText, clBtnText, "
     "clBlack, clWhite)"},
    {"bad font style", "Font.Style = []", "Font.Style = [fsShiny]",
     "Form resource TFORM1, line 12, column 16: expected font styles from fsBold, fsItalic, fsUnderline, fsStrikeOut"},
    {"zero font height", "Font.Height = -11", "Font.Height = 0",
     "Form resource TFORM1, line 10, column 17: expected a font height from -1000 to 1000, not 0"},
    {"component inside a control", "    Caption = '-----'", "    object X: TLabel\n    end",
     "Form resource TFORM1, line 61, column 15: TLabel cannot hold components"},
    {"two components of one name", "object RadioButton2: TRadioButton", "object RadioButton1: TRadioButton",
     "Form resource TFORM1, line 48, column 24: a second component named RadioButton1"},
    {"parse error", "  Scaled = False", "  Scaled False",
     "Form resource TFORM1, line 15, column 10: expected '=', found 'False'"},
};

TEST_F(FormTest, BadFormFileIsAnExceptionNamingWhereAndWhat) {
    // A row's ASSERT ends that row only: every row is reported.
    const auto checkRow = [](const auto& row) {
        std::string text = kClipForm;
        const auto at = text.find(row.replace);
        // Stops a row whose text no longer occurs in kClipForm. Only the first occurrence is
        // replaced, so the row's text must be distinct enough to hit the line meant.
        ASSERT_NE(at, std::string::npos);
        text.replace(at, std::string(row.replace).size(), row.with);
        try {
            TClipForm form(nullptr, text);
            ADD_FAILURE() << "no error";
        } catch (const Exception& error) {
            EXPECT_EQ(error.Message, row.message);
        }
    };
    for (const auto& row : kBadForms) {
        SCOPED_TRACE(row.name);
        checkRow(row);
    }
}

TEST_F(FormTest, ComponentMissingFromTheFileIsAnException) {
    std::string text = kClipForm;
    // 23 is the length of "object Button2: TButton". The changed file is still valid and is read
    // to its end; the error comes from the lookup in TClipForm's constructor, so it names the form
    // and not a line.
    text.replace(text.find("object Button2: TButton"), 23, "object ButtonX: TButton");
    try {
        TClipForm form(nullptr, text);
        ADD_FAILURE() << "no error";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message, "Form Form1 has no component Button2");
    }
}

}  // namespace
