#include "app/VelInfoApp.h"

wxIMPLEMENT_APP(VelInfoApp);
