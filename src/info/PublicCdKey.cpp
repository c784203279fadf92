#include "frame/VelInfoFrame.h"

void VelInfoFrame::ReadPublicCdKey() {}
