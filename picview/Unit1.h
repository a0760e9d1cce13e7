// The image viewer's form: "Abrir" picks a file, Label2 shows its name and
// the window "Imagen" shows the picture.
#pragma once

#include <vcl/vcl.h>

class TForm1 : public TForm {
public:
    explicit TForm1(TComponent* Owner);

    TButton* Button1;
    TLabel* Label1;
    TLabel* Label2;
    TOpenDialog* OpenDialog1;

    void Button1Click(TObject* Sender);

    // Shows FileName as if it had been chosen in OpenDialog1 (the file named
    // on the command line).
    void OpenFile(const std::string& FileName);

private:
    void ShowChosenFile();
};

extern TForm1* Form1;
