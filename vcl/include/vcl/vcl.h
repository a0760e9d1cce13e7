// Everything a program's form unit needs from the form library.
#pragma once

#include "vcl/application.h"
#include "vcl/component.h"
#include "vcl/controls.h"
#include "vcl/dialogs.h"
#include "vcl/events.h"
#include "vcl/exception.h"
#include "vcl/form.h"
