// The blank form: no components, no handlers.
#pragma once

#include <vcl/vcl.h>

class TForm1 : public TForm {
public:
    explicit TForm1(TComponent* Owner);
};

extern TForm1* Form1;
