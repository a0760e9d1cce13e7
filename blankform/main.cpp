/*
 * Starts a program whose main form is the blank TForm1, through StartUp.
 */
#include <startup/start_up.h>

#include "Unit1.h"

int main(int argc, char** argv) {
    return StartUp(argc, argv, [] { Application->CreateForm(Form1); });
}
