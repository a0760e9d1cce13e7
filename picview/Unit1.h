// The image viewer's form: "Abrir" picks a file, Label2 shows its name and
// the window "Imagen" shows the picture.
#pragma once

#include <vcl/vcl.h>
#include <vislib.h>

class TForm1 : public TForm {
public:
    explicit TForm1(TComponent* Owner);

    TButton* Button1;
    TLabel* Label1;
    TLabel* Label2;
    TOpenDialog* OpenDialog1;

    void Button1Click(TObject* Sender);

    // Shows FileName as if it had been chosen in OpenDialog1 (the file named
    // on the command line); Picture, when not null, is that file read already
    // and becomes the form's to release.
    void OpenFile(const std::string& FileName, IplImage* Picture = nullptr);

private:
    void ShowChosenFile(IplImage* image = nullptr);
};

extern TForm1* Form1;
