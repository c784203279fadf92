#include "game/edition.h"

// Built in, chosen when the program is built (VELINFO_GAME_EDITION).
const char* velinfo::GameEditionSetting() { return VELINFO_GAME_EDITION; }
