// Playback runs inside Button1Click (or OpenFile, at start) on the main
// thread. Its one-millisecond key wait per frame dispatches the form's own
// events, so "PARAR VIDEO", a close of the form and even a second "ABRIR
// VIDEO" (a nested playback) run inside the loop; the first two only set
// StopRequested, and the loop itself releases what it holds once it sees the
// flag.
#include "Unit1.h"

#include <vislib.h>

TForm1* Form1 = nullptr;
bool StopRequested = false;

TForm1::TForm1(TComponent* Owner)
    : TForm(Owner, "TFORM1",
            {{"Button1Click", Handler(this, &TForm1::Button1Click)},
             {"Button2Click", Handler(this, &TForm1::Button2Click)},
             {"FormCloseQuery", Handler(this, &TForm1::FormCloseQuery)}}),
      Button1(Component<TButton>("Button1")),
      Button2(Component<TButton>("Button2")),
      RadioButton1(Component<TRadioButton>("RadioButton1")),
      RadioButton2(Component<TRadioButton>("RadioButton2")),
      OpenDialog1(Component<TOpenDialog>("OpenDialog1")) {}

void TForm1::Button1Click(TObject* /*Sender*/) {
    StopRequested = false;

    CvCapture* capture = nullptr;
    if (RadioButton1->Checked)
        capture = cvCreateCameraCapture(-1);
    else if (OpenDialog1->Execute())
        capture = cvCreateFileCapture(OpenDialog1->FileName.c_str());
    Play(capture);
}

void TForm1::OpenFile(const std::string& FileName) {
    RadioButton2->Checked = true;
    OpenDialog1->FileName = FileName;
    StopRequested = false;
    Play(cvCreateFileCapture(FileName.c_str()));
}

// The capture is this function's to release; null when the source did not open.
void TForm1::Play(CvCapture* capture) {
    if (!capture) {
        if (RadioButton1->Checked)
            ShowMessage("No se puede encontrar ninguna cámara.");
        else
            ShowMessage("El archivo no se encuentra o no es un AVI válido.");
        return;
    }

    // The frame belongs to the capture and lasts until the next query.
    IplImage* frame = cvQueryFrame(capture);
    if (!frame) {
        cvReleaseCapture(&capture);
        return;
    }

    // The window shows the program's own upright copy of each frame.
    IplImage* display = cvCloneImage(frame);
    display->origin = 0;

    while (frame && cvWaitKey(1) == -1 && !StopRequested) {
        if (frame->origin != 0)
            cvFlip(frame, display, 0);
        else
            cvCopy(frame, display, nullptr);
        // A window the user closed comes back, where it was, at the next frame.
        cvNamedWindow("Entrada", 0);
        cvShowImage("Entrada", display);
        frame = cvQueryFrame(capture);
    }

    cvReleaseCapture(&capture);
    cvReleaseImage(&display);
}

void TForm1::Button2Click(TObject* /*Sender*/) { StopRequested = true; }

// The form closes as asked; the running loop, if any, ends at its next test
// and the program once the loop's handler has returned.
void TForm1::FormCloseQuery(TObject* /*Sender*/, bool& /*CanClose*/) { StopRequested = true; }
