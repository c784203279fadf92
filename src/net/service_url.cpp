#include "net/service_url.h"

// Built in, chosen when the program is built (VELINFO_SERVICE_URL).
const char* velinfo::ServiceUrl() { return VELINFO_SERVICE_URL; }
