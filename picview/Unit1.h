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
};

extern TForm1* Form1;
