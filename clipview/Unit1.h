// The video viewer's form: "ABRIR VIDEO" plays the chosen source (the first
// camera or a video file) in the window "Entrada"; "PARAR VIDEO" and closing
// the form stop it.
#pragma once

#include <vcl/vcl.h>

struct CvCapture;

class TForm1 : public TForm {
public:
    explicit TForm1(TComponent* Owner);

    TButton* Button1;
    TButton* Button2;
    TRadioButton* RadioButton1;
    TRadioButton* RadioButton2;
    TOpenDialog* OpenDialog1;

    void Button1Click(TObject* Sender);
    void Button2Click(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);

    // Plays FileName as if "Entrada de vídeo" had been checked, "ABRIR VIDEO"
    // pressed and FileName chosen in OpenDialog1 (the file named on the
    // command line).
    void OpenFile(const std::string& FileName);

private:
    void Play(CvCapture* capture);
};

extern TForm1* Form1;

// Set by "PARAR VIDEO" and by closing the form, cleared by each start; the
// playback loop reads it once per frame.
extern bool StopRequested;
