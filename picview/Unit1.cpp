// The image is the handler's own for the click only; the window "Imagen"
// keeps its own copy of the pixels and outlives the handler.
#include "Unit1.h"

TForm1* Form1 = nullptr;

TForm1::TForm1(TComponent* Owner)
    : TForm(Owner, "TFORM1", {{"Button1Click", Handler(this, &TForm1::Button1Click)}}),
      Button1(Component<TButton>("Button1")),
      Label1(Component<TLabel>("Label1")),
      Label2(Component<TLabel>("Label2")),
      OpenDialog1(Component<TOpenDialog>("OpenDialog1")) {}

void TForm1::Button1Click(TObject* /*Sender*/) {
    if (!OpenDialog1->Execute()) return;
    ShowChosenFile();
}

void TForm1::OpenFile(const std::string& FileName, IplImage* Picture) {
    OpenDialog1->FileName = FileName;
    ShowChosenFile(Picture);
}

void TForm1::ShowChosenFile(IplImage* image) {
    Label2->Caption = OpenDialog1->FileName;
    if (!image) image = cvLoadImage(OpenDialog1->FileName.c_str(), 1);
    cvNamedWindow("Imagen", 0);
    cvShowImage("Imagen", image);
    cvReleaseImage(&image);
}
