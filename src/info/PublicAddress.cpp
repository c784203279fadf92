#include "frame/VelInfoFrame.h"

void VelInfoFrame::FetchPublicAddress() {}
